#pragma once
// The MANOVA window: the tests of the summary tab and the pairwise grid.

#include "analyses/discriminant/manova.h"
#include "widgets/AnalysisForm.h"

class QComboBox;
class QSpinBox;
class QTabWidget;
class ReportView;
class ResultGrid;

class TmanovaForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TmanovaForm(QWidget* owner);

  void execute();
  void compute_p();
  void fillstringgrid();

  QTabWidget* TabControl1 = nullptr;
  ReportView* HTMLText = nullptr;
  QSpinBox* constraintsSpin = nullptr;
  QComboBox* pairCombo = nullptr;
  ResultGrid* pairGrid = nullptr;

private:
  // The model of a record read, made the window's.
  void showmodel(TmyarrayP fresh, manova::Model&& md);
  bool computed = false;
  manova::Model model;
  manova::Tests results;
};
