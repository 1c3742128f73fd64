#pragma once
// The paired Hotelling window: T² of paired differences with its exact test.

#include "analyses/discriminant/multitests.h"
#include "widgets/AnalysisForm.h"

class ReportView;

class TpairhotelForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TpairhotelForm(QWidget* owner);
  void execute();
  ReportView* HTMLText = nullptr;

private:
  void showresult(const multitests::PairResult& result);
  bool computed = false;
};
