#pragma once
// The runs test window: the runs test of one column with a choice of preprocessing, as a report.

#include <vector>

#include "widgets/AnalysisForm.h"

class QRadioButton;
class ReportView;

class TrunsForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TrunsForm(QWidget* owner);
  void execute();
  void compute();

  ReportView* HTMLText1 = nullptr;
  QRadioButton *noneRadio = nullptr, *meanRadio = nullptr, *diffRadio = nullptr;

private:
  std::vector<double> vec;
};
