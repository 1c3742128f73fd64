#pragma once
// The Mann-Kendall trend test of one column, as a report.

#include "widgets/AnalysisForm.h"

class ReportView;

class TmannkendallForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TmannkendallForm(QWidget* owner);
  void execute();

  ReportView* HTMLText1 = nullptr;
};
