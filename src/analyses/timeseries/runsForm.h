#pragma once
// The runs test window: the runs test of one column with a choice of preprocessing, as a report.

#include <functional>
#include <memory>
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
  // The test on `values`, or on the column that `read` reads in the task; at once where that is
  // quick, else in the window's task.
  using Reader = std::function<bool(TaskContext&, std::vector<double>&)>;
  bool start(std::shared_ptr<const std::vector<double>> values, Reader read = {});
};
