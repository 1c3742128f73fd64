#pragma once
// The multiple regression window: the first selected column on the others, with the ANOVA report
// and the coefficient table.

#include "analyses/regression/linmultiple.h"
#include "widgets/AnalysisForm.h"

class QTabWidget;
class ReportView;
class ResultGrid;

class TlinmultipleForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TlinmultipleForm(QWidget* owner);

  void execute();
  // The report and the grid of the held results.
  void fillresults();
  const linmultiple::Result& results() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  QWidget *TabItemStats = nullptr, *TabItemNumbers = nullptr;
  ReportView* stat_HTMLText = nullptr;
  ResultGrid* Grid1 = nullptr;

  int n = 0, p = 0, error = 0;

private:
  linmultiple::Result res;
};
