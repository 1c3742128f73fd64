#pragma once
// The multivariate normality window: Mardia's and Doornik-Hansen's tests.

#include <memory>

#include "widgets/AnalysisForm.h"

class QCheckBox;
class ReportView;

class TmultinormForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TmultinormForm(QWidget* owner);
  void execute();
  // The tests on the selection held, a background task.
  void compute();
  ReportView* HTMLText = nullptr;
  QCheckBox* groupCheck = nullptr;

private:
  // The tests in a task: on a copy of a held record, which the task takes, or on the selection of
  // `sheet`, read in the task and held once its report is shown.
  void start(std::shared_ptr<Tmyarray> held, std::shared_ptr<const DataSheet> sheet, const SheetSelection& selection);
  bool computed = false;
};
