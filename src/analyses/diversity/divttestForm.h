#pragma once
// Diversity t tests: the Shannon and Simpson indices of two samples compared by t tests, as one
// report.

#include "widgets/AnalysisForm.h"

class ReportView;

class TdivttestForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TdivttestForm(QWidget* owner);
  void execute();

  ReportView* HTMLText1 = nullptr;
};
