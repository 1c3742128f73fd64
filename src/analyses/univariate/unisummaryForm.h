#pragma once
// The summary statistics window: fifteen statistics of each sample, with bootstrapped limits on
// request.

#include "analyses/univariate/unisummary.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class ResultGrid;

class TunisummaryForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TunisummaryForm(QWidget* owner);

  // The menu command: reads the selection, shows the window and computes.
  void execute();
  // Fills the grid from the samples read last, with the current options.
  void compute();
  void bootCheckChange() { compute(); }
  void Button1Click() { compute(); }

  bool processing() const { return busy(); }

  ResultGrid* univarGrid = nullptr;
  QCheckBox* bootCheck = nullptr;
  QComboBox* bootComb = nullptr;
  QLineEdit* bootnEdit = nullptr;
  QPushButton* Button1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  bool readoptions(unisummary::Options& options);
};
