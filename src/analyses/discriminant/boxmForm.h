#pragma once
// The Box's M window: the test of equal covariance matrices with its Monte Carlo.

#include "widgets/AnalysisForm.h"

class QProgressBar;
class ReportView;

class TboxmForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TboxmForm(QWidget* owner);
  void execute();
  ReportView* HTMLText = nullptr;
  QProgressBar* AniIndicator1 = nullptr;

private:
  bool computed = false;
};
