/*
 * Computes a principal component analysis of landmark coordinates together with their mean shape,
 * and draws the deformation along one component. compute takes column means, refuses data without
 * variation, then either fills the missing cells and calls the general PCA or, for pairwise
 * deletion, does its own decomposition in pairwise. deformationplot uses only the mean shape and
 * the loadings, so a caller can also pass a result it has put together itself. Its extent
 * arguments carry the grid's region from one drawing to the next.
 */
#include "analyses/landmarks/landpca.h"

#include <QString>

#include <algorithm>
#include <cmath>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "graphics/tpsgrid.h"
#include "numerics/descriptive.h"
#include "numerics/eigen.h"
#include "numerics/hooks.h"
#include "workbench/selectionreaders.h"
#include "workbench/reportmarkup.h"

namespace landpca {

namespace {

constexpr TAlphaColor black = 0xFF000000u;

// Pairwise deletion: the covariance of each pair of columns over the rows where both are known
// (column means of the known cells), decomposed; scores from the known cells of each row.
bool pairwise(const Tmyarray& sel, const TarrayD& mean, int groups, int bootn, pca::Result& res, bool& bootreset)
{
  const int M = sel.numrows, N = sel.numcolumns;
  // Only the overall column means are subtracted here, so a request for group centring is refused
  // as soon as there is more than one group.
  if (groups != pca::Disregard && sel.numgroups1 > 1) {
    librarymessage("Pairwise deletion is not supported for within- or between-group PCA");
    return false;
  }
  res.M = M;
  res.N = N;
  res.R = M;
  res.arr = RowMatrix(M, N);
  // Missing cells keep their marker after centring, so the loops for covariances and scores can
  // skip them.
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      res.arr[i][j] = ismissing(sel.arr[i][j]) ? MISSING_VALUE : sel.arr[i][j] - mean[j];
  TarrayDD C = newmatrix(N, N);
  res.colvar = newvector(N);
  for (int j = 1; j <= N; ++j)
    for (int l = 1; l <= j; ++l) {
      double s = 0;
      int n = 0;
      for (int i = 1; i <= M; ++i) {
        const double a = res.arr[i][j], b = res.arr[i][l];
        if (ismissing(a) || ismissing(b)) continue;
        s += a * b;
        ++n;
      }
      // Products 1, 2 and 3 from three shared rows give 6 / 2 = 3. A pair with fewer than two
      // shared rows gets covariance 0, which avoids dividing by zero.
      C[j][l] = C[l][j] = n > 1 ? s / (n - 1) : 0;
    }
  for (int j = 1; j <= N; ++j) res.colvar[j] = C[j][j];
  TarrayD e;
  TarrayDD V = newmatrix(N, N);
  bool decomposed;
  {
    // The window's own message stands for the library's: one message for one failure.
    MessageCollector quiet;
    decomposed = eigensymmetric(C, N, e, V);
  }
  if (!decomposed) {
    librarymessage("SVD did not converge");
    return false;
  }
  sorteigen(e, V, N);
  res.K = N;
  res.d = e;
  res.V = std::move(V);
  // Centring takes up one dimension, so 5 rows with 8 columns give at most 4 components.
  res.numcomp = std::min(N, M - 1);
  res.ncombo = 0;
  while (res.ncombo < res.numcomp && pca::listedaxis(res.d[res.ncombo + 1], res.d[1])) ++res.ncombo;
  res.total = 0;
  // Covariances taken over different rows need not form a positive semidefinite matrix, so
  // eigenvalues can be negative; absolute values keep them from cancelling in the total.
  for (int k = 1; k <= res.numcomp; ++k) res.total += std::fabs(res.d[k]);
  if (res.total == 0) {
    librarymessage("Total variance is zero");
    return false;
  }
  for (int k = 1; k <= N; ++k) {
    // An eigenvector's sign is arbitrary, so each is turned to a non-negative sum: (-0.8, 0.6)
    // becomes (0.8, -0.6). This has to precede the scores, or they would disagree with the
    // loadings.
    double sum = 0;
    for (int j = 1; j <= N; ++j) sum += res.V[j][k];
    if (sum < 0)
      for (int j = 1; j <= N; ++j) res.V[j][k] = -res.V[j][k];
  }
  res.scores = RowMatrix(M, res.numcomp);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      // Skipping a missing cell counts it as 0 after centring, that is, as its column's mean.
      if (ismissing(res.arr[i][j])) continue;
      for (int k = 1; k <= res.numcomp; ++k) res.scores[i][k] += res.arr[i][j] * res.V[j][k];
    }
  res.bootn = bootn;
  // A bootstrap request does not fail the analysis: the message is shown, the count set to 0 and
  // the caller told through bootreset.
  if (bootn > 0) {
    librarymessage("Bootstrapping not supported with pairwise deletion of missing values");
    res.bootn = 0;
    bootreset = true;
  }
  return true;
}

} // namespace

