/*
 * Tests whether groups of rows share the same mean vector, over all groups at once and pair by
 * pair. Control runs from refusal through prepare to tests, whose results report and fillgrid turn
 * into text and cells. The costly matrix work sits in prepare, so tests can be rerun on one model
 * with another number of constraints. The later steps lean on what refusal has checked: no unknown
 * group, at least two rows in each group and no missing value.
 */
#include "analyses/discriminant/manova.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analyses/discriminant/multistats.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/resampling.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace manova {

namespace {
QString g4(double x) { return QString::fromStdString(formatresult(x, 4)); }
} // namespace

// The first rule broken gives the text. The unknown-group loop must precede the counting, where a
// group number serves as an index into sizes. Two rows per group also keep the divisor m - G in
// prepare positive, since m is then at least 2G.
QString refusal(const Tmyarray& sel)
{
  const int m = sel.numrows, n = sel.numcolumns;
  if (m < 4 || n < 2) return QStringLiteral("Must have at least 4 rows and 2 columns");
  if (n >= m) return QStringLiteral("Need more cases than variables");
  if (sel.numgroups1 < 2) return QStringLiteral("Must have at least two groups");
  // The window leaves the rows of no group out first (keepgroupedrows).
  for (int i = 1; i <= m; ++i)
    if (sel.group1nums[i] == MISSING_GROUP) return QStringLiteral("Group column can not contain unknown values");
  TarrayI sizes = newivector(sel.numgroups1);
  for (int i = 1; i <= m; ++i) ++sizes[sel.group1nums[i]];
  for (int k = 1; k <= sel.numgroups1; ++k)
    if (sizes[k] < 2) return QStringLiteral("Each group must have more than one row");
  if (multistats::hasmissing(sel)) return QStringLiteral("Missing values are not allowed in this analysis");
  return {};
}

// The model is built in a local and moved to `out` only at the end, so no early return leaves it
// half filled. Callers must have had an empty text from refusal first.
bool prepare(const Tmyarray& sel, Model& out, QString& error, const std::function<bool()>& cancelled)
{
  auto stop = [&] { return cancelled && cancelled(); };
  Model r;
  r.m = sel.numrows;
  r.n = sel.numcolumns;
  r.G = sel.numgroups1;
  r.names = sel.group1names;
  const int p = r.n, m = r.m;
  // Neither a shift nor a scale of a variable changes the tests.
  TarrayDD x = newmatrix(m, p);
  for (int i = 1; i <= m; ++i) {
    // Cancellation is polled once in 65536 rows, which keeps the cost of the callback out of the
    // copying.
    if (i % 65536 == 0 && stop()) return false;
    for (int j = 1; j <= p; ++j) x[i][j] = sel.arr[i][j];
  }
  if (stop()) return false;
  // Centring and scaling keep columns of very different magnitude from upsetting the eigenvalue
  // work. Gmeans and Sinv are therefore in these units too; distances between groups come out the
  // same, as both change together.
  multistats::unitcolumns(x, m, p, true);
  TarrayDD W;
  if (!multistats::groupscatter(x, m, p, sel.group1nums, r.G, r.sizes, r.Gmeans, W, stop)) return false;
  TarrayD mean = newvector(p);
  for (int j = 1; j <= p; ++j) mean[j] = columnmeanknown(x, j, m);
  // Between-group scatter: each group's squared deviation from the overall mean, weighted by its
  // size.
  TarrayDD B = newmatrix(p, p);
  for (int k = 1; k <= r.G; ++k)
    for (int a = 1; a <= p; ++a)
      for (int b = 1; b <= p; ++b)
        B[a][b] += r.sizes[k] * (r.Gmeans[k][a] - mean[a]) * (r.Gmeans[k][b] - mean[b]);
  TarrayD lam;
  TarrayDD V;
  if (!multistats::eigen(W, p, lam, V)) {
    error = QStringLiteral("MANOVA failed");
    return false;
  }
  // A singular W would give its null directions infinite weight and every test p near 0.
  if (multistats::singular(lam, p)) {
    error = QStringLiteral("Singular within-groups covariance matrix: MANOVA failed");
    return false;
  }
  TarrayDD Wh = newmatrix(p, p); // W^-1/2
  for (int a = 1; a <= p; ++a)
    for (int b = 1; b <= p; ++b)
      for (int k = 1; k <= p; ++k) Wh[a][b] += V[a][k] * V[b][k] / std::sqrt(lam[k]);
  // H = W^-1/2 B W^-1/2 has the eigenvalues of W^-1 B but is symmetric, which the Jacobi solver
  // behind multistats::eigen requires.
  TarrayDD T = newmatrix(p, p), H = newmatrix(p, p);
  for (int a = 1; a <= p; ++a)
    for (int b = 1; b <= p; ++b)
      for (int k = 1; k <= p; ++k) T[a][b] += Wh[a][k] * B[k][b];
  for (int a = 1; a <= p; ++a)
    for (int b = 1; b <= p; ++b)
      for (int k = 1; k <= p; ++k) H[a][b] += T[a][k] * Wh[k][b];
  // Rounding in the two products leaves H slightly asymmetric, so each mirrored pair is averaged.
  for (int a = 1; a <= p; ++a)
    for (int b = 1; b < a; ++b) H[a][b] = H[b][a] = (H[a][b] + H[b][a]) / 2;
  TarrayDD U;
  if (!multistats::eigen(H, p, r.eval, U)) {
    error = QStringLiteral("MANOVA failed");
    return false;
  }
  // B has rank G - 1 at most, so further eigenvalues are zero in theory and may come out slightly
  // negative.
  for (int k = 1; k <= p; ++k) r.eval[k] = std::max(r.eval[k], 0.0);
  r.Sinv = W;
  for (int a = 1; a <= p; ++a)
    for (int b = 1; b <= p; ++b) r.Sinv[a][b] /= (m - r.G);
  // A failed inversion does not fail the model: the overall tests need only eval, and tests()
  // leaves each pair untested.
  r.inverted = multistats::invert(r.Sinv, p);
  out = std::move(r);
  return true;
}

