#include "analyses/shared/lsqcore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/eigen.h"
#include "numerics/hooks.h"
#include "numerics/linsolve.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/resulttext.h"

namespace lsq {

Completed completerows(const TarrayDD& arr, int n, int cols, int depfirst, int deplast)
{
  Completed c;
  completerows(arr, n, cols, depfirst, deplast, c, {});
  return c;
}

bool completerows(const TarrayDD& arr, int n, int cols, int depfirst, int deplast, Completed& c,
                  const std::function<bool(double)>& keepgoing)
{
  c = Completed{};
  if (keepgoing && !keepgoing(0)) return false;
  c.rows.push_back(0);
  for (int i = 1; i <= n; ++i) {
    bool known = true;
    for (int j = depfirst; j <= deplast && known; ++j) known = !ismissing(arr[i][j]);
    if (known) c.rows.push_back(i);
  }
  c.m = static_cast<int>(c.rows.size()) - 1;
  c.leftout = n - c.m;
  c.arr = newmatrix(c.m, cols);
  if (keepgoing && !keepgoing(0.2)) return false;
  for (int r = 1; r <= c.m; ++r) {
    if (keepgoing && r % 4096 == 0 && !keepgoing(0.2 + 0.7 * r / c.m)) return false;
    const TarrayD& from = arr[c.rows[static_cast<std::size_t>(r)]];
    for (int j = 1; j <= cols; ++j) {
      c.arr[r][j] = from[j];
      if (ismissing(c.arr[r][j])) ++c.filled;
    }
  }
  fillmissingmeans(c.arr);
  return !keepgoing || keepgoing(1);
}

QString missingtext(const Completed& c)
{
  if (c.leftout == 0 && c.filled == 0) return {};
  return QStringLiteral("%1 row%2 left out, %3 independent cell%4 filled")
      .arg(c.leftout)
      .arg(c.leftout == 1 ? "" : "s")
      .arg(c.filled)
      .arg(c.filled == 1 ? "" : "s");
}

namespace {

// v x / y, not a number when that lies beyond the range of numbers (infinite, or zero where v is
// not), so that it reads "not computable" rather than a wrong value.
double inunits(double v, double x, double y)
{
  const double r = v * x / y;
  if (!std::isfinite(r) || (r == 0 && v != 0)) return std::numeric_limits<double>::quiet_NaN();
  return r;
}

// The power of two for values of largest magnitude big (1 for none).
double unitof(double big) { return big > 0 && std::isfinite(big) ? binaryscale(big) : 1.0; }

} // namespace

// Rows between two questions whether to go on in the passes over the rows.
constexpr int rowsperask = 2048;

Outcome prepare(const TarrayDD& X, int n, int q, const TarrayDD& Y, int k, Design& d,
                const std::function<bool(double)>& keepgoing)
{
  d = Design{};
  d.n = n;
  d.q = q;
  d.k = k;
  // The first column whose values are all the same (and not zero) is the constant term.
  for (int j = 1; j <= q && d.constant == 0 && n >= 1; ++j) {
    bool same = X[1][j] != 0 && std::isfinite(X[1][j]);
    for (int r = 2; r <= n && same; ++r) same = X[r][j] == X[1][j];
    if (same) d.constant = j;
  }
  const int c0 = d.constant;
  if (c0 != 0) d.kappa = X[1][c0];
  for (int j = 1; j <= q; ++j)
    if (j != c0) d.cols.push_back(j);
  const int p = static_cast<int>(d.cols.size());
  // The share of the work done after `rows` rows of a pass that takes the shares from..to.
  const auto ask = [&](int r, double from, double to) {
    return !keepgoing || r % rowsperask != 0 || keepgoing(from + (to - from) * r / n);
  };
  // The rows are read once each, row after row (each row is an allocation of its own, and a
  // column's values lie a row apart), into single blocks; the means and scales are taken down
  // each column gathered from them.
  d.x = RowMatrix::uninitialised(n, p);
  d.y = RowMatrix::uninitialised(n, k);
  for (int r = 1; r <= n; ++r) {
    if (!ask(r, 0, 0.1)) return Outcome::stopped;
    const double* from = X[static_cast<std::size_t>(r)].data();
    double* to = d.x[r];
    for (int a = 1; a <= p; ++a) to[a] = from[d.cols[static_cast<std::size_t>(a - 1)]];
    const double* yfrom = Y[static_cast<std::size_t>(r)].data();
    double* yto = d.y[r];
    for (int i = 1; i <= k; ++i) yto[i] = yfrom[i];
  }
  d.xmean = newvector(q);
  d.xscale = newvector(q);
  d.ymean = newvector(k);
  d.yscale = newvector(k);
  // Each column less its mean (with a constant term) and times the power of two of its largest
  // deviation.
  const auto footing = [&](const double* values, double& mean, double& scale) {
    mean = c0 != 0 ? meanof(values + 1, n) : 0.0;
    double big = 0;
    for (int r = 1; r <= n; ++r) big = std::max(big, std::fabs(values[r] - mean));
    scale = unitof(big);
  };
  TarrayD column = newvector(n);
  for (int a = 1; a <= p + k; ++a) {
    if (keepgoing && !keepgoing(0.1 + 0.1 * a / (p + k))) return Outcome::stopped;
    const RowMatrix& from = a <= p ? d.x : d.y;
    const int c = a <= p ? a : a - p;
    for (int r = 1; r <= n; ++r) column[r] = from[r][c];
    if (a <= p) {
      const int j = d.cols[static_cast<std::size_t>(a - 1)];
      footing(column.data(), d.xmean[j], d.xscale[j]);
    } else {
      footing(column.data(), d.ymean[a - p], d.yscale[a - p]);
    }
  }
  std::vector<double> mean(static_cast<std::size_t>(p) + 1), scale(static_cast<std::size_t>(p) + 1);
  for (int a = 1; a <= p; ++a) {
    const int j = d.cols[static_cast<std::size_t>(a - 1)];
    mean[static_cast<std::size_t>(a)] = d.xmean[j];
    scale[static_cast<std::size_t>(a)] = d.xscale[j];
  }
  d.xs = RowMatrix::uninitialised(n, p);
  d.ys = RowMatrix::uninitialised(n, k);
  // X'X and X'Y of the scaled columns in one pass over the rows; (X'X)^-1 X'Y gives the same
  // coefficients as ((X'X)^-1 X') Y without the p x n matrix.
  d.xx = RowMatrix(p, p);
  d.xy = RowMatrix(p, k);
  for (int r = 1; r <= n; ++r) {
    if (!ask(r, 0.2, 1)) return Outcome::stopped;
    const double* raw = d.x[r];
    double* x = d.xs[r];
    for (int a = 1; a <= p; ++a) x[a] = (raw[a] - mean[static_cast<std::size_t>(a)]) * scale[static_cast<std::size_t>(a)];
    const double* yraw = d.y[r];
    double* y = d.ys[r];
    for (int i = 1; i <= k; ++i) y[i] = (yraw[i] - d.ymean[i]) * d.yscale[i];
    for (int j = 1; j <= p; ++j) {
      const double xj = x[j];
      double* row = d.xx[j];
      for (int l = j; l <= p; ++l) row[l] += xj * x[l];
      double* xy = d.xy[j];
      for (int i = 1; i <= k; ++i) xy[i] += xj * y[i];
    }
  }
  for (int j = 1; j <= p; ++j)
    for (int l = 1; l < j; ++l) d.xx[j][l] = d.xx[l][j];
  return keepgoing && !keepgoing(1) ? Outcome::stopped : Outcome::fitted;
}

Outcome fit(const Design& d, Fit& out, int leftout, const std::function<bool(double)>& keepgoing)
{
  out = Fit{};
  const int n = d.n, k = d.k, c0 = d.constant, all = static_cast<int>(d.cols.size());
  // Without the constant term the means would not be those of the fit.
  if (leftout < 0 || leftout > d.q || (leftout > 0 && leftout == c0)) return Outcome::singular;
  // The system's column left out (0: none), and the columns of the design fitted (renumbered).
  int gone = 0;
  for (int a = 1; a <= all; ++a)
    if (d.cols[static_cast<std::size_t>(a - 1)] == leftout) gone = a;
  const auto renumbered = [leftout](int j) { return leftout > 0 && j > leftout ? j - 1 : j; };
  const int q = leftout > 0 ? d.q - 1 : d.q, p = gone > 0 ? all - 1 : all;
  out.n = n;
  out.q = q;
  out.k = k;
  out.constant = renumbered(c0);
  // sys[b]: the system's column of the fit's column b.
  std::vector<int> sys;
  sys.push_back(0);
  for (int a = 1; a <= all; ++a)
    if (a != gone) sys.push_back(a);
  TarrayDD A = newmatrix(p, p), XY = newmatrix(p, k);
  for (int b = 1; b <= p; ++b) {
    const int a = sys[static_cast<std::size_t>(b)];
    for (int c = 1; c <= p; ++c) A[b][c] = d.xx[a][sys[static_cast<std::size_t>(c)]];
    for (int i = 1; i <= k; ++i) XY[b][i] = d.xy[a][i];
  }
  if (p > 0) {
    TarrayD diag = newvector(p);
    for (int j = 1; j <= p; ++j) diag[j] = A[j][j];
    TarrayDD zero = newmatrix(p, 1);
    int err = 0;
    Gauss(A, p, zero, 1, err);
    if (err) return Outcome::singular;
    // Scaled to a unit diagonal, the inverse's diagonal is 1/(1 - R^2) of each column on the
    // others, at least 1: beyond 1e13 (or below 1) the columns are dependent within the precision
    // of the cross products.
    for (int j = 1; j <= p; ++j) {
      const double inflation = A[j][j] * diag[j];
      if (!(inflation >= 0.5 && inflation <= 1e13)) {
        librarymessage("Error in Gauss - singular matrix");
        return Outcome::singular;
      }
    }
  }
  TarrayDD beta = newmatrix(p, k);
  for (int j = 1; j <= p; ++j)
    for (int l = 1; l <= p; ++l) {
      const double a = A[j][l];
      for (int i = 1; i <= k; ++i) beta[j][i] += a * XY[l][i];
    }
  out.Bs = newmatrix(q, k);
  out.B = newmatrix(q, k);
  out.vfac = newvector(q);
  out.xscale = newvector(q);
  out.yscale = d.yscale;
  for (int j = 1; j <= d.q; ++j)
    if (j != leftout) out.xscale[renumbered(j)] = d.xscale[j];
  for (int b = 1; b <= p; ++b) {
    const int j = renumbered(d.cols[static_cast<std::size_t>(sys[static_cast<std::size_t>(b)] - 1)]);
    out.vfac[j] = A[b][b];
    for (int i = 1; i <= k; ++i) out.Bs[j][i] = beta[b][i];
  }
  if (c0 != 0) {
    // The constant term, in units of the scaled responses: their mean less the mean of each column
    // (in its scaled units) times its coefficient, over the constant; its variance factor that of
    // (X'X)^-1 in the design's own parametrisation, 1/n + u' (X'X)^-1 u over the constant's square.
    const double kappa = d.kappa;
    TarrayD u = newvector(p);
    for (int b = 1; b <= p; ++b) {
      const int j = d.cols[static_cast<std::size_t>(sys[static_cast<std::size_t>(b)] - 1)];
      u[b] = d.xmean[j] * d.xscale[j];
    }
    double uau = 0;
    for (int a = 1; a <= p; ++a)
      for (int b = 1; b <= p; ++b) uau += u[a] * A[a][b] * u[b];
    const int j0 = renumbered(c0);
    out.vfac[j0] = (1.0 / n + uau) / (kappa * kappa);
    out.xscale[j0] = 1;
    for (int i = 1; i <= k; ++i) {
      double s = d.ymean[i] * d.yscale[i];
      for (int a = 1; a <= p; ++a) s -= u[a] * beta[a][i];
      out.Bs[j0][i] = s / kappa;
    }
  }
  for (int j = 1; j <= q; ++j)
    for (int i = 1; i <= k; ++i) out.B[j][i] = inunits(out.Bs[j][i], out.xscale[j], out.yscale[i]);
  out.residual = RowMatrix::uninitialised(n, k);
  out.explained = RowMatrix::uninitialised(n, k);
  out.sse = newvector(k);
  out.sst = newvector(k);
  out.rounding = newvector(k);
  // Response by response, the coefficients and the scales of the system's columns side by side
  // (the left-out column's coefficient 0 and never read).
  RowMatrix coef(k, all), size(k, all);
  for (int b = 1; b <= p; ++b) {
    const int a = sys[static_cast<std::size_t>(b)];
    const double xscale = d.xscale[d.cols[static_cast<std::size_t>(a - 1)]];
    for (int i = 1; i <= k; ++i) {
      coef[i][a] = beta[b][i];
      size[i][a] = xscale;
    }
  }
  // An exact fit leaves residuals of the rounding of each value and of the terms of its fitted
  // value (a few units in the last place of the largest of them): of the values themselves, not of
  // their deviations from the means, so that data far from zero keep the rounding they carry.
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const double ulps = 4.0 * (q + 1);
  // The columns before and after the one left out.
  const int before = gone > 0 ? gone - 1 : all, after = gone > 0 ? gone + 1 : all + 1;
  for (int r = 1; r <= n; ++r) {
    if (keepgoing && r % rowsperask == 0 && !keepgoing(static_cast<double>(r) / n)) return Outcome::stopped;
    const double* x = d.xs[r];
    const double* raw = d.x[r];
    const double* yraw = d.y[r];
    const double* ys = d.ys[r];
    double* explained = out.explained[r];
    double* residual = out.residual[r];
    for (int i = 1; i <= k; ++i) {
      const double* c = coef[i];
      const double* f = size[i];
      double s = 0, level = std::fabs(yraw[i]) * d.yscale[i];
      for (int j = 1; j <= before; ++j) {
        s += x[j] * c[j];
        level += std::fabs(raw[j] * f[j] * c[j]);
      }
      for (int j = after; j <= all; ++j) {
        s += x[j] * c[j];
        level += std::fabs(raw[j] * f[j] * c[j]);
      }
      explained[i] = s;
      const double e = ys[i] - s;
      residual[i] = e;
      out.sse[i] += e * e;
      out.sst[i] += ys[i] * ys[i];
      out.rounding[i] += (ulps * eps * level) * (ulps * eps * level);
    }
  }
  return Outcome::fitted;
}

bool fit(const TarrayDD& X, int n, int q, const TarrayDD& Y, int k, Fit& out)
{
  Design d;
  prepare(X, n, q, Y, k, d);
  return fit(d, out) == Outcome::fitted;
}

bool exactfit(const Fit& f, int i) { return f.sse[i] <= f.rounding[i]; }

Coefficient coefficient(const Fit& f, int m, int i, int nu)
{
  Coefficient c;
  c.b = f.B[m][i];
  const double d = f.vfac[m];
  if (d < 0 || nu < 1) return c;
  if (exactfit(f, i)) {
    c.se = 0;
    return c;
  }
  const double se = std::sqrt(d * f.sse[i] / nu);
  c.se = inunits(se, f.xscale[m], f.yscale[i]);
  if (!(se > 0)) return c;
  c.t = f.Bs[m][i] / se;
  c.p = tprob(c.t, nu);
  return c;
}

double tprob(double t, double nu) { return incompletebeta(nu / 2, 0.5, nu / (nu + t * t)); }

double fprob(double F, double df1, double df2)
{
  double p = incompletebeta(df2 / 2, df1 / 2, df2 / (df2 + df1 * F));
  if (p > 1) p = 2 - p;
  return p;
}

double simpler2(const TarrayD& y, const TarrayD& x, int n)
{
  const double r = correlationknown(y, x, n);
  return ismissing(r) ? 0.0 : r * r;
}

TarrayDD crossproducts(const RowMatrix& u, int n, int k)
{
  TarrayDD s;
  crossproducts(u, n, k, s, {});
  return s;
}

bool crossproducts(const RowMatrix& u, int n, int k, TarrayDD& s, const std::function<bool()>& going)
{
  s = newmatrix(k, k);
  // A row is k^2 / 2 products: with hundreds of columns, asked every few rows.
  const int every = std::max(1, 1000000 / std::max(1, k * k));
  for (int r = 1; r <= n; ++r) {
    if (going && r % every == 0 && !going()) return false;
    const double* row = u[r];
    for (int j = 1; j <= k; ++j) {
      const double uj = row[j];
      double* sj = s[static_cast<std::size_t>(j)].data();
      for (int l = j; l <= k; ++l) sj[l] += uj * row[l];
    }
  }
  for (int j = 1; j <= k; ++j)
    for (int l = 1; l < j; ++l) s[j][l] = s[l][j];
  return true;
}

namespace {

bool determinant(TarrayDD m, int k, double& det)
{
  TarrayI indx = newivector(k);
  double d = 1;
  if (!ludecompose(m, k, indx, d)) return false;
  det = d;
  for (int j = 1; j <= k; ++j) det *= m[j][j];
  return true;
}

// M scaled by the diagonal of T, D^-1/2 M D^-1/2, each square root taken alone so that the
// product of two diagonal elements never overflows or vanishes.
TarrayDD againstdiagonal(const TarrayDD& M, const TarrayDD& T, int k)
{
  TarrayDD s = newmatrix(k, k);
  for (int j = 1; j <= k; ++j)
    for (int l = 1; l <= k; ++l) s[j][l] = M[j][l] / std::sqrt(T[j][j]) / std::sqrt(T[l][l]);
  return s;
}

// E scaled by the diagonal of T has entries of at most 1 in size; an eigenvalue at the level of
// rounding there makes E singular whatever the units of the variables.
bool singularagainst(const TarrayDD& E, const TarrayDD& T, int k, const std::function<bool(double)>& keepgoing)
{
  for (int j = 1; j <= k; ++j)
    if (!(T[j][j] > 0)) return false;
  TarrayDD s = againstdiagonal(E, T, k);
  TarrayD d = newvector(k);
  TarrayDD v = newmatrix(k, k);
  if (!eigensymmetric(s, k, d, v, keepgoing)) return false;
  double least = d[1];
  for (int j = 2; j <= k; ++j) least = std::min(least, d[j]);
  return least <= 1e-12;
}

} // namespace

bool wilks(const TarrayDD& E, const TarrayDD& T, int k, double& lambda, bool& zero,
           const std::function<bool(double)>& keepgoing)
{
  zero = false;
  // The determinants of E and T both scaled by T's diagonal: their ratio is the same, free of the
  // variables' units, where the determinants themselves overflow or vanish for data near the ends
  // of the range.
  bool positive = true;
  for (int j = 1; j <= k; ++j) positive = positive && T[j][j] > 0 && std::isfinite(T[j][j]);
  const TarrayDD Es = positive ? againstdiagonal(E, T, k) : E, Ts = positive ? againstdiagonal(T, T, k) : T;
  double detT = 0;
  // Each step is a decomposition of hundreds of variables: asked between them.
  if (!determinant(Ts, k, detT) || detT == 0 || (keepgoing && !keepgoing(0))) return false;
  if (singularagainst(E, T, k, keepgoing)) {
    zero = true;
    lambda = 0;
    return true;
  }
  double detE = 0;
  if ((keepgoing && !keepgoing(1)) || !determinant(Es, k, detE)) return false;
  lambda = detE / detT;
  return true;
}

QString num(double x, int digits)
{
  return resulttext(x, digits);
}

QString numdf(double x, int digits)
{
  if (std::isfinite(x) && x == std::round(x) && std::abs(x) < 2e9) return QString::number(static_cast<long long>(x));
  return num(x, digits);
}

} // namespace lsq
