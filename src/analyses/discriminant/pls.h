#pragma once
// Two-block partial least squares: the singular value decomposition of the cross-covariance (or
// cross-correlation) matrix between the first p1 columns and the other p2, with permutation p
// values of each axis's share of the total squared covariance, the rows' scores and the
// variables' loadings.

#include <QString>
#include <functional>
#include <memory>

#include "analyses/shared/scatterplot.h"
#include "graphics/grcontext.h"
#include "numerics/rowmatrix.h"
#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace pls {

struct Result {
  int M = 0, N = 0, p1 = 0, p2 = 0, pmin = 0, nperm = 0;
  bool correlation = false;
  RowMatrix arr;       // [1..M][1..N] centred (and standardised) data, times f (one block)
  double f = 1;        // the power of two that brought the centred data near 1 (covariance)
  TarrayD s;           // [1..N] column standard deviations
  TarrayDD R12;        // [1..p1][1..p2]
  TarrayDD F1;         // [1..p1][1..p2] block 1 loadings (left singular vectors)
  TarrayDD F2;         // [1..p2][1..p2] block 2 loadings (right singular vectors)
  TarrayD D;           // [1..p2] singular values, descending (not a number beyond the range)
  double total = 0;    // sum of D[k]^2 over the pmin axes (likewise)
  TarrayD percent;     // [1..pmin] 100 D[k]^2 / total
  double sqcovar = 0;  // "Squared covar %"
  TarrayD p;           // [1..pmin] permutation p values (nperm > 0)
};

// The refusal text for the selection and block size, empty when it can be analysed.
QString refusal(const Tmyarray& sel, int p1);
// out[i][j] := sum_k arr[perm[k]][i] arr[k][p1 + j] / (M - 1).
void PLScovar(const RowMatrix& arr, TarrayDD& out, int M, int p1, int p2, const TarrayI& perm);
// The analysis; the permutations shuffle the rows of block 1 with the shared shuffle on the
// library stream. False with a message (empty when the decomposition has reported itself). In a
// background task `keepgoing` is asked before every permutation with the share done: false stops
// the analysis (false, no message).
bool compute(const Tmyarray& sel, int p1, bool correlation, int nperm, Result& r, QString& error,
             const std::function<bool(double)>& keepgoing = {});
// Row i's score on axis k of block 1 or 2.
double score(const Result& r, int i, int k, int block);

void fillsummary(CellGrid& grid, const Result& r);
// The scores of the rows; the grid shares the results.
void fillscores(CellGrid& grid, const std::shared_ptr<const Result>& r, const Tmyarray& sel);
void filloadings(CellGrid& grid, const Result& r, const Tmyarray& sel);

// The scatter plot of the scores (axis a of block ba against axis c of block bc) and the loadings
// bars of one block's axis; both add their objects to a cleared context and autoscale.
void scatterplot(grcontextP grc, const Result& r, const Tmyarray& sel, int a, int ba, int c, int bc,
                 const ordination::ScatterOverlays& o);
void loadingsplot(grcontextP grc, const Result& r, const Tmyarray& sel, int block, int a);

} // namespace pls
