#pragma once
// The diversity permutation test of two samples: their indices and permutation p values from
// random tables with the same margins, as a grid.

#include "analyses/diversity/divcompare.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class QProgressBar;
class ResultGrid;

class TdivcompareForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TdivcompareForm(QWidget* owner);
  void execute();
  // Indices, replicates and p values from the held selection, in a task; they replace what the
  // window shows when they end.
  void compute();

  bool processing() const { return busy(); }
  const divcompare::Result& result() const { return res; }

  ResultGrid* divpermGrid = nullptr;
  QCheckBox* unbiasCheck = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  divcompare::Result res;
};
