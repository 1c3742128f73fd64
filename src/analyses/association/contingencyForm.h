#pragma once
// The contingency table window: the chi-square test of independence of the selected table of
// counts with its Monte Carlo p value, Fisher's exact test, Cramer's V and the contingency
// coefficient, and the residual grid; or, with "Sample vs. expected", the chi-square goodness of
// fit of a column of counts against a column of expected values. The exact test runs as a
// background task under a time limit, and only when its result is shown (table mode).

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
  // The chi-square block (table or goodness-of-fit mode) with a new Monte Carlo p, into the report.
  void columnsplot();
  // The residual grid for the chosen kind.
  void filltable();

  void computeButtonClick();
  void expectedCheckChange();
  void residComboChange() { filltable(); }
  void Timer1Timer();

  // Blocks until a running exact test has published (tests).
  void waitForResults();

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

  // The exact test's result for the table held (valid once it has published).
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
  enum class Exact { NotRun, Running, Done, Cancelled };
  Exact exactstate = Exact::NotRun;
  int permcount = 9999; // the Monte Carlo count of the run being published
  std::shared_ptr<ExactClock> exactclock = std::make_shared<ExactClock>();

  bool fitmode() const;
  bool readperm(int& B);
  // The counts are usable in the mode asked for, else one message.
  bool usable(const Tmyarray& table, bool fit);
  void startexact();
  void publishexact(bool failed, const QString& message, double p);
  void buildreport(int B);
};
