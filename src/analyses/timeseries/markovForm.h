#pragma once
// Markov chain: transition counts and probabilities of sequences of states, observed or expected,
// with the chi-square test against independence, also for embedded chains.

#include "analyses/timeseries/markov.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class ResultGrid;

class TmarkovForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TmarkovForm(QWidget* owner);
  // The menu command: reads the sequences and counts and tests them in a background task (ten
  // thousand states take seconds and gigabytes); the results replace the earlier ones when shown.
  void execute();
  // The test again, for "Embedded (no repeats)", in a background task.
  void compute();
  void fillgrid();

  ResultGrid* Grid1 = nullptr;
  QComboBox* matrixCombo = nullptr;
  QCheckBox* embedCheck = nullptr;
  QLabel *chi2Label = nullptr, *pLabel = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  void publish(markov::Chain&& freshchain, markov::Test&& freshtest);
  markov::Chain chain;
  markov::Test test;
  bool computed = false;
};
