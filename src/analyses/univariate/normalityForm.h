#pragma once
// The normality tests window: four tests of each sample side by side.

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
  // The tests run in the background; this waits until their results are shown (tests).
  void waitForResults();

  ResultGrid* normGrid = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* permEdit = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* Button1 = nullptr;
  QProgressBar* AniIndicator1 = nullptr;

private:
  bool readnsim(int& nsim);
  // Starts the tests of the held samples; the table shows them when they are done. A run on new
  // samples (fresh) that Cancel stops shows the samples tested before, the others "Cancelled": the
  // table no longer holds the earlier ones.
  void start(int nsim, bool fresh);
  struct Run {
    QStringList names;
    std::vector<normality::Result> results;
    bool fresh = false;
  };
  std::shared_ptr<Run> pending;
};
