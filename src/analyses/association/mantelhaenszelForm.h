#pragma once
// The Mantel-Cochran-Haenszel test window: the Mantel-Cochran-Haenszel test of a series of 2 x 2 tables and their common odds ratio. It keeps no data between commands.

#include "widgets/AnalysisForm.h"

class ReportView;

class TmantelcochranForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TmantelcochranForm(QWidget* owner);

  // The menu command: reads the selection, computes, writes the report and shows the window; a
  // refused selection leaves the report on view as it was.
  void execute();

  ReportView* HTMLText1 = nullptr;
};
