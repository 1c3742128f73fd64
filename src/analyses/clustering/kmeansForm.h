#pragma once
// The k-means window: asks for the number of clusters and lists every row's cluster.

#include <functional>

#include "widgets/AnalysisForm.h"

class ResultGrid;

class TkmeansForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TkmeansForm(QWidget* owner);

  void execute();
  // The uniform integer 0..n-1 behind the seeds: the platform generator unless a test sets it. The
  // clustering's task draws from it.
  std::function<int(int)> seedsource;

  // The clusters, rows and columns of the results shown.
  int nc = 0, n = 0, d = 0;
  ResultGrid* kmeansGrid = nullptr;

private:
  // The refusal of a selection for k clusters, empty when it can be clustered; its missing cells
  // become column means.
  static QString kmeansrefusal(Tmyarray& sel, int k);
};