// The result is built in a local and moved to out at the end, so a refusal or a stopped run leaves
// out as it was.
bool compute(const Tmyarray& sel, const Options& o, Result& out, bool& bootreset, const std::function<void(int)>& progress,
             const Keepgoing& keepgoing)
{
  const int M = sel.numrows, N = sel.numcolumns;
  int nmiss = 0;
  TarrayD mean = newvector(N);
  for (int j = 1; j <= N; ++j) {
    int n = 0;
    for (int i = 1; i <= M; ++i) {
      if (ismissing(sel.arr[i][j])) {
        ++nmiss;
        continue;
      }
      mean[j] += sel.arr[i][j];
      ++n;
    }
    // A column without a known cell has nothing to impute from.
    if (n == 0) {
      librarymessage((QStringLiteral("No values for variable ") + onelinetext(sel.colnames.value(j - 1))).toStdString());
      return false;
    }
    mean[j] /= n;
  }
  // Identical specimens leave only rounding traces of variance, which must not pass for shape
  // variation: the test is relative to the coordinates' magnitude.
  double spread = 0, scale = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (!ismissing(sel.arr[i][j])) {
        spread = std::max(spread, std::fabs(sel.arr[i][j] - mean[j]));
        scale = std::max(scale, std::fabs(sel.arr[i][j]));
      }
  // With coordinates up to 1000 the largest deviation must exceed 1e-10. Data that are all zero
  // give 0 <= 0 and are refused too.
  if (spread <= 1e-13 * scale) {
    librarymessage("Total variance is zero");
    return false;
  }
  Result res;
  if (nmiss > 0 && o.missing == PairwiseDeletion) {
    if (!pairwise(sel, mean, o.groups, o.bootn, res.pc, bootreset)) return false;
    // Moved only now, since pairwise reads the means for centring.
    res.meanshape = std::move(mean);
    out = std::move(res);
    return true;
  }
  // The filled data carry the mean shape; the principal components core takes them as they are.
  Tmyarray filled = sel;
  if (nmiss > 0) {
    if (o.missing == IterativeImputation) {
      if (!pca::iterate_missing(filled.arr, M, N, false, keepgoing)) return false;
    } else {
      fillmissingmeans(filled.arr);
    }
    // Imputed values can shift a column's mean, so the mean shape is taken again from the data
    // that the analysis really uses.
    for (int j = 1; j <= N; ++j) {
      mean[j] = 0;
      for (int i = 1; i <= M; ++i) mean[j] += filled.arr[i][j];
      mean[j] /= M;
    }
  }
  pca::Options po;
  po.matrix = pca::VarCovar;
  po.groups = o.groups;
  po.bootn = o.bootn;
  if (!pca::compute(filled, po, res.pc, bootreset, progress, keepgoing)) return false;
  res.meanshape = std::move(mean);
  out = std::move(res);
  return true;
}

void deformationplot(grcontextP grc, const Result& r, const landlink3d::Links& links, const DeformOptions& o,
                     bool& fixed, double& x0, double& x1, double& y0, double& y1)
{
  grclear(grc);
  grc->colorscale = false;
  const pca::Result& pc = r.pc;
  const int n = pc.N / 2, c = o.component;
  // A component beyond K gets factor or loadings of 0, which leaves the target equal to the mean
  // shape.
  const double f = o.eigscale ? (c <= pc.K ? pca::eigensqrt(pc, c) : 0) : 1;
  grsetscale(grc);
  TarrayD rx = newvector(n), ry = newvector(n), tx = newvector(n), ty = newvector(n);
  // Coordinates lie in x, y pairs: landmark 3 uses entries 5 and 6. A mean of 10 with score 2,
  // factor 1 and loading 0.5 is drawn at 11.
  for (int p = 1; p <= n; ++p) {
    rx[p] = r.meanshape[2 * p - 1];
    ry[p] = r.meanshape[2 * p];
    const double lx = c <= pc.K ? pc.V[2 * p - 1][c] : 0, ly = c <= pc.K ? pc.V[2 * p][c] : 0;
    tx[p] = rx[p] + o.score * f * lx;
    ty[p] = ry[p] + o.score * f * ly;
  }
  grdotpairs(grc, tx, ty, black, false);
  if (o.links) landlink3d::drawlinks(grc, tx, ty, n, links);
  if (o.grid && n > 0) {
    // The extent is measured after the dots and links are in the graph and then kept by the
    // caller, so the grid covers the same region while the score changes.
    if (!fixed) {
      grautoscale(grc, true, true);
      x0 = grc->xscalestart;
      x1 = grc->xscaleend;
      y0 = grc->yscalestart;
      y1 = grc->yscaleend;
      fixed = true;
    }
    // At score 0 both shapes coincide and expansion is 1 everywhere, so the factors are left out.
    // The bounds go in as two corners, unlike this function's own parameter order.
    grtpsgrid(grc, rx, ry, tx, ty, n, o.jacobian && o.score != 0, x0, y0, x1, y1, o.gridlines);
  }
  if (o.vectors)
    for (int p = 1; p <= n; ++p) graddline(grc, rx[p], ry[p], tx[p], ty[p], 1, black, TStrokeDash::Solid, 3);
  // Scales again now that grid and vectors are in the graph; the stored extent is not touched.
  grautoscale(grc, true, true);
}

} // namespace landpca
