#pragma once
// Point events: the Laplace trend test and the waiting-time test of event times in one column, as
// a report, computed as the window's background task.

#include "widgets/AnalysisForm.h"

class ReportView;

class TpointeventsForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TpointeventsForm(QWidget* owner);
  void execute();

  ReportView* HTMLText1 = nullptr;
};
