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
  void compute();
  ReportView* HTMLText = nullptr;
  QCheckBox* groupCheck = nullptr;

private:
  bool computed = false;
};
