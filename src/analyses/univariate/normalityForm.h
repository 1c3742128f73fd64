#pragma once
// The normality tests window: four tests of each sample side by side, computed in a background
// task that Cancel, Escape and closing stop.

#include <memory>
#include <vector>

#include "analyses/univariate/normality.h"
#include "widgets/AnalysisForm.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class ResultGrid;

class TnormalityForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TnormalityForm(QWidget* owner);

  // The menu command: reads the selection, computes and shows the window.
  void execute();
  // Recomputes on the samples read last with the current Monte Carlo N (new replicates).
  void compute();
  void Button1Click() { compute(); }

  ResultGrid* normGrid = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* permEdit = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* Button1 = nullptr;
  QProgressBar* AniIndicator1 = nullptr;

private:
  bool readnsim(int& nsim);
  // Starts the tests of the samples of `from` (held just before, or the samples shown); the table
  // shows them when they are all done.
  void start(const Tcolumns& from, int nsim);
};
