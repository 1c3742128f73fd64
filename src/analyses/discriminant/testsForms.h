#pragma once
// The report windows of the parametric multivariate tests: Box's M, paired Hotelling and
// multivariate normality.

#include "widgets/AnalysisForm.h"

class QCheckBox;
class QProgressBar;
class ReportView;

class TboxmForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TboxmForm(QWidget* owner);
  void execute();
  // The Monte Carlo runs in the background; this waits until the report is complete (tests).
  void waitForResults();
  ReportView* HTMLText = nullptr;
  QProgressBar* AniIndicator1 = nullptr;
};

class TpairhotelForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TpairhotelForm(QWidget* owner);
  void execute();
  ReportView* HTMLText = nullptr;
};

class TmultinormForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TmultinormForm(QWidget* owner);
  void execute();
  void compute();
  ReportView* HTMLText = nullptr;
  QCheckBox* groupCheck = nullptr;

private:
  bool computed = false;
};
