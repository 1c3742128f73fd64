#pragma once
// The contingency table window: the chi-square test of independence of the selected table of
// counts with its Monte Carlo p value, Fisher's exact test, Cramer's V and the contingency
// coefficient, and the residual grid; or, with "Sample vs. expected", the chi-square goodness of
// fit of a column of counts against a column of expected values. Everything is computed in a
// background task that Cancel, Escape and closing stop; the exact test runs under a time limit,
// and only when its result is shown (table mode).

#include <atomic>
#include <memory>

#include "numerics/types.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class QTimer;
class ReportView;
class ResultGrid;

class TcontingencyForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TcontingencyForm(QWidget* owner);

  // The menu command: reads the selection as a table of counts, shows the window and starts a run.
  void execute();
  // The residual grid for the chosen kind.
  void filltable();

  // Recompute: a new Monte Carlo p for the table shown, its exact test kept.
  void computeButtonClick();
  // Another mode for the table shown: its report and grid, with the exact test when table mode
  // shows it for the first time.
  void expectedCheckChange();
  void residComboChange() { filltable(); }
  void Timer1Timer();

  QTabWidget* TabControl1 = nullptr;
  QWidget* TabItemTests = nullptr;
  QWidget* TabItemResiduals = nullptr;
  ReportView* contingency_HTMLText = nullptr;
  QCheckBox* expectedCheck = nullptr;
  QLineEdit* permEdit = nullptr;
  QPushButton* computeButton = nullptr;
  QComboBox* residCombo = nullptr;
  ResultGrid* Grid1 = nullptr;
  QProgressBar* AniIndicator1 = nullptr;
  QTimer* Timer1 = nullptr;

  // The exact test's result for the table shown (when exactrun).
  bool exactrun = false;
  double fisherp = 0;
  bool exact_err = false;
  QString errmsg;
  double chisqorg = 0;
  // The exact test's time limit in seconds (tests lower it).
  int timelimit = 60;

  // Shared with the exact test's task: the seconds counted by Timer1.
  struct ExactClock {
    std::atomic<int> exact_seconds{0};
  };
  const ExactClock& clock() const { return *exactclock; }

private:
  TarrayII arrI;
  std::shared_ptr<ExactClock> exactclock = std::make_shared<ExactClock>();

  bool fitmode() const;
  bool readperm(int& B);
  // The counts are usable in the mode asked for, else one message.
  bool usable(const Tmyarray& table, bool fit);
  // The run on `table` (held just before, or the table shown) with its counts: the exact test
  // run, its result kept, or none (a new table in goodness-of-fit mode); the chi-square block with
  // B Monte Carlo replicates; the report and the grid, shown together when the task has finished.
  enum class Exact { Run, Keep, None };
  void start(const Tmyarray& table, const TarrayII& counts, bool fit, Exact exact, int B);
};
