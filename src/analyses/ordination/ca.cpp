#include "analyses/ordination/ca.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/svd.h"
#include "workbench/cellgrid.h"
#include "numerics/hooks.h"
#include "workbench/selectionreaders.h"
#include "workbench/resulttext.h"

namespace ca {

namespace {
QString general(double v, int digits)
{
  if (!std::isfinite(v)) return QString();
  return QString::fromStdString(formatresult(v, digits));
}

bool refuse(const char* text)
{
  librarymessage(text);
  return false;
}
} // namespace

bool prepare(Tmyarray& sel)
{
  const int M = sel.numrows, N = sel.numcolumns;
  for (int j = 1; j <= N; ++j) {
    bool any = false;
    for (int i = 1; i <= M; ++i) {
      if (ismissing(sel.arr[i][j])) continue;
      any = true;
      // Negative counts have no chi-square residual: the masses would not be proportions.
      if (sel.arr[i][j] < 0) return refuse("Matrix contains negative values");
    }
    if (!any && M > 0) return refuse("A column holds no values");
  }
  fillmissingmeans(sel.arr);
  return true;
}

bool zeroaxis(const Result& r, int k)
{
  // Relative to the first axis: the residuals of a table hold rounding noise of that order.
  const double w = r.w[k];
  return w * w < 1e-30 || w <= 1e-10 * r.w[1];
}

Outcome compute(const TarrayDD& x, int M, int N, Result& out, const std::function<bool(double)>& keepgoing)
{
  TarrayDD table = x;
  return compute(std::move(table), M, N, out, keepgoing);
}

Outcome compute(TarrayDD&& x, int M, int N, Result& out, const std::function<bool(double)>& keepgoing)
{
  double T = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) T += x[i][j];
  if (T == 0) {
    refuse("Matrix is all zero");
    return Outcome::Refused;
  }
  TarrayD r = newvector(M), c = newvector(N);
  for (int i = 1; i <= M; ++i) {
    double s = 0;
    for (int j = 1; j <= N; ++j) s += x[i][j];
    r[i] = s / T;
    if (r[i] == 0) {
      refuse("Matrix contains all-zero rows");
      return Outcome::Refused;
    }
  }
  for (int j = 1; j <= N; ++j) {
    double s = 0;
    for (int i = 1; i <= M; ++i) s += x[i][j];
    c[j] = s / T;
    if (c[j] == 0) {
      refuse("Matrix contains all-zero columns");
      return Outcome::Refused;
    }
  }

  // Always decompose the tall way: the transpose when there are more columns than rows.
  const bool tall = M >= N;
  const int m = tall ? M : N, n = tall ? N : M;
  // A tall table becomes its residuals in place: each cell is read only for its own residual.
  TarrayDD S;
  if (tall) {
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j) x[i][j] = residual(x[i][j], T, r[i], c[j]);
    S = std::move(x);
  } else {
    S = newmatrix(m, n);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j) S[j][i] = residual(x[i][j], T, r[i], c[j]);
    x = TarrayDD();
  }
  TarrayD w = newvector(n);
  TarrayDD V = newmatrix(n, n);
  int err = 0;
  svd(S, m, n, w, V, err, keepgoing);
  if (keepgoing && !keepgoing(1)) return Outcome::Stopped;
  if (err != 0) return Outcome::Failed;
  // The rest asks too: on a table of thousands each part takes hundredths of a second.
  const auto atend = [&keepgoing](double) { return keepgoing(1); };
  if (!sortsingularshell(S, V, w, m, n, keepgoing ? std::function<bool(double)>(atend) : std::function<bool(double)>()))
    return Outcome::Stopped;

  Result res;
  res.M = M;
  res.N = N;
  res.it = n;
  res.w = w;
  // The coordinates of the long side take the memory of its singular vectors (S), each row read
  // only for its own coordinates; those of the short side are new. Row by row: a column at a time
  // touches a cache line per entry.
  const auto coordinates = [&](TarrayDD& into, int rows, const TarrayDD& from, const TarrayD& mass) {
    for (int i = 1; i <= rows; ++i) {
      if (keepgoing && i % 256 == 0 && !keepgoing(1)) return false;
      const double root = std::sqrt(mass[i]);
      for (int k = 1; k <= n; ++k) into[i][k] = w[k] * from[i][k] / root;
    }
    return true;
  };
  TarrayDD& longside = tall ? res.F : res.G;
  TarrayDD& shortside = tall ? res.G : res.F;
  shortside = newmatrix(tall ? N : M, n);
  if (!coordinates(shortside, tall ? N : M, V, tall ? c : r)) return Outcome::Stopped;
  V = TarrayDD();
  if (!coordinates(S, m, S, tall ? r : c)) return Outcome::Stopped;
  longside = std::move(S);
  // The last singular value of a residual table is zero: it is not counted.
  for (int k = 1; k < n; ++k) res.inertia += w[k] * w[k];
  if (res.inertia <= 1e-24) return Outcome::ZeroInertia;
  res.naxes = 0;
  while (res.naxes < n - 1 && !zeroaxis(res, res.naxes + 1)) ++res.naxes;
  out = std::move(res);
  return Outcome::Ok;
}

