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
  c.rows.push_back(0);
  for (int i = 1; i <= n; ++i) {
    bool known = true;
    for (int j = depfirst; j <= deplast && known; ++j) known = !ismissing(arr[i][j]);
    if (known) c.rows.push_back(i);
  }
  c.m = static_cast<int>(c.rows.size()) - 1;
  c.leftout = n - c.m;
  c.arr = newmatrix(c.m, cols);
  for (int r = 1; r <= c.m; ++r)
    for (int j = 1; j <= cols; ++j) {
      c.arr[r][j] = arr[c.rows[static_cast<std::size_t>(r)]][j];
      if (ismissing(c.arr[r][j])) ++c.filled;
    }
  fillmissingmeans(c.arr);
  return c;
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

bool fit(const TarrayDD& X, int n, int q, const TarrayDD& Y, int k, Fit& out)
{
  out = Fit{};
  out.n = n;
  out.q = q;
  out.k = k;
  // The first column whose values are all the same (and not zero) is the constant term.
  for (int j = 1; j <= q && out.constant == 0 && n >= 1; ++j) {
    bool same = X[1][j] != 0 && std::isfinite(X[1][j]);
    for (int r = 2; r <= n && same; ++r) same = X[r][j] == X[1][j];
    if (same) out.constant = j;
  }
  const int c0 = out.constant;
  std::vector<int> cols;   // the columns of the system: all but the constant term
  for (int j = 1; j <= q; ++j)
    if (j != c0) cols.push_back(j);
  const int p = static_cast<int>(cols.size());
  TarrayD column = newvector(n), xmean = newvector(q), ymean = newvector(k);
  out.xscale = newvector(q);
  out.yscale = newvector(k);
  TarrayDD Xs = newmatrix(n, p), Ys = newmatrix(n, k);
  for (int a = 1; a <= p; ++a) {
    const int j = cols[static_cast<std::size_t>(a - 1)];
    for (int r = 1; r <= n; ++r) column[r] = X[r][j];
    xmean[j] = c0 != 0 ? meanof(column.data() + 1, n) : 0.0;
    double big = 0;
    for (int r = 1; r <= n; ++r) big = std::max(big, std::fabs(column[r] - xmean[j]));
    out.xscale[j] = unitof(big);
    for (int r = 1; r <= n; ++r) Xs[r][a] = (column[r] - xmean[j]) * out.xscale[j];
  }
  for (int i = 1; i <= k; ++i) {
    for (int r = 1; r <= n; ++r) column[r] = Y[r][i];
    ymean[i] = c0 != 0 ? meanof(column.data() + 1, n) : 0.0;
    double big = 0;
    for (int r = 1; r <= n; ++r) big = std::max(big, std::fabs(column[r] - ymean[i]));
    out.yscale[i] = unitof(big);
    for (int r = 1; r <= n; ++r) Ys[r][i] = (column[r] - ymean[i]) * out.yscale[i];
  }
  // X'X and X'Y of the scaled columns in one pass over the rows; (X'X)^-1 X'Y gives the same
  // coefficients as ((X'X)^-1 X') Y without the p x n matrix.
  TarrayDD A = newmatrix(p, p), XY = newmatrix(p, k);
  for (int r = 1; r <= n; ++r) {
    const double* x = Xs[r].data();
    const double* y = Ys[r].data();
    for (int j = 1; j <= p; ++j) {
      const double xj = x[j];
      double* row = A[j].data();
      for (int l = j; l <= p; ++l) row[l] += xj * x[l];
      double* xy = XY[j].data();
      for (int i = 1; i <= k; ++i) xy[i] += xj * y[i];
    }
  }
  for (int j = 1; j <= p; ++j)
    for (int l = 1; l < j; ++l) A[j][l] = A[l][j];
  if (p > 0) {
    TarrayD diag = newvector(p);
    for (int j = 1; j <= p; ++j) diag[j] = A[j][j];
    TarrayDD zero = newmatrix(p, 1);
    int err = 0;
    Gauss(A, p, zero, 1, err);
    if (err) return false;
    // Scaled to a unit diagonal, the inverse's diagonal is 1/(1 - R^2) of each column on the
    // others, at least 1: beyond 1e13 (or below 1) the columns are dependent within the precision
    // of the cross products.
    for (int j = 1; j <= p; ++j) {
      const double inflation = A[j][j] * diag[j];
      if (!(inflation >= 0.5 && inflation <= 1e13)) {
        librarymessage("Error in Gauss - singular matrix");
        return false;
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
  for (int a = 1; a <= p; ++a) {
    const int j = cols[static_cast<std::size_t>(a - 1)];
    out.vfac[j] = A[a][a];
    for (int i = 1; i <= k; ++i) out.Bs[j][i] = beta[a][i];
  }
  if (c0 != 0) {
    // The constant term, in units of the scaled responses: their mean less the mean of each column
    // (in its scaled units) times its coefficient, over the constant; its variance factor that of
    // (X'X)^-1 in the design's own parametrisation, 1/n + u' (X'X)^-1 u over the constant's square.
    const double kappa = X[1][c0];
    TarrayD u = newvector(p);
    for (int a = 1; a <= p; ++a) {
      const int j = cols[static_cast<std::size_t>(a - 1)];
      u[a] = xmean[j] * out.xscale[j];
    }
    double uau = 0;
    for (int a = 1; a <= p; ++a)
      for (int b = 1; b <= p; ++b) uau += u[a] * A[a][b] * u[b];
    out.vfac[c0] = (1.0 / n + uau) / (kappa * kappa);
    out.xscale[c0] = 1;
    for (int i = 1; i <= k; ++i) {
      double s = ymean[i] * out.yscale[i];
      for (int a = 1; a <= p; ++a) s -= u[a] * beta[a][i];
      out.Bs[c0][i] = s / kappa;
    }
  }
  for (int j = 1; j <= q; ++j)
    for (int i = 1; i <= k; ++i) out.B[j][i] = inunits(out.Bs[j][i], out.xscale[j], out.yscale[i]);
  out.residual = newmatrix(n, k);
  out.explained = newmatrix(n, k);
  out.sse = newvector(k);
  out.sst = newvector(k);
  out.rounding = newvector(k);
  // An exact fit leaves residuals of the rounding of each value and of the terms of its fitted
  // value (a few units in the last place of the largest of them): of the values themselves, not of
  // their deviations from the means, so that data far from zero keep the rounding they carry.
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const double ulps = 4.0 * (q + 1);
  for (int r = 1; r <= n; ++r) {
    const double* x = Xs[r].data();
    for (int i = 1; i <= k; ++i) {
      double s = 0, level = std::fabs(Y[r][i]) * out.yscale[i];
      for (int j = 1; j <= p; ++j) {
        s += x[j] * beta[j][i];
        const int c = cols[static_cast<std::size_t>(j - 1)];
        level += std::fabs(X[r][c] * out.xscale[c] * beta[j][i]);
      }
      out.explained[r][i] = s;
      const double e = Ys[r][i] - s;
      out.residual[r][i] = e;
      out.sse[i] += e * e;
      out.sst[i] += Ys[r][i] * Ys[r][i];
      out.rounding[i] += (ulps * eps * level) * (ulps * eps * level);
    }
  }
  return true;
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

TarrayDD crossproducts(const TarrayDD& u, int n, int k)
{
  TarrayDD s;
  crossproducts(u, n, k, s, {});
  return s;
}

bool crossproducts(const TarrayDD& u, int n, int k, TarrayDD& s, const std::function<bool()>& going)
{
  s = newmatrix(k, k);
  // A row is k^2 / 2 products: with hundreds of columns, asked every few rows.
  const int every = std::max(1, 1000000 / std::max(1, k * k));
  for (int r = 1; r <= n; ++r) {
    if (going && r % every == 0 && !going()) return false;
    for (int j = 1; j <= k; ++j)
      for (int l = j; l <= k; ++l) s[j][l] += u[r][j] * u[r][l];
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
