#pragma once
// Beta diversity: eight global indices of the selected samples as a report, and one chosen index
// for every pair of samples as a table.

#include "widgets/AnalysisForm.h"

class QComboBox;
class QTabWidget;
class ReportView;
class ResultGrid;

class TbetadivForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TbetadivForm(QWidget* owner);
  void execute();
  void pairwise();

  QTabWidget* PageControl1 = nullptr;
  ReportView* HTMLText1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox* indexCombo = nullptr;
};
