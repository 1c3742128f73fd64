#include "numerics/eigen.h"

#include <algorithm>
#include <cmath>

#include "numerics/descriptive.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/rowmatrix.h"

namespace {

double withsign(double x, double y) { return y < 0 ? -std::fabs(x) : std::fabs(x); }

// The Householder reduction on the full symmetric matrix A (both triangles kept equal while the
// leading block shrinks), then the accumulation of the transformations into A. Every sum runs
// over the same terms in the same order as the classic lower-triangle loops, taken here row by
// row: the products a(j,k) u(k) of the column part read the mirrored upper triangle, and the
// mirrored update adds its two products in the other order, which rounds alike.
// `keepgoing` (the share of the reduction done) is asked at every row; false when it stopped it.
QARN_VECTOR_CLONES
bool tridiagonalizeblock(RowMatrix& A, int n, TarrayD& d, TarrayD& e, const Keepgoing& keepgoing = {})
{
  TarrayD p = newvector(n);
  for (int i = n; i >= 2; --i) {
    if (keepgoing) {
      const double left = static_cast<double>(i) / n;
      if (!keepgoing(0.6 * (1 - left * left * left))) return false;
    }
    const int l = i - 1;
    double* ai = A[i];
    double h = 0, scale = 0;
    if (l > 1) {
      for (int k = 1; k <= l; ++k) scale += std::fabs(ai[k]);
      if (scale == 0) {
        e[i] = ai[l];
      } else {
        for (int k = 1; k <= l; ++k) {
          ai[k] /= scale;
          h += ai[k] * ai[k];
        }
        double f = ai[l];
        const double g = -signtransfer(std::sqrt(h), f);
        e[i] = scale * g;
        h -= f * g;
        ai[l] = f - g;
        // p = A u over the leading block, each p(j) summed over k in order.
        std::fill(p.begin() + 1, p.begin() + l + 1, 0.0);
        for (int k = 1; k <= l; ++k) {
          const double uk = ai[k];
          const double* ak = A[k];
          for (int j = 1; j <= l; ++j) p[j] += ak[j] * uk;
        }
        f = 0;
        for (int j = 1; j <= l; ++j) {
          A[j][i] = ai[j] / h;
          e[j] = p[j] / h;
          f += e[j] * ai[j];
        }
        const double hh = f / (h + h);
        for (int j = 1; j <= l; ++j) e[j] -= hh * ai[j];
        for (int j = 1; j <= l; ++j) {
          const double fj = ai[j], gj = e[j];
          double* aj = A[j];
          for (int k = 1; k <= l; ++k) aj[k] -= fj * e[k] + gj * ai[k];
        }
      }
    } else {
      e[i] = ai[l];
    }
    d[i] = h;
  }
  if (n >= 1) {
    d[1] = 0;
    e[1] = 0;
  }
  for (int i = 1; i <= n; ++i) {
    if (keepgoing) {
      const double done = static_cast<double>(i) / n;
      if (!keepgoing(0.6 + 0.4 * done * done * done)) return false;
    }
    const int l = i - 1;
    double* ai = A[i];
    if (d[i] != 0) {
      std::fill(p.begin() + 1, p.begin() + l + 1, 0.0);
      for (int k = 1; k <= l; ++k) {
        const double aik = ai[k];
        const double* ak = A[k];
        for (int j = 1; j <= l; ++j) p[j] += aik * ak[j];
      }
      for (int k = 1; k <= l; ++k) {
        double* ak = A[k];
        const double t = ak[i];
        for (int j = 1; j <= l; ++j) ak[j] -= p[j] * t;
      }
    }
    d[i] = ai[i];
    ai[i] = 1;
    for (int j = 1; j <= l; ++j) A[j][i] = ai[j] = 0;
  }
  return true;
}

// Implicit-shift QL on the tridiagonal (d, e) with the vectors held as the rows of zt (zt[j][k]
// is component k of vector j), so that each rotation runs along two contiguous rows; without zt
// only the values are found.
// `keepgoing` (the share of the eigenvalues found) is asked for each; false also when it stopped.
QARN_VECTOR_CLONES
bool tridiagonalqlrows(TarrayD& d, TarrayD& e, int n, RowMatrix* zt, const Keepgoing& keepgoing = {})
{
  if (n < 1) return true;
  // A non-finite entry never becomes negligible; say so at once instead of iterating to the cap.
  for (int i = 1; i <= n; ++i)
    if (!std::isfinite(d[i]) || !std::isfinite(e[i])) {
      librarymessage("Eigenanalysis did not converge");
      return false;
    }
  for (int i = 2; i <= n; ++i) e[i - 1] = e[i];
  e[n] = 0;
  for (int l = 1; l <= n; ++l) {
    if (keepgoing && !keepgoing(static_cast<double>(l - 1) / n)) return false;
    int iter = 0;
    int m;
    do {
      for (m = l; m <= n - 1; ++m) {
        const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        if (std::fabs(e[m]) + dd == dd) break;
      }
      if (m == l) break;
      if (iter++ == 100000) {
        librarymessage("Eigenanalysis did not converge");
        return false;
      }
      double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
      double r = std::sqrt(g * g + 1.0);
      g = d[m] - d[l] + e[l] / (g + withsign(r, g));
      double s = 1, c = 1, p = 0;
      bool abandoned = false;
      for (int i = m - 1; i >= l; --i) {
        const double f = s * e[i];
        const double b = c * e[i];
        r = std::sqrt(f * f + g * g);
        e[i + 1] = r;
        if (r < 1e-20) {
          d[i + 1] -= p;
          e[m] = 0;
          abandoned = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2.0 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        if (zt) {
          double* zi = (*zt)[i];
          double* zi1 = (*zt)[i + 1];
          for (int k = 1; k <= n; ++k) {
            const double z1 = zi1[k];
            zi1[k] = s * zi[k] + c * z1;
            zi[k] = c * zi[k] - s * z1;
          }
        }
      }
      if (abandoned) continue;
      d[l] -= p;
      e[l] = g;
      e[m] = 0;
    } while (true);
  }
  return true;
}

// The symmetric matrix of a's lower triangle as a full block.
RowMatrix symmetricblock(const TarrayDD& a, int n)
{
  RowMatrix A(n, n);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= i; ++k) A[i][k] = A[k][i] = a[i][k];
  return A;
}

RowMatrix transposed(const RowMatrix& z, int n)
{
  RowMatrix t(n, n);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) t[k][i] = z[i][k];
  return t;
}

} // namespace

