#include "numerics/eigen.h"

#include <cmath>

#include "numerics/descriptive.h"
#include "numerics/hooks.h"

void tridiagonalize(TarrayDD& a, int n, TarrayD& d, TarrayD& e)
{
  for (int i = n; i >= 2; --i) {
    const int l = i - 1;
    double h = 0, scale = 0;
    if (l > 1) {
      for (int k = 1; k <= l; ++k) scale += std::fabs(a[i][k]);
      if (scale == 0) {
        e[i] = a[i][l];
      } else {
        for (int k = 1; k <= l; ++k) {
          a[i][k] /= scale;
          h += a[i][k] * a[i][k];
        }
        double f = a[i][l];
        double g = -signtransfer(std::sqrt(h), f);
        e[i] = scale * g;
        h -= f * g;
        a[i][l] = f - g;
        f = 0;
        for (int j = 1; j <= l; ++j) {
          a[j][i] = a[i][j] / h;
          g = 0;
          for (int k = 1; k <= j; ++k) g += a[j][k] * a[i][k];
          for (int k = j + 1; k <= l; ++k) g += a[k][j] * a[i][k];
          e[j] = g / h;
          f += e[j] * a[i][j];
        }
        const double hh = f / (h + h);
        for (int j = 1; j <= l; ++j) {
          f = a[i][j];
          e[j] = g = e[j] - hh * f;
          for (int k = 1; k <= j; ++k) a[j][k] -= f * e[k] + g * a[i][k];
        }
      }
    } else {
      e[i] = a[i][l];
    }
    d[i] = h;
  }
  if (n >= 1) {
    d[1] = 0;
    e[1] = 0;
  }
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    if (d[i] != 0) {
      for (int j = 1; j <= l; ++j) {
        double g = 0;
        for (int k = 1; k <= l; ++k) g += a[i][k] * a[k][j];
        for (int k = 1; k <= l; ++k) a[k][j] -= g * a[k][i];
      }
    }
    d[i] = a[i][i];
    a[i][i] = 1;
    for (int j = 1; j <= l; ++j) a[j][i] = a[i][j] = 0;
  }
}

namespace {
double withsign(double x, double y) { return y < 0 ? -std::fabs(x) : std::fabs(x); }
} // namespace

namespace {

// Implicit QL on the tridiagonal matrix (d, e); the rotations go into z when it is given.
bool qlimplicit(TarrayD& d, TarrayD& e, int n, TarrayDD* z)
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
        double f = s * e[i];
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
        if (z)
          for (int k = 1; k <= n; ++k) {
            TarrayD& row = (*z)[static_cast<std::size_t>(k)];
            f = row[i + 1];
            row[i + 1] = s * row[i] + c * f;
            row[i] = c * row[i] - s * f;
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

} // namespace

bool tridiagonalql(TarrayD& d, TarrayD& e, int n, TarrayDD& z) { return qlimplicit(d, e, n, &z); }

bool tridiagonalvalues(TarrayD& d, TarrayD& e, int n) { return qlimplicit(d, e, n, nullptr); }

bool eigensymmetric(TarrayDD& a, int n, TarrayD& d, TarrayDD& v)
{
  d = newvector(n);
  TarrayD e = newvector(n);
  tridiagonalize(a, n, d, e);
  const bool ok = tridiagonalql(d, e, n, a);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) v[i][j] = a[i][j];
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