// Constraints lower the number of variables counted in the degrees of freedom, not the
// eigenvalues. They must stay below md.n, or pp reaches 0 and the divisions by df1 and pdf1 break
// down.
Tests tests(const Model& md, int constraints)
{
  Tests t;
  const int pp = md.n - constraints, q = md.G - 1, N = md.m, G = md.G;
  t.wilks = 1;
  t.pillai = 0;
  // Eigenvalues 1 and 0.25 give lambda 0.5 * 0.8 = 0.4 and a trace of 0.5 + 0.2 = 0.7.
  for (int k = 1; k <= md.n; ++k) {
    t.wilks *= 1 / (1 + md.eval[k]);
    t.pillai += md.eval[k] / (1 + md.eval[k]);
  }
  // Rao's F approximation. With pp = 2, G = 3 and N = 30: w = 26.5, tt = sqrt(12 / 3) = 2 and u =
  // 1, so df1 = 4 and df2 = 52.
  const double w = N - G - (pp - G + 2) / 2.0;
  const double den = double(pp) * pp + double(q) * q - 5;
  // With pp = 1 and q = 2, or the reverse, den is 0 and the root would be undefined; 1 is used
  // there.
  const double tt = den > 0 ? std::sqrt((double(pp) * pp * q * q - 4) / den) : 1;
  const double u = (pp * q - 2) / 2.0;
  t.df1 = pp * q;
  t.df2 = w * tt - u;
  const double l = std::pow(t.wilks, 1 / tt);
  t.F = (1 - l) / l * t.df2 / t.df1;
  if (t.df2 < 1) t.warnings << QStringLiteral("Too many variables compared with cases");
  // Equal group means give lambda = 1 and F = 0: p = 1, no failure.
  t.Fvalid = t.F >= 0 && t.df2 > 0;
  if (t.Fvalid) t.pW = incompletebeta(t.df2 / 2, t.df1 / 2, t.df2 / (t.df2 + t.df1 * t.F));
  const int s = std::min(pp, q);
  t.pdf1 = pp * q;
  t.pdf2 = s * (N - G - pp + s);
  const double vs = t.pillai / s;
  // Written as a negation so that a NaN counts as big too. At vs = 1 the F below would divide by
  // zero, so pF and pP keep their 0 and the report prints "Big".
  t.big = !(vs < 1);
  if (!t.big) {
    t.pF = (vs / t.pdf1) / ((1 - vs) / t.pdf2);
    t.pP = t.pdf2 > 0 ? incompletebeta(t.pdf2 / 2, t.pdf1 / 2, t.pdf2 / (t.pdf2 + t.pdf1 * t.pF)) : 0;
  }
  t.p = newmatrix(G, G);
  t.d2 = newmatrix(G, G);
  TarrayDD forholm = newmatrix(G, G);
  for (int i = 1; i <= G; ++i)
    for (int j = 1; j < i; ++j) {
      const int ni = md.sizes[i], nj = md.sizes[j];
      double p = -1, d2 = -1;
      const double b = ni + nj - pp - 1;
      // Groups of 3 and 4 rows with 6 variables fail this, as 7 is not above 7, and the pair keeps
      // -1.
      if (md.inverted && ni + nj > md.n + 1 && b > 0) {
        d2 = 0;
        for (int a = 1; a <= md.n; ++a)
          for (int c = 1; c <= md.n; ++c)
            d2 += (md.Gmeans[i][a] - md.Gmeans[j][a]) * md.Sinv[a][c] * (md.Gmeans[i][c] - md.Gmeans[j][c]);
        // Hotelling's T² turned into F. With ni = nj = 10, pp = 2 and d2 = 4, b is 17 and F = 6800
        // / 720, about 9.44.
        const double F = double(ni) * nj * b * d2 / (double(ni + nj) * (ni + nj - 2) * pp);
        p = incompletebeta(b / 2, pp / 2.0, b / (b + pp * F));
      }
      t.p[i][j] = t.p[j][i] = p;
      t.d2[i][j] = t.d2[j][i] = d2;
      // An untested pair never takes part in the marks.
      forholm[i][j] = forholm[j][i] = p < 0 ? std::numeric_limits<double>::infinity() : p;
    }
  t.marks = sequentialbonferroni(forholm, G);
  return t;
}

