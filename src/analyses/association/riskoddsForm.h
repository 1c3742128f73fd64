#pragma once
// The Risk/odds window: risk difference, risk ratio and odds ratio of one 2 x 2 table of counts. It keeps no data between commands.

#include "widgets/AnalysisForm.h"

class ReportView;

class TriskoddsForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TriskoddsForm(QWidget* owner);

  // The menu command: reads the selection, computes, writes the report and shows the window; a
  // refused selection leaves the report on view as it was.
  void execute();

  ReportView* HTMLText1 = nullptr;
};
