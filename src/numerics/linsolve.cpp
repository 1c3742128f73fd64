#include "numerics/linsolve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/binaryscale.h"
#include "numerics/convexhull.h"
#include "numerics/descriptive.h"
#include "numerics/eigen.h"
#include "numerics/hooks.h"

namespace {

// The power of two that takes a positive magnitude into [0.5, 1).
double unitpower(double big)
{
  int e = 0;
  std::frexp(big, &e);
  return std::ldexp(1.0, std::clamp(-e, -1074, 1023));
}

} // namespace

void Gauss(TarrayDD& a, int n, TarrayDD& b, int m, int& err)
{
  const auto refuse = [&](const char* message) {
    librarymessage(message);
    err = 1;
  };
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k)
      if (!std::isfinite(a[i][k])) return refuse("Error in Gauss - ill conditioned matrix");
  // The elimination runs on the matrix equilibrated by powers of two (exact), each row and then
  // each column brought to a largest element near 1, and the inverse and solutions are taken back
  // at the end: the rows and columns of a system may lie at any scales (a regressor of 1e-16
  // beside the constant term), and a pivot is judged against the equilibrated matrix, never
  // against its largest element in the data's units.
  TarrayD rowscale = newvector(n), colscale = newvector(n);
  for (int i = 1; i <= n; ++i) {
    double big = 0;
    for (int k = 1; k <= n; ++k) big = std::max(big, std::fabs(a[i][k]));
    if (big == 0) return refuse("Error in Gauss - ill conditioned matrix");
    rowscale[i] = unitpower(big);
  }
  for (int k = 1; k <= n; ++k) {
    double big = 0;
    for (int i = 1; i <= n; ++i) big = std::max(big, std::fabs(a[i][k] * rowscale[i]));
    if (big == 0) return refuse("Error in Gauss - ill conditioned matrix");
    colscale[k] = unitpower(big);
  }
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) a[i][k] *= rowscale[i] * colscale[k];
  for (int i = 1; i <= n; ++i)
    for (int l = 1; l <= m; ++l) b[i][l] *= rowscale[i];
  TarrayI indxc = newivector(n), indxr = newivector(n), ipiv = newivector(n);
  // With full pivoting each pivot is the largest element left. One that has fallen to the
  // rounding of the elimination of a matrix of this order (its elements now near 1) is not told
  // from zero: the matrix is singular within the precision of the numbers.
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const double negligible = 64.0 * n * eps;
  for (int i = 1; i <= n; ++i) {
    double big = 0;
    int irow = 0, icol = 0;
    for (int j = 1; j <= n; ++j) {
      if (ipiv[j] == 1) continue;
      for (int k = 1; k <= n; ++k) {
        if (ipiv[k] == 0) {
          if (std::fabs(a[j][k]) >= big) {
            big = std::fabs(a[j][k]);
            irow = j;
            icol = k;
          }
        } else if (ipiv[k] > 1) {
          return refuse("Error in Gauss - singular matrix");
        }
      }
    }
    // No pivot at all happens only with non-finite elements; refuse them like a singular matrix.
    if (icol == 0 || !std::isfinite(a[irow][icol])) return refuse("Error in Gauss - ill conditioned matrix");
    ++ipiv[icol];
    if (irow != icol) {
      for (int l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
      for (int l = 1; l <= m; ++l) std::swap(b[irow][l], b[icol][l]);
    }
    indxr[i] = irow;
    indxc[i] = icol;
    if (!(std::fabs(a[icol][icol]) > negligible)) return refuse("Error in Gauss - ill conditioned matrix");
    const double pivinv = 1.0 / a[icol][icol];
    a[icol][icol] = 1;
    for (int l = 1; l <= n; ++l) a[icol][l] *= pivinv;
    for (int l = 1; l <= m; ++l) b[icol][l] *= pivinv;
    for (int r = 1; r <= n; ++r) {
      if (r == icol) continue;
      const double t = a[r][icol];
      a[r][icol] = 0;
      for (int l = 1; l <= n; ++l) a[r][l] -= a[icol][l] * t;
      for (int l = 1; l <= m; ++l) b[r][l] -= b[icol][l] * t;
    }
  }
  for (int l = n; l >= 1; --l)
    if (indxr[l] != indxc[l])
      for (int k = 1; k <= n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
  // a holds the inverse of the equilibrated matrix R A C and b the solutions of its system with
  // R B: A^-1 = C (R A C)^-1 R, and the solutions C times those. An inverse beyond the range of
  // numbers is no result.
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= n; ++k) a[i][k] = a[i][k] * colscale[i] * rowscale[k];
    for (int l = 1; l <= m; ++l) b[i][l] *= colscale[i];
  }
  for (int i = 1; i <= n; ++i) {
    bool finite = true;
    for (int k = 1; k <= n; ++k) finite = finite && std::isfinite(a[i][k]);
    for (int l = 1; l <= m; ++l) finite = finite && std::isfinite(b[i][l]);
    if (!finite) return refuse("Error in Gauss - ill conditioned matrix");
  }
}