QString report(const Tests& t)
{
  QString s;
  s += "<b>Wilks\u00b4 lambda:</b><ind x=\"100\">" + g4(t.wilks) + "<ind x=\"200\"><b>Pillai trace:</b><ind x=\"300\">" +
       g4(t.pillai) + "<br>";
  s += "<b>df1:</b><ind x=\"100\">" + g4(t.df1) + "<ind x=\"200\"><b>df1:</b><ind x=\"300\">" + g4(t.pdf1) + "<br>";
  s += "<b>df2:</b><ind x=\"100\">" + g4(t.df2) + "<ind x=\"200\"><b>df2:</b><ind x=\"300\">" + g4(t.pdf2) + "<br>";
  s += "<b><i>F</i>:</b><ind x=\"100\">" + (t.Fvalid ? g4(t.F) : QStringLiteral("error")) +
       "<ind x=\"200\"><b><i>F</i>:</b><ind x=\"300\">" + (t.big ? QStringLiteral("Big") : g4(t.pF));
  s += "<br><b><i>p</i> (same):</b><ind x=\"100\">" + (t.Fvalid ? g4(t.pW) : QStringLiteral("error")) +
       "<ind x=\"200\"><b><i>p</i> (same):</b><ind x=\"300\">" + g4(t.pP) + "<br>";
  return s;
}

// Four groups make K = 6 pairs: p = 0.01 becomes 0.06 and loses its mark, while p = 0.2 is capped
// at 1.
void fillgrid(CellGrid& grid, const Model& md, const Tests& t, int mode)
{
  const int G = md.G;
  const double K = G * (G - 1) / 2.0;
  TarrayDD value = newmatrix(G, G);
  TarrayII marks = newimatrix(G, G);
  for (int i = 1; i <= G; ++i)
    for (int j = 1; j <= G; ++j) {
      if (i == j) continue;
      const double p = t.p[i][j];
      switch (mode) {
      case 0: value[i][j] = p; marks[i][j] = p >= 0 && p < 0.05; break;
      case 1: value[i][j] = p; marks[i][j] = t.marks[i][j]; break;
      case 2: value[i][j] = std::min(1.0, p * K); marks[i][j] = p >= 0 && p * K < 0.05; break;
      default: value[i][j] = t.d2[i][j]; break;
      }
    }
  fillpairwisegrid(grid, md.names, value, 5, marks);
  // Runs after the grid is filled, to replace the -1 of untested pairs. The check is on p in each
  // mode, distances included.
  for (int i = 1; i <= G; ++i)
    for (int j = 1; j <= G; ++j)
      if (i != j && t.p[i][j] < 0) grid.setCell(i, j, QStringLiteral("fail"));
}

} // namespace manova
