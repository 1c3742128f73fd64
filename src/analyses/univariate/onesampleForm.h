#pragma once
// The one-sample tests window: one tab each for the t test, the Wilcoxon test, the single-case
// test and the binomial test, each computed on the sample read last when its Compute is pressed.

#include "widgets/AnalysisForm.h"
#include "numerics/types.h"

class QLineEdit;
class QTabWidget;
class ReportView;

class TonesampleForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TonesampleForm(QWidget* owner);

  // The menu command: reads one column, shows the window; computes nothing.
  void execute();
  void ttest();
  void wilcoxontest();
  void singletest();
  void binomtest();

  QTabWidget* TabControl1 = nullptr;
  ReportView* t_HTMLText = nullptr;
  ReportView* wilcox_HTMLText = nullptr;
  ReportView* single_HTMLText = nullptr;
  ReportView* binom_HTMLText = nullptr;
  QLineEdit* meanEdit = nullptr;
  QLineEdit* medianEdit = nullptr;
  QLineEdit* singleEdit = nullptr;
  QLineEdit* binomEdit = nullptr;
  QPushButton* tcomputeButton = nullptr;
  QPushButton* wilcox_computeButton = nullptr;
  QPushButton* single_computeButton = nullptr;
  QPushButton* binom_computeButton = nullptr;

private:
  TarrayD vec;   // the known values of the column, 1..N
};