void tridiagonalize(TarrayDD& a, int n, TarrayD& d, TarrayD& e)
{
  RowMatrix A = symmetricblock(a, n);
  tridiagonalizeblock(A, n, d, e);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a[i][j] = A[i][j];
}

bool tridiagonalql(TarrayD& d, TarrayD& e, int n, TarrayDD& z)
{
  RowMatrix zt(n, n);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) zt[k][i] = z[i][k];
  const bool ok = tridiagonalqlrows(d, e, n, &zt);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) z[i][k] = zt[k][i];
  return ok;
}

bool tridiagonalvalues(TarrayD& d, TarrayD& e, int n) { return tridiagonalqlrows(d, e, n, nullptr); }

bool eigensymmetric(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, const Keepgoing& keepgoing)
{
  d = newvector(n);
  TarrayD e = newvector(n);
  RowMatrix A = symmetricblock(a, n);
  // The reduction about half of the work, the iteration with the vectors the other half.
  bool stopped = false;
  auto share = [&](double from) -> Keepgoing {
    if (!keepgoing) return {};
    return [&keepgoing, &stopped, from](double f) { return !(stopped = !keepgoing(from + 0.5 * f)); };
  };
  if (!tridiagonalizeblock(A, n, d, e, share(0))) return false;
  RowMatrix zt = transposed(A, n);
  const bool ok = tridiagonalqlrows(d, e, n, &zt, share(0.5));
  if (stopped) return false;
  // a ends as the vectors, as the in-place reduction would leave it.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) v[i][j] = a[i][j] = zt[j][i];
  return ok;
}

bool jacobieigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, int& nrot, bool processmessages)
{
  // Matrices with all elements equal (order 1, zero, two perfectly correlated variables) are
  // decomposed like any other: callers rely on getting d and v written.
  if (n < 1) {
    librarymessage("Degenerate input matrix for eigenanalysis - aborting");
    return false;
  }
  for (int p = 1; p <= n; ++p) {
    for (int q = 1; q <= n; ++q) v[p][q] = 0;
    v[p][p] = 1;
    d[p] = a[p][p];
  }
  nrot = 0;
  auto rotate = [](double& x, double& y, double s, double tau) {
    const double g = x, h = y;
    x = g - s * (h + g * tau);
    y = h + s * (g - h * tau);
  };
  for (int sweep = 1; sweep <= 50; ++sweep) {
    if (processmessages) pumpevents();
    double sm = 0;
    for (int p = 1; p <= n - 1; ++p)
      for (int q = p + 1; q <= n; ++q) sm += std::fabs(a[p][q]);
    if (sm == 0) return true;
    const double tresh = sweep < 4 ? 0.2 * sm / (static_cast<double>(n) * n) : 0.0;
    for (int p = 1; p <= n - 1; ++p) {
      for (int q = p + 1; q <= n; ++q) {
        const double g = 100.0 * std::fabs(a[p][q]);
        if (sweep > 4 && g <= 6e-8 * std::fabs(d[p]) && g <= 6e-8 * std::fabs(d[q])) {
          a[p][q] = 0;
        } else if (std::fabs(a[p][q]) > tresh) {
          double h = d[q] - d[p];
          double t;
          if (g <= 6e-8 * std::fabs(h)) {
            t = a[p][q] / h;
          } else {
            const double theta = h / (2.0 * a[p][q]);
            t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
            if (theta < 0) t = -t;
          }
          const double c = 1.0 / std::sqrt(t * t + 1.0);
          const double s = t * c;
          const double tau = s / (1.0 + c);
          h = t * a[p][q];
          d[p] -= h;
          d[q] += h;
          a[p][q] = 0;
          for (int j = 1; j < p; ++j) rotate(a[j][p], a[j][q], s, tau);
          for (int j = p + 1; j < q; ++j) rotate(a[p][j], a[j][q], s, tau);
          for (int j = q + 1; j <= n; ++j) rotate(a[p][j], a[q][j], s, tau);
          for (int j = 1; j <= n; ++j) rotate(v[j][p], v[j][q], s, tau);
          ++nrot;
        }
      }
    }
  }
  librarymessage("Jacobi did not converge");
  return false;
}

void sorteigen(TarrayD& d, TarrayDD& v, int n)
{
  for (int i = 1; i <= n - 1; ++i) {
    int k = i;
    double p = d[i];
    for (int j = i + 1; j <= n; ++j)
      if (d[j] >= p) {
        k = j;
        p = d[j];
      }
    if (k != i) {
      d[k] = d[i];
      d[i] = p;
      for (int r = 1; r <= n; ++r) std::swap(v[r][i], v[r][k]);
    }
  }
}
