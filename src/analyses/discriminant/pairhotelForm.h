#pragma once
// The paired Hotelling window: T² of paired differences with its exact test.

#include "widgets/AnalysisForm.h"

class ReportView;

class TpairhotelForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TpairhotelForm(QWidget* owner);
  void execute();
  ReportView* HTMLText = nullptr;
};