bool ludecompose(TarrayDD& a, int n, TarrayI& indx, double& d)
{
  d = 1;
  // A caller may hand an empty permutation vector: it is written from index 1 to n.
  if (indx.size() < static_cast<std::size_t>(n < 0 ? 0 : n) + 1) indx.assign(static_cast<std::size_t>(n < 0 ? 0 : n) + 1, 0);
  TarrayD vv = newvector(n), rowbig = newvector(n);
  for (int i = 1; i <= n; ++i) {
    double big = 0;
    for (int j = 1; j <= n; ++j) big = std::max(big, std::fabs(a[i][j]));
    if (big == 0) return false;   // the callers discard the factors
    vv[i] = 1.0 / big;
    rowbig[i] = big;
  }
  // A zero pivot (a singular matrix) is replaced by a value negligible beside the elements of its
  // own row: 1e-20, or 1e-20 of the row's largest element when that is below 1. Not of the
  // matrix's largest element, beside which a row of small elements would take it for a value.
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0;
    int imax = j;
    for (int i = j; i <= n; ++i) {
      double sum = a[i][j];
      for (int k = 1; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const double dum = vv[i] * std::fabs(sum);
      if (dum >= big) {
        big = dum;
        imax = i;
      }
    }
    if (j != imax) {
      for (int k = 1; k <= n; ++k) std::swap(a[imax][k], a[j][k]);
      d = -d;
      vv[imax] = vv[j];
      std::swap(rowbig[imax], rowbig[j]);
    }
    indx[j] = imax;
    if (a[j][j] == 0) a[j][j] = 1e-20 * std::min(1.0, rowbig[j]);
    if (j != n)
      for (int i = j + 1; i <= n; ++i) a[i][j] /= a[j][j];
  }
  return true;
}

void lubksb(const TarrayDD& a, int n, const TarrayI& indx, TarrayD& b)
{
  int ii = 0; // the first non-zero entry of b: the forward sums start there
  for (int i = 1; i <= n; ++i) {
    const int ip = indx[i];
    double sum = b[ip];
    b[ip] = b[i];
    if (ii != 0)
      for (int j = ii; j < i; ++j) sum -= a[i][j] * b[j];
    else if (sum != 0)
      ii = i;
    b[i] = sum;
  }
  for (int i = n; i >= 1; --i) {
    double sum = b[i];
    for (int j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

namespace {

// Eigenvectors of the covariance matrix of the k coordinate vectors, largest variance first, a
// negative eigenvalue turned positive with its vector negated. False when nothing can be rotated.
bool principalaxes(const TarrayD* const* c, int k, int n, TarrayDD& V)
{
  if (n < 2) return false;   // no covariance with fewer than two points
  // The axes of the deviations from the means times one power of two (the same for every
  // coordinate, so the axes are those of the points): deviations beyond about 1e154 or below
  // 1e-154 have squares beyond the range of numbers.
  TarrayD mean = newvector(k);
  double big = 0;
  for (int r = 1; r <= k; ++r) {
    mean[r] = meanof((*c[r - 1]).data() + 1, n);
    for (int i = 1; i <= n; ++i) big = std::max(big, std::fabs((*c[r - 1])[i] - mean[r]));
  }
  const double unit = binaryscale(big);
  TarrayDD C = newmatrix(k, k);
  bool spread = false;
  for (int r = 1; r <= k; ++r)
    for (int s = 1; s <= k; ++s) {
      double sum = 0;
      for (int i = 1; i <= n; ++i) sum += ((*c[r - 1])[i] - mean[r]) * unit * (((*c[s - 1])[i] - mean[s]) * unit);
      C[r][s] = sum / (n - 1);
      if (C[r][s] != 0) spread = true;
    }
  // Identical points have no axes; the tie-breaking of the sort would otherwise turn them.
  if (!spread) return false;
  TarrayD lambda = newvector(k);
  int nrot = 0;
  jacobieigen(C, k, lambda, V, nrot);
  sorteigen(lambda, V, k);
  for (int j = 1; j <= k; ++j)
    if (lambda[j] < 0) {
      lambda[j] = -lambda[j];
      for (int r = 1; r <= k; ++r) V[r][j] = -V[r][j];
    }
  return true;
}

} // namespace

void rotateprincipal2d(TarrayD& x, TarrayD& y, int n)
{
  TarrayDD V = newmatrix(2, 2);
  const TarrayD* c[] = {&x, &y};
  if (!principalaxes(c, 2, n, V)) return;
  const double theta = std::atan2(V[2][1], V[1][1]);
  const double cs = std::cos(theta), sn = std::sin(theta);
  for (int i = 1; i <= n; ++i) {
    const double xi = x[i], yi = y[i];
    x[i] = cs * xi + sn * yi;
    y[i] = -sn * xi + cs * yi;
  }
}

void rotateprincipal3d(TarrayD& x, TarrayD& y, TarrayD& z, int n)
{
  TarrayDD V = newmatrix(3, 3);
  const TarrayD* c[] = {&x, &y, &z};
  if (!principalaxes(c, 3, n, V)) return;
  TarrayD nx = newvector(n), ny = newvector(n), nz = newvector(n);
  for (int i = 1; i <= n; ++i) {
    nx[i] = V[1][1] * x[i] + V[2][1] * y[i] + V[3][1] * z[i];
    ny[i] = V[1][2] * x[i] + V[2][2] * y[i] + V[3][2] * z[i];
    nz[i] = V[1][3] * x[i] + V[2][3] * y[i] + V[3][3] * z[i];
  }
  for (int i = 1; i <= n; ++i) {
    x[i] = nx[i];
    y[i] = ny[i];
    z[i] = nz[i];
  }
}

bool insideconvex(double x0, double y0, const TarrayD& x, const TarrayD& y)
{
  const int n = std::min(highindex(x), highindex(y));
  for (int i = 1; i <= n; ++i) {
    const int j = i == n ? 1 : i + 1;
    const double c = crosssign(x[j] - x0, x[i] - x0, y[j] - y0, y[i] - y0);
    if (c > 0) return false;
  }
  return true;
}