double rowscore(const Result& r, int i, int k, bool columnprincipal)
{
  if (!columnprincipal) return r.F[i][k];
  return zeroaxis(r, k) ? std::numeric_limits<double>::quiet_NaN() : r.F[i][k] / r.w[k];
}

double colscore(const Result& r, int j, int k, bool columnprincipal)
{
  if (columnprincipal) return r.G[j][k];
  return zeroaxis(r, k) ? std::numeric_limits<double>::quiet_NaN() : r.G[j][k] / r.w[k];
}

void fillsummary(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  grid.setSize(r.it, 4);
  grid.clear();
  grid.setCell(0, 0, QStringLiteral("Axis"));
  grid.setCell(0, 1, QStringLiteral("Eigenvalue"));
  grid.setCell(0, 2, QStringLiteral("% of total"));
  grid.setCell(0, 3, QStringLiteral("Cumulative"));
  double cum = 0;
  for (int k = 1; k < r.it; ++k) {
    const double e = r.w[k] * r.w[k], p = 100 * e / r.inertia;
    cum += p;
    grid.setCell(k, 0, QString::number(k));
    grid.setCell(k, 1, general(e, 6));
    grid.setCell(k, 2, general(p, 5));
    grid.setCell(k, 3, general(cum, 5));
  }
}

bool fillscores(CellGrid& grid, const std::shared_ptr<const Result>& r, const Tmyarray& sel, bool rows,
                bool columnprincipal, const std::function<bool(double)>& keepgoing)
{
  CellGridUpdate update(grid);
  const int n = rows ? r->M : r->N;
  const QStringList names = rows ? sel.rownames : sel.colnames;
  // Millions of cells take hundredths of a second to lay out: asked between.
  if (keepgoing) {
    if (!grid.setSize(n + 1, r->it, [&](double) { return keepgoing(0); })) return false;
  } else {
    grid.setSize(n + 1, r->it);
  }
  grid.clear();
  if (keepgoing && !keepgoing(0)) return false;
  for (int k = 1; k < r->it; ++k) grid.setCell(0, k, QStringLiteral("Axis %1").arg(k));
  grid.setTexts(1, 0, n, r->it, [r, names, rows, columnprincipal](int i, int j, char separator) {
    if (j == 0) return i < names.size() ? names[i] : QString();
    const double v = rows ? rowscore(*r, i + 1, j, columnprincipal) : colscore(*r, i + 1, j, columnprincipal);
    // A standard coordinate on an axis without inertia stays empty.
    if (!std::isfinite(v)) return QString();
    return resulttextin(v, 6, separator);
  });
  return true;
}

} // namespace ca
