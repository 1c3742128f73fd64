/*
 * Centres and scales the columns, multiplies one block with the other and decomposes the product
 * into paired axes, then lays these out as tables and graphs. The selection has to pass refusal()
 * first, since compute() relies on its size limits and on there being no missing cells. What
 * compute() leaves in Result is read by everything after it: the centred rows stay multiplied by
 * f, while the singular values and their total are already back in the data's units. Vectors and
 * matrices count from 1, grid columns and name lists from 0.
 */
#include "analyses/discriminant/pls.h"

#include <algorithm>
#include <cmath>

#include "analyses/shared/cabfac.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/svd.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"
#include "workbench/resulttext.h"

namespace pls {

namespace {

QString general(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }

// The singular values of a cross-covariance matrix, descending, with their vectors; false when
// the decomposition did not converge.
bool decompose(const TarrayDD& R12, int p1, int p2, TarrayDD& U, TarrayD& w, TarrayDD& V)
{
  // svd works in place, so the copy keeps R12 whole and U ends up with the left vectors. There are
  // p2 values even when block 1 is the smaller: with p1 = 2 and p2 = 5 the rank is at most 2, so
  // three of the five are zero up to rounding. Callers therefore use the first pmin only, which
  // the sorting makes the largest.
  U = R12;
  w = newvector(p2);
  V = newmatrix(p2, p2);
  int err = 0;
  svd(U, p1, p2, w, V, err);
  if (err != 0) return false;
  sortsingular(w, V, U, p2, p1);
  return true;
}

} // namespace

QString refusal(const Tmyarray& sel, int p1)
{
  const int N = sel.numcolumns, M = sel.numrows, p2 = N - p1;
  // Five columns with p1 = 4 leave p2 = 1 and are refused. The lower limit on M also keeps the
  // divisor M - 1 above zero.
  if (N < 4 || M < 4 || p1 < 2 || p2 < 2) return QStringLiteral("At least 4 rows and 2+2 columns required");
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (ismissing(sel.arr[i][j])) return QStringLiteral("Missing values are not allowed in this analysis");
  return {};
}

// Row k of block 2 is paired with row perm[k] of block 1, so the identity order gives the observed
// matrix. No mean is subtracted here: arr must come centred, and reordering rows leaves the column
// means as they are, so that holds for each permutation too.
void PLScovar(const RowMatrix& arr, TarrayDD& out, int M, int p1, int p2, const TarrayI& perm)
{
  out = newmatrix(p1, p2);
  for (int k = 1; k <= M; ++k) {
    const double* a = arr[perm[k]];
    const double* b = arr[k];
    for (int i = 1; i <= p1; ++i) {
      const double ai = a[i];
      double* o = out[i].data();
      for (int j = 1; j <= p2; ++j) o[j] += ai * b[p1 + j];
    }
  }
  const double d = M - 1;
  for (int i = 1; i <= p1; ++i)
    for (int j = 1; j <= p2; ++j) out[i][j] /= d;
}

bool compute(const Tmyarray& sel, int p1, bool correlation, int nperm, Result& res, QString& error,
             const std::function<bool(double)>& keepgoing)
{
  // Everything is built in a local result and moved out at the end, so a failed or stopped run
  // leaves the caller's res as it was.
  Result r;
  r.M = sel.numrows;
  r.N = sel.numcolumns;
  r.p1 = p1;
  r.p2 = r.N - p1;
  r.pmin = std::min(r.p1, r.p2);
  r.nperm = std::max(nperm, 0);
  r.correlation = correlation;
  const int M = r.M, N = r.N;
  r.arr = RowMatrix(M, N);
  r.s = newvector(N);
  // Each column less its mean (as meanof takes it); with the correlation matrix divided by its
  // deviation, taken from the deviations times a power of two near their size; with the
  // covariance matrix all times one power of two that brings the largest deviation near 1, so that
  // the products (of the fourth power of the data's units in the percentages) neither overflow
  // nor vanish. The singular values and scores take it back.
  TarrayD sd = newvector(N);  // of the columns as they are taken
  double big = 0;
  for (int j = 1; j <= N; ++j) {
    const double mean = columnmeanknown(sel.arr, j, M);
    double top = 0;
    for (int i = 1; i <= M; ++i) {
      r.arr[i][j] = sel.arr[i][j] - mean;
      top = std::max(top, std::fabs(r.arr[i][j]));
    }
    big = std::max(big, top);
    const double g = binaryscale(top);
    double ss = 0;
    for (int i = 1; i <= M; ++i) ss += (r.arr[i][j] * g) * (r.arr[i][j] * g);
    // In units scaled by g, while r.s takes the deviation back to the data's own units.
    sd[j] = std::sqrt(ss / (M - 1));
    r.s[j] = unscaled(sd[j], g);
    if (correlation) {
      // A constant column, up to the rounding of its centring.
      double scale = 0;
      for (int i = 1; i <= M; ++i) scale = std::max(scale, std::fabs(sel.arr[i][j]));
      // The factor g stands on both sides, so the limit is relative to the column's largest value:
      // around 1000, a deviation of 1e-10 or less counts as constant. Written as a negated
      // "greater than", the test also catches a column of zeros and a deviation that is not a
      // number.
      if (!(sd[j] > 1e-13 * scale * g)) {
        error = QStringLiteral("Zero variance in column");
        return false;
      }
      // sd[j] already contains g, which cancels here and leaves a column of unit variance.
      for (int i = 1; i <= M; ++i) r.arr[i][j] = r.arr[i][j] * g / sd[j];
      sd[j] = 1;
    }
  }
  if (!correlation) {
    // One factor for all columns keeps their variances in proportion. Products of two columns then
    // carry f squared, and squared singular values f to the fourth.
    r.f = binaryscale(big);
    for (int j = 1; j <= N; ++j) {
      for (int i = 1; i <= M; ++i) r.arr[i][j] *= r.f;
      sd[j] = r.s[j] * r.f;
    }
  }
  TarrayI perm = newivector(M);
  for (int i = 1; i <= M; ++i) perm[i] = i;
  PLScovar(r.arr, r.R12, M, r.p1, r.p2, perm);
  TarrayD D;
  // Returns with error left empty, which callers take as nothing more to report.
  if (!decompose(r.R12, r.p1, r.p2, r.F1, D, r.F2)) return false;
  double total = 0;
  for (int k = 1; k <= r.pmin; ++k) total += D[k] * D[k];
  if (r.nperm > 0) {
    TarrayI c = newivector(r.pmin);
    TarrayDD R, U, V;
    TarrayD w;
    for (int rep = 1; rep <= r.nperm; ++rep) {
      if (keepgoing && !keepgoing(static_cast<double>(rep - 1) / r.nperm)) return false;
      // Each shuffle starts from the order the last one left; perm is not reset. Only block 1
      // moves against block 2, so the relations within each block stay intact.
      shuffle(perm, M, RandomStream::Library);
      PLScovar(r.arr, R, M, r.p1, r.p2, perm);
      if (!decompose(R, r.p1, r.p2, U, w, V)) continue;
      double replicate = 0;
      for (int k = 1; k <= r.pmin; ++k) replicate += w[k] * w[k];
      // Shares are compared, not raw values: axis k's part of the replicate's total against axis
      // k's part of the observed total.
      for (int k = 1; k <= r.pmin; ++k)
        if (w[k] * w[k] / replicate >= D[k] * D[k] / total) ++c[k];
    }
    r.p = newvector(r.pmin);
    // The observed order counts as one of the arrangements, so p is never zero: with 99
    // permutations, 4 of them reaching the observed share give 5 / 100 = 0.05, and the least
    // possible is 0.01.
    for (int k = 1; k <= r.pmin; ++k) r.p[k] = (c[k] + 1.0) / (r.nperm + 1.0);
  }
  // The largest total the variances allow, reached if every variable of one block correlated
  // perfectly with every one of the other. With the correlation matrix each term is 1: for blocks
  // of 2 and 3 columns that makes 6, and a total of 1.5 gives 25 %.
  double most = 0;
  for (int i = 1; i <= r.p1; ++i)
    for (int j = 1; j <= r.p2; ++j) most += (sd[i] * sd[r.p1 + j]) * (sd[i] * sd[r.p1 + j]);
  r.sqcovar = most > 0 ? 100 * total / most : 0;
  r.D = newvector(highindex(D));
  // The power is the number of scaled columns multiplied together: two in a singular value, four
  // in its square. The percentages use the scaled D and total, where the factor cancels.
  for (int k = 1; k <= highindex(D); ++k) r.D[k] = unscaled(D[k], r.f, 2);
  r.total = unscaled(total, r.f, 4);
  r.percent = newvector(r.pmin);
  for (int k = 1; k <= r.pmin; ++k) r.percent[k] = total > 0 ? 100 * D[k] * D[k] / total : 0;
  res = std::move(r);
  return true;
}

// The row's values in the block times the loadings of axis k. The rows held still carry f, so it
// is taken out at the end; with the correlation matrix f is 1.
double score(const Result& r, int i, int k, int block)
{
  double s = 0;
  if (block == 1)
    for (int j = 1; j <= r.p1; ++j) s += r.arr[i][j] * r.F1[j][k];
  else
    for (int j = 1; j <= r.p2; ++j) s += r.arr[i][r.p1 + j] * r.F2[j][k];
  return unscaled(s, r.f);
}

void fillsummary(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  // r.p is filled only when permutations were run, so its column exists only then.
  const bool test = r.nperm > 0;
  grid.setSize(r.pmin + 1, test ? 4 : 3);
  grid.clear();
  grid.setCell(0, 0, QStringLiteral("Axis"));
  grid.setCell(0, 1, QStringLiteral("Sing.val."));
  grid.setCell(0, 2, QStringLiteral("% covar"));
  if (test) grid.setCell(0, 3, QStringLiteral("Perm.p"));
  for (int k = 1; k <= r.pmin; ++k) {
    grid.setCell(k, 0, QString::number(k));
    grid.setCell(k, 1, general(r.D[k], 5));
    grid.setCell(k, 2, general(r.percent[k], 5));
    if (test) grid.setCell(k, 3, general(r.p[k], 5));
  }
}

void fillscores(CellGrid& grid, const std::shared_ptr<const Result>& r, const Tmyarray& sel)
{
  CellGridUpdate update(grid);
  const int pmin = r->pmin;
  grid.setSize(r->M + 1, 2 * pmin + 1);
  grid.clear();
  for (int k = 1; k <= pmin; ++k) {
    grid.setCell(0, k, QStringLiteral("B1:Axis %1").arg(k));
    grid.setCell(0, pmin + k, QStringLiteral("B2:Axis %1").arg(k));
  }
  // The names and scores are made when a cell is read, from the results held: no texts and no
  // second copy of the rows.
  grid.setTexts(1, 0, r->M, 2 * pmin + 1, [names = sel.rownames, r, pmin](int i, int j, char separator) {
    if (j == 0) return names.value(i);
    return resulttextin(score(*r, i + 1, (j - 1) % pmin + 1, j <= pmin ? 1 : 2), 5, separator);
  });
}

void filloadings(CellGrid& grid, const Result& r, const Tmyarray& sel)
{
  CellGridUpdate update(grid);
  grid.setSize(r.p1 + r.p2 + 1, r.pmin + 1);
  grid.clear();
  for (int k = 1; k <= r.pmin; ++k) grid.setCell(0, k, QStringLiteral("Axis %1").arg(k));
  // Both blocks share one list of rows: with p1 = 2, row 3 is the first variable of block 2.
  for (int j = 1; j <= r.p1 + r.p2; ++j) {
    grid.setCell(j, 0, sel.colnames.value(j - 1));
    for (int k = 1; k <= r.pmin; ++k)
      grid.setCell(j, k, general(j <= r.p1 ? r.F1[j][k] : r.F2[j - r.p1][k], 4));
  }
}

void scatterplot(grcontextP grc, const Result& r, const Tmyarray& sel, int a, int ba, int c, int bc,
                 const ordination::ScatterOverlays& o)
{
  grsetscale(grc);
  TarrayD x = newvector(r.M), y = newvector(r.M);
  for (int i = 1; i <= r.M; ++i) {
    x[i] = score(r, i, a, ba);
    y[i] = score(r, i, c, bc);
  }
  ordination::scattermarkers(grc, x, y, sel);
  if (o.spantree) grspantree(grc, x, y, r.M, false);
  graddlabels(grc, x, y, 0xFF000000u, sel.rownames, o.labels, false);
  if (o.ellipses) grgroupellipses(grc, x, y, sel.group1nums, sel.rowcolors, false);
  if (o.hulls) grhulls(grc, x, y, sel.group1nums, sel.numgroups1, sel.rowcolors, false);
  // Scaled last, once all the objects are in the graph.
  grautoscale(grc, true, true);
}

void loadingsplot(grcontextP grc, const Result& r, const Tmyarray& sel, int block, int a)
{
  const int n = block == 1 ? r.p1 : r.p2;
  TarrayD v = newvector(n);
  for (int j = 1; j <= n; ++j) v[j] = block == 1 ? r.F1[j][a] : r.F2[j][a];
  // The name list counts from 0, so block 2's names begin at position p1.
  const QStringList names = sel.colnames.mid(block == 1 ? 0 : r.p1, n);
  cabfac::variablebars(grc, v, n, names, 0xFF00FFFFu);
}

} // namespace pls
