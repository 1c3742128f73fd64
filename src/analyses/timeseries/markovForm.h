#pragma once
// Markov chain: transition counts and probabilities of sequences of states, observed or expected,
// with the chi-square test against independence, also for embedded chains.

#include "analyses/timeseries/markov.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class ResultGrid;

class TmarkovForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TmarkovForm(QWidget* owner);
  void execute();
  void compute();
  void fillgrid();

  ResultGrid* Grid1 = nullptr;
  QComboBox* matrixCombo = nullptr;
  QCheckBox* embedCheck = nullptr;
  QLabel *chi2Label = nullptr, *pLabel = nullptr;

private:
  markov::Chain chain;
  markov::Test test;
  bool computed = false;
};
