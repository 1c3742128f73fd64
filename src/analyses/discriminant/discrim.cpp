#include "analyses/discriminant/discrim.h"

#include <cmath>
#include <memory>
#include <vector>

#include "analyses/discriminant/multistats.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"
#include "workbench/resulttext.h"

namespace discrim {

namespace {

// An eigenvalue of the within-group matrix (its variables in units of their deviations) at this
// fraction of the largest is rounding: the groups have no spread in its direction.
constexpr double negligible = 1e-10;

QString gen(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }

// The group with the smallest squared Mahalanobis distance; ties go to the lower group number.
// Groups whose `usable` entry is false take no part.
int nearest(const TarrayD& xi, const TarrayDD& means, const TarrayDD& Sinv, int p, int G, const TarrayI& usable)
{
  double best = MISSING_VALUE;
  int which = MISSING_GROUP;
  TarrayD d = newvector(p);
  for (int g = 1; g <= G; ++g) {
    if (!usable[g]) continue;
    for (int j = 1; j <= p; ++j) d[j] = xi[j] - means[g][j];
    double d2 = 0;
    for (int a = 1; a <= p; ++a) {
      double s = 0;
      for (int b = 1; b <= p; ++b) s += Sinv[a][b] * d[b];
      d2 += d[a] * s;
    }
    if (d2 < best) {
      best = d2;
      which = g;
    }
  }
  return which;
}

} // namespace

QString refusal(const Tmyarray& sel)
{
  const int m = sel.numrows, n = sel.numcolumns;
  if (m < 4 || n < 2) return QStringLiteral("Must have at least 4 rows and 2 columns");
  if (n >= m) return QStringLiteral("Need more cases than variables");
  if (sel.numgroups1 < 2) return QStringLiteral("Must have at least two groups");
  int N = 0;
  for (int i = 1; i <= m; ++i)
    if (sel.group1nums[i] != MISSING_GROUP) ++N;
  // The pooled covariance divides by N - G, its leave-one-out form by N - 1 - G.
  if (N - 1 <= sel.numgroups1) return QStringLiteral("Need more rows with a group than groups plus one");
  return {};
}

Result cva(const Tmyarray& sel, QString& message, const std::function<bool(double)>& keepgoing)
{
  return cva(sel, sel.arr, message, keepgoing);
}

Result cva(const Tmyarray& sel, TarrayDD x, QString& message, const std::function<bool(double)>& keepgoing)
{
  Result r;
  const int m = sel.numrows, p = sel.numcolumns, G = sel.numgroups1;
  const TarrayI& g = sel.group1nums;
  r.m = m;
  r.p = p;
  r.G = G;
  r.r = std::min(p, G - 1);
  x.resize(static_cast<std::size_t>(m) + 1);
  fillmissingmeans(x);
  // The grand mean as meanof takes it: a running sum of values far from zero rounds away their
  // spread.
  std::vector<double> column;
  for (int i = 1; i <= m; ++i)
    if (g[i] != MISSING_GROUP) ++r.N;
  const int N = r.N;
  for (int j = 1; j <= p; ++j) {
    column.clear();
    for (int i = 1; i <= m; ++i)
      if (g[i] != MISSING_GROUP) column.push_back(x[i][j]);
    const double mean = meanof(column.data(), N);
    for (int i = 1; i <= m; ++i) x[i][j] -= mean;
  }
  // Each variable times a power of two near its size, so that the sums of squares and products
  // neither overflow nor vanish at any scale of the data; the coefficients and loadings, which
  // have units, take it back at the end. The centred data are scaled where they are.
  TarrayD cs = newvector(p);
  for (int j = 1; j <= p; ++j) {
    double big = 0;
    for (int i = 1; i <= m; ++i) big = std::max(big, std::fabs(x[i][j]));
    cs[j] = binaryscale(big);
    for (int i = 1; i <= m; ++i) x[i][j] *= cs[j];
  }

  TarrayI sizes;
  TarrayDD W, Gmeans;
  if (!multistats::groupscatter(x, m, p, g, G, sizes, Gmeans, W, [&] { return keepgoing && !keepgoing(0.0); })) {
    r.stopped = true;
    return r;
  }
  r.Gmeans = Gmeans;
  for (int k = 1; k <= G; ++k)
    for (int j = 1; j <= p; ++j) r.Gmeans[k][j] /= cs[j];
  TarrayDD S = W;
  for (auto& row : S)
    for (double& v : row) v /= (N - G);
  // W is decomposed with each variable in units of its own within-group deviation (the canonical
  // eigenvalues and scores do not depend on the variables' units), so that a direction without
  // within-group spread is judged against the others' spread, whatever the data's units: such a
  // direction gets no weight. sd[j] is 1 for a variable without spread of its own.
  TarrayD sd = newvector(p);
  for (int j = 1; j <= p; ++j) sd[j] = W[j][j] > 0 && std::isfinite(W[j][j]) ? std::sqrt(W[j][j]) : 1;
  TarrayDD Ws = newmatrix(p, p);
  for (int u = 1; u <= p; ++u)
    for (int v = 1; v <= p; ++v) Ws[u][v] = W[u][v] / sd[u] / sd[v];
  TarrayD lam;
  TarrayDD V;
  multistats::eigen(Ws, p, lam, V);
  TarrayD a = newvector(p), b = newvector(p);
  for (int k = 1; k <= p; ++k)
    if (lam[k] > negligible * lam[1]) {
      a[k] = 1 / std::sqrt(lam[k]);
      b[k] = 1 / std::sqrt(lam[k] / (N - G));
    }
  TarrayDD B = newmatrix(p, p);
  for (int k = 1; k <= G; ++k)
    for (int u = 1; u <= p; ++u)
      for (int v = 1; v <= p; ++v) B[u][v] += sizes[k] * (Gmeans[k][u] / sd[u]) * (Gmeans[k][v] / sd[v]);
  TarrayDD VB = newmatrix(p, p), A = newmatrix(p, p);
  for (int u = 1; u <= p; ++u)
    for (int v = 1; v <= p; ++v)
      for (int k = 1; k <= p; ++k) VB[u][v] += V[k][u] * B[k][v];
  for (int u = 1; u <= p; ++u)
    for (int v = 1; v <= p; ++v) {
      double s = 0;
      for (int k = 1; k <= p; ++k) s += VB[u][k] * V[k][v];
      A[u][v] = a[u] * s * a[v];
    }
  TarrayD alpha;
  TarrayDD U;
  multistats::eigen(A, p, alpha, U);
  r.eig = newvector(r.r);
  r.percent = newvector(r.r);
  double total = 0;
  for (int k = 1; k <= r.r; ++k) total += r.eig[k] = alpha[k];
  for (int k = 1; k <= r.r; ++k) r.percent[k] = total > 0 ? 100 * alpha[k] / total : 0;
  r.CV = newmatrix(p, G - 1);
  for (int j = 1; j <= p; ++j)
    for (int k = 1; k <= r.r; ++k)
      for (int h = 1; h <= p; ++h) r.CV[j][k] += V[j][h] * b[h] * U[h][k] / sd[j];
  r.CVscores = newmatrix(m, G - 1);
  for (int i = 1; i <= m; ++i)
    for (int k = 1; k <= G - 1; ++k)
      for (int j = 1; j <= p; ++j) r.CVscores[i][k] += x[i][j] * r.CV[j][k];
  r.CVvis = newmatrix(p, G - 1);
  for (int j = 1; j <= p; ++j)
    for (int k = 1; k <= G - 1; ++k)
      for (int h = 1; h <= p; ++h) r.CVvis[j][k] += S[j][h] * r.CV[h][k];
  for (int j = 1; j <= p; ++j)
    for (int k = 1; k <= G - 1; ++k) {
      r.CV[j][k] = unscaled(r.CV[j][k], 1 / cs[j]);
      r.CVvis[j][k] = unscaled(r.CVvis[j][k], cs[j]);
    }

  // Classification on the pooled covariance.
  TarrayDD Sinv = S;
  if (!multistats::invert(Sinv, p)) {
    message = QStringLiteral("Classification failed, singular within-groups covar matrix");
    r.error = 1;
    return r;
  }
  TarrayI all = newivector(G);
  for (int k = 1; k <= G; ++k) all[k] = 1;
  r.classified = newivector(m);
  for (int i = 1; i <= m; ++i) r.classified[i] = nearest(x[i], Gmeans, Sinv, p, G, all);

  // Leave-one-out: the means and W of the other rows follow from the full ones by a rank-one
  // downdate, so only the inversion is repeated. The grand mean of the others shifts every
  // centroid and the row alike, so the distances stay in the same coordinates.
  r.jackknifed = newivector(m);
  TarrayDD means = newmatrix(G, p);
  TarrayD d = newvector(p);
  for (int i = 1; i <= m; ++i) {
    if (keepgoing && !keepgoing(static_cast<double>(i - 1) / m)) {
      r.stopped = true;
      return r;
    }
    const int gi = g[i];
    r.jackknifed[i] = MISSING_GROUP;
    if (gi == MISSING_GROUP) continue;
    means = Gmeans;
    TarrayI usable = all;
    TarrayDD Si = W;
    const int ng = sizes[gi];
    if (ng == 1) {
      // Its group has no other member and so no centroid.
      usable[gi] = 0;
    } else {
      for (int j = 1; j <= p; ++j) {
        d[j] = x[i][j] - Gmeans[gi][j];
        means[gi][j] = (ng * Gmeans[gi][j] - x[i][j]) / (ng - 1);
      }
      const double f = double(ng) / (ng - 1);
      for (int u = 1; u <= p; ++u)
        for (int v = 1; v <= p; ++v) Si[u][v] -= f * d[u] * d[v];
    }
    for (auto& row : Si)
      for (double& v : row) v /= (N - 1 - G);
    if (!multistats::invert(Si, p)) {
      message = QStringLiteral("Cross-validation failed, singular within-groups covar matrix");
      r.error = 2;
      for (int k = 1; k <= m; ++k) r.jackknifed[k] = MISSING_GROUP;
      return r;
    }
    r.jackknifed[i] = nearest(x[i], means, Si, p, G, usable);
  }
  return r;
}

void fillscoretable(CellGrid& grid, const std::shared_ptr<const Result>& r, const Tmyarray& sel)
{
  CellGridUpdate update(grid);
  grid.setSize(r->m + 1, r->r + 1);
  grid.clear();
  for (int k = 1; k <= r->r; ++k) grid.setCell(0, k, QStringLiteral("Axis %1").arg(k));
  // The names and scores are read where they are held when a cell is shown: a text a cell would
  // be most of the memory of thousands of rows.
  const QStringList names = sel.rownames;
  grid.setTexts(1, 0, r->m, r->r + 1, [r, names](int i, int k, char separator) {
    if (k == 0) return names.value(i);
    return resulttextin(r->CVscores[static_cast<std::size_t>(i) + 1][static_cast<std::size_t>(k)], 5, separator);
  });
}

void fillscoretable(CellGrid& grid, const Result& r, const Tmyarray& sel)
{
  fillscoretable(grid, std::make_shared<const Result>(r), sel);
}

void filloadtable(CellGrid& grid, const Result& r, const Tmyarray& sel, bool wcov)
{
  CellGridUpdate update(grid);
  grid.setSize(r.p + 1, r.r + 1);
  grid.clear();
  for (int k = 1; k <= r.r; ++k) grid.setCell(0, k, QStringLiteral("Axis %1").arg(k));
  for (int j = 1; j <= r.p; ++j) {
    grid.setCell(j, 0, sel.colnames.value(j - 1));
    for (int k = 1; k <= r.r; ++k) grid.setCell(j, k, gen(wcov ? r.CVvis[j][k] : r.CV[j][k], 5));
  }
}

void fillclasstable(CellGrid& grid, const std::shared_ptr<const Result>& r, const Tmyarray& sel)
{
  CellGridUpdate update(grid);
  grid.setSize(r->m + 1, 4);
  grid.clear();
  if (r->error == 1) return;
  const QStringList heads = {"Point", "Given group", "Classification", "Jackknifed"};
  for (int c = 0; c < 4; ++c) grid.setCell(0, c, heads[c]);
  // Read from the results and the record's names when a cell is shown, as the scores are.
  const QStringList rownames = sel.rownames, groupnames = sel.group1names;
  const auto given = std::make_shared<const TarrayI>(sel.group1nums);
  grid.setTexts(1, 0, r->m, 4, [r, rownames, groupnames, given](int row, int c, char) {
    const auto i = static_cast<std::size_t>(row) + 1;
    auto name = [&](int k) { return k >= 1 && k <= r->G ? groupnames.value(k - 1) : QString(); };
    switch (c) {
      case 0: return rownames.value(row);
      case 1: return (*given)[i] == MISSING_GROUP ? QStringLiteral("?") : name((*given)[i]);
      case 2: return name(r->classified[i]);
      default: return r->error == 0 ? name(r->jackknifed[i]) : QString();
    }
  });
}

void fillclasstable(CellGrid& grid, const Result& r, const Tmyarray& sel)
{
  fillclasstable(grid, std::make_shared<const Result>(r), sel);
}

double fillconfustable(CellGrid& grid, const Result& r, const Tmyarray& sel, bool jackknifed)
{
  CellGridUpdate update(grid);
  const int G = r.G;
  grid.setSize(G + 2, G + 2);
  grid.clear();
  if (r.error != 0) return 0;
  TarrayII n = newimatrix(G + 1, G + 1);
  int diag = 0, total = 0;
  for (int i = 1; i <= r.m; ++i) {
    const int gi = sel.group1nums[i];
    if (gi == MISSING_GROUP) continue;
    ++total;
    const int pr = jackknifed ? r.jackknifed[i] : r.classified[i];
    if (pr < 1 || pr > G) continue;  // a lone row left out has no prediction
    ++n[gi][pr];
    ++n[gi][G + 1];
    ++n[G + 1][pr];
    if (pr == gi) ++diag;
  }
  n[G + 1][G + 1] = total;
  for (int k = 1; k <= G; ++k) {
    grid.setCell(0, k, sel.group1names.value(k - 1));
    grid.setCell(k, 0, sel.group1names.value(k - 1));
  }
  grid.setCell(0, G + 1, QStringLiteral("Total"));
  grid.setCell(G + 1, 0, QStringLiteral("Total"));
  for (int a = 1; a <= G + 1; ++a)
    for (int b = 1; b <= G + 1; ++b) grid.setCell(a, b, QString::number(n[a][b]));
  return total > 0 ? 100.0 * diag / total : 0;
}

} // namespace discrim
