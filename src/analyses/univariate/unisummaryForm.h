#pragma once
// The summary statistics window: fifteen statistics of each sample, with bootstrapped limits on
// request, computed in a background task that Cancel, Escape and closing stop.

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
  // Fills the grid from the samples held, with the current options, when its task has finished.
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
  // The task on the samples of `from` (held just before, or the samples shown).
  void start(const Tcolumns& from, const unisummary::Options& options);
};
