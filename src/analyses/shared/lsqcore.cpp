#include "analyses/shared/lsqcore.h"

#include <algorithm>
#include <cmath>

#include "numerics/descriptive.h"
#include "numerics/eigen.h"
#include "numerics/hooks.h"
#include "numerics/linsolve.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/resulttext.h"

namespace lsq {

bool fit(const TarrayDD& X, int n, int q, const TarrayDD& Y, int k, Fit& out)
{
  out = Fit{};
  out.n = n;
  out.q = q;
  out.k = k;
  // X'X and X'Y in one pass over the rows; (X'X)^-1 X'Y gives the same coefficients as
  // ((X'X)^-1 X') Y without the q x n matrix.
  TarrayDD A = newmatrix(q, q), XY = newmatrix(q, k);
  for (int r = 1; r <= n; ++r) {
    const double* x = X[r].data();
    const double* y = Y[r].data();
    for (int j = 1; j <= q; ++j) {
      const double xj = x[j];
      double* row = A[j].data();
      for (int l = j; l <= q; ++l) row[l] += xj * x[l];
      double* xy = XY[j].data();
      for (int i = 1; i <= k; ++i) xy[i] += xj * y[i];
    }
  }
  for (int j = 1; j <= q; ++j)
    for (int l = 1; l < j; ++l) A[j][l] = A[l][j];
  TarrayD diag = newvector(q);
  for (int j = 1; j <= q; ++j) diag[j] = A[j][j];
  TarrayDD zero = newmatrix(q, 1);
  int err = 0;
  Gauss(A, q, zero, 1, err);
  if (err) return false;
  // Gauss's pivot test is absolute, so a column that repeats another (a constant beside the
  // constant term) passes it on rounding. Scaled to a unit diagonal, the inverse's diagonal is
  // 1/(1 - R^2) of each column on the others, at least 1: beyond 1e13 (or below 1) the columns are dependent within the
  // precision of the cross products.
  for (int j = 1; j <= q; ++j) {
    const double inflation = A[j][j] * diag[j];
    if (!(inflation >= 0.5 && inflation <= 1e13)) {
      librarymessage("Error in Gauss - singular matrix");
      return false;
    }
  }
  out.B = newmatrix(q, k);
  for (int j = 1; j <= q; ++j)
    for (int l = 1; l <= q; ++l) {
      const double a = A[j][l];
      for (int i = 1; i <= k; ++i) out.B[j][i] += a * XY[l][i];
    }
  out.A = std::move(A);
  out.fitted = newmatrix(n, k);
  out.sse = newvector(k);
  out.ssy = newvector(k);
  for (int r = 1; r <= n; ++r) {
    const double* x = X[r].data();
    for (int i = 1; i <= k; ++i) {
      double s = 0;
      for (int j = 1; j <= q; ++j) s += x[j] * out.B[j][i];
      out.fitted[r][i] = s;
      const double e = Y[r][i] - s;
      out.sse[i] += e * e;
      out.ssy[i] += Y[r][i] * Y[r][i];
    }
  }
  return true;
}

bool exactfit(const Fit& f, int i) { return f.sse[i] <= 1e-20 * f.ssy[i]; }

Coefficient coefficient(const Fit& f, int m, int i, int nu)
{
  Coefficient c;
  c.b = f.B[m][i];
  const double d = f.A[m][m];
  if (d < 0 || nu < 1) return c;
  if (exactfit(f, i)) {
    c.se = 0;
    return c;
  }
  c.se = std::sqrt(d * f.sse[i] / nu);
  if (!(c.se > 0)) return c;
  c.t = c.b / c.se;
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
  const double sx = stdevknown(x);
  if (sx == 0) return 0;
  const double sy = stdevknown(y);
  double r = sy == 0 ? 0 : covarianceknown(y, x, n) / (sy * sx);
  r = std::clamp(r, -1.0, 1.0);
  return r * r;
}

TarrayDD crossproducts(const TarrayDD& u, int n, int k)
{
  TarrayDD s = newmatrix(k, k);
  for (int r = 1; r <= n; ++r)
    for (int j = 1; j <= k; ++j)
      for (int l = j; l <= k; ++l) s[j][l] += u[r][j] * u[r][l];
  for (int j = 1; j <= k; ++j)
    for (int l = 1; l < j; ++l) s[j][l] = s[l][j];
  return s;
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

// E scaled by the diagonal of T has entries of at most 1 in size; an eigenvalue at the level of
// rounding there makes E singular whatever the units of the variables.
bool singularagainst(const TarrayDD& E, const TarrayDD& T, int k)
{
  TarrayDD s = newmatrix(k, k);
  for (int j = 1; j <= k; ++j) {
    if (!(T[j][j] > 0)) return false;
    for (int l = 1; l <= k; ++l) s[j][l] = E[j][l] / std::sqrt(T[j][j] * T[l][l]);
  }
  TarrayD d = newvector(k);
  TarrayDD v = newmatrix(k, k);
  if (!eigensymmetric(s, k, d, v)) return false;
  double least = d[1];
  for (int j = 2; j <= k; ++j) least = std::min(least, d[j]);
  return least <= 1e-12;
}

} // namespace

bool wilks(const TarrayDD& E, const TarrayDD& T, int k, double& lambda, bool& zero)
{
  zero = false;
  double detT = 0;
  if (!determinant(T, k, detT) || detT == 0) return false;
  if (singularagainst(E, T, k)) {
    zero = true;
    lambda = 0;
    return true;
  }
  double detE = 0;
  if (!determinant(E, k, detE)) return false;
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
