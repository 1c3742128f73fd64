#pragma once
// Multivariate regression of several dependent columns on one independent column: a line per
// dependent, the overall R^2 and MSE, the MANOVA of the regression (Wilks' lambda with its F), the
// grids and the plot of the multivariate regression window.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace linmultivar {

struct Result {
  int M = 0, N = 0, p = 0;            // rows fitted, columns, dependents (N - 1)
  QString xname;
  QStringList depnames;               // entry j - 1 for dependent j
  TarrayDD arr;                       // the rows fitted, a missing x as its column's mean
  std::vector<int> rows;              // [1..M]: the selection's row of each row fitted
  QString missing;                    // the rows left out and cells filled, empty when none
  TarrayD slopes, intercepts, errslopes, errintercepts, rs, ps; // [1..p]
  double minx = 0, maxx = 0;
  double R2 = 0, MSE = 0;
  bool tested = false;                // Wilks' lambda was computed
  bool lambdazero = false;            // E singular: lambda 0, F infinite and not shown
  double lambda = 0, F = 0, df1 = 0, df2 = 0, preg = 0;
};

// The refusal of a selection's size, empty when it can be analysed.
QString refusal(int numrows, int numcolumns);
// The lines and the MANOVA of a selection's rows whose dependent values are all known (a missing
// x filled with its column's mean over them). False after "Zero variance on X" or when fewer than
// three rows are left; the messages of a MANOVA that cannot be run are shown and the rest is
// computed. keepgoing (the share done) is asked every so many rows of the sums of products;
// false without a message once it said stop.
bool compute(const Tmyarray& sel, Result& out, const std::function<bool(double)>& keepgoing = {});
QString report(const Result& r);

enum GridMode { SlopesGrid = 0, ResidualsGrid = 1, PredictionsGrid = 2 };
// `sel` is the selection as read (a missing x shows "?" in the residual and prediction grids).
void filltable(CellGrid& grid, const Tmyarray& sel, const Result& r, int mode);
// The plot of dependent k (1-based).
void columnsplot(grcontextP grc, const Tmyarray& sel, const Result& r, int k, bool labels);

} // namespace linmultivar
