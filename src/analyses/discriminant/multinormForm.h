#pragma once
// The multivariate normality window: Mardia's and Doornik-Hansen's tests.

#include "widgets/AnalysisForm.h"

class QCheckBox;
class ReportView;

class TmultinormForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TmultinormForm(QWidget* owner);
  void execute();
  // The tests, a background task: on `fresh` (a selection execute has just read and checked,
  // which the window holds once the report is shown) or on the selection held.
  void compute(TmyarrayP fresh = nullptr);
  ReportView* HTMLText = nullptr;
  QCheckBox* groupCheck = nullptr;

private:
  bool computed = false;
};
