#pragma once
// The quadrat-count window: Morisita's index of the counts of one column with its tests, as a
// report.

#include "analyses/spatial/quadratcount.h"
#include "widgets/AnalysisForm.h"

class ReportView;

class TquadratcountForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TquadratcountForm(QWidget* owner);

  // The menu command: reads the counts, computes (the permutation test in a background task) and
  // shows the report.
  void execute();

  const quadratcount::Result& result() const { return res; }

  ReportView* quadcount_HTMLText = nullptr;

private:
  quadratcount::Result res;
};
