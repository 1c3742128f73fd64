#include "numerics/eigenleading.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "numerics/binaryscale.h"
#include "numerics/eigen.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"

namespace {

// Householder reduction of the lower triangle (row by row, so every inner loop runs along a row).
// The reflection of step i, I - u u' / h[i] with u = a[i][1..i-1], is left in row i.
bool reduce(TarrayDD& a, int n, TarrayD& diag, TarrayD& off, TarrayD& h, const Keepgoing& keepgoing)
{
  TarrayD p = newvector(n);
  double done = 0;
  // A step of thousands of rows passes twice over most of the matrix: asked also within it.
  const auto going = [&](int j) { return !keepgoing || j % 2048 != 0 || keepgoing(done); };
  for (int i = n; i >= 2; --i) {
    if (keepgoing) {
      const double left = static_cast<double>(i) / n;
      done = 0.8 * (1 - left * left * left);
      if (!keepgoing(done)) return false;
    }
    const int l = i - 1;
    double* u = a[static_cast<std::size_t>(i)].data();
    h[i] = 0;
    double scale = 0;
    if (l > 1)
      for (int k = 1; k <= l; ++k) scale += std::fabs(u[k]);
    if (l == 1 || scale == 0) {
      off[i] = u[l];
      continue;
    }
    double hh = 0;
    for (int k = 1; k <= l; ++k) {
      u[k] /= scale;
      hh += u[k] * u[k];
    }
    const double f = u[l];
    const double g = f >= 0 ? -std::sqrt(hh) : std::sqrt(hh);
    off[i] = scale * g;
    hh -= f * g;
    u[l] = f - g;
    // p = A u / hh over the leading l x l block, from its lower triangle.
    std::fill(p.begin(), p.begin() + l + 1, 0.0);
    for (int j = 1; j <= l; ++j) {
      if (!going(j)) return false;
      const double* row = a[static_cast<std::size_t>(j)].data();
      const double uj = u[j];
      double s = 0;
      for (int k = 1; k < j; ++k) {
        s += row[k] * u[k];
        p[k] += row[k] * uj;
      }
      p[j] += s + row[j] * uj;
    }
    double fu = 0;
    for (int j = 1; j <= l; ++j) {
      p[j] /= hh;
      fu += p[j] * u[j];
    }
    const double half = fu / (hh + hh);
    for (int j = 1; j <= l; ++j) p[j] -= half * u[j];
    for (int j = 1; j <= l; ++j) {
      if (!going(j)) return false;
      double* row = a[static_cast<std::size_t>(j)].data();
      const double uj = u[j], pj = p[j];
      for (int k = 1; k <= j; ++k) row[k] -= uj * p[k] + pj * u[k];
    }
    h[i] = hh;
  }
  off[1] = 0;
  for (int i = 1; i <= n; ++i) diag[i] = a[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)];
  return true;
}

// x := (T - lambda I)^-1 b by Gaussian elimination with partial pivoting; pivots that vanish are
// replaced by `tiny`.
void shiftedsolve(const TarrayD& diag, const TarrayD& off, int n, double lambda, double tiny, TarrayD& x)
{
  TarrayD a0 = newvector(n), a1 = newvector(n), a2 = newvector(n), lo = newvector(n), mult = newvector(n);
  std::vector<char> swapped(static_cast<std::size_t>(n) + 1, 0);
  for (int r = 1; r <= n; ++r) {
    a0[r] = diag[r] - lambda;
    a1[r] = r < n ? off[r + 1] : 0;
    lo[r] = off[r];
  }
  for (int k = 1; k < n; ++k) {
    if (std::fabs(lo[k + 1]) > std::fabs(a0[k])) {
      std::swap(a0[k], lo[k + 1]);
      std::swap(a1[k], a0[k + 1]);
      std::swap(a2[k], a1[k + 1]);
      swapped[static_cast<std::size_t>(k)] = 1;
    }
    if (a0[k] == 0) a0[k] = tiny;
    mult[k] = lo[k + 1] / a0[k];
    a0[k + 1] -= mult[k] * a1[k];
    a1[k + 1] -= mult[k] * a2[k];
  }
  if (a0[n] == 0) a0[n] = tiny;
  // Only the direction of x matters: where its elements grow towards the end of the range (small
  // pivots of a matrix whose elements span many orders of magnitude), the whole vector is taken
  // down by a power of two, so that no element overflows.
  constexpr double ceiling = 0x1p500;
  const auto shrink = [&](int from, int to) {
    for (int i = from; i <= to; ++i) x[i] *= 0x1p-600;
  };
  for (int k = 1; k < n; ++k) {
    if (swapped[static_cast<std::size_t>(k)]) std::swap(x[k], x[k + 1]);
    x[k + 1] -= mult[k] * x[k];
    if (std::fabs(x[k + 1]) > ceiling) shrink(1, n);
  }
  for (int k = n; k >= 1; --k) {
    double v = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
      double s = x[k];
      if (k + 1 <= n) s -= a1[k] * x[k + 1];
      if (k + 2 <= n) s -= a2[k] * x[k + 2];
      v = s / a0[k];
      if (std::fabs(v) <= ceiling) break;
      shrink(1, n);
    }
    x[k] = v;
  }
}

// x / |x|, the length taken on x brought near unit size, so that its squares neither overflow
// nor vanish. False when x has no finite non-zero length.
bool normalise(TarrayD& x, int n)
{
  double big = 0;
  for (int i = 1; i <= n; ++i) big = std::max(big, std::fabs(x[i]));
  if (!(big > 0) || !std::isfinite(big)) return false;
  const double unit = binaryscale(big);
  double s = 0;
  for (int i = 1; i <= n; ++i) s += (x[i] * unit) * (x[i] * unit);
  s = std::sqrt(s);
  for (int i = 1; i <= n; ++i) x[i] = x[i] * unit / s;
  return true;
}

} // namespace

bool eigenleading(TarrayDD& a, int n, int k, TarrayD& d, TarrayDD& v, const Keepgoing& keepgoing)
{
  k = std::clamp(k, 0, n);
  d = newvector(n);
  v = newmatrix(n, k);
  if (n < 1) return true;
  TarrayD diag = newvector(n), off = newvector(n), h = newvector(n);
  // All of it runs on the matrix brought near unit size: the reduction and the vectors' norms
  // square its elements. The eigenvalues go back to their own scale at the end.
  // Passes over thousands of rows take a while: asked every few hundred rows.
  const auto going = [&](int i) { return !keepgoing || i % 256 != 0 || keepgoing(0); };
  double big = 0, least = 0;
  for (int i = 1; i <= n; ++i) {
    if (!going(i)) return false;
    for (int j = 1; j <= i; ++j) {
      big = std::max(big, std::fabs(a[i][j]));
      least = leastnonzero(least, a[i][j]);
    }
  }
  const double unit = binaryscale(big, least);
  if (unit != 1)
    for (int i = 1; i <= n; ++i) {
      if (!going(i)) return false;
      for (int j = 1; j <= i; ++j) a[i][j] *= unit;
    }
  // The reduction is most of the work; each vector then costs about one pass over the matrix.
  if (!reduce(a, n, diag, off, h, keepgoing)) return false;
  d = diag;
  TarrayD e = off;
  if (!tridiagonalvalues(d, e, n)) return false;
  std::sort(d.begin() + 1, d.end(), std::greater<double>());

  double norm = 0;
  for (int i = 1; i <= n; ++i) norm = std::max(norm, std::fabs(diag[i]) + std::fabs(off[i]) + (i < n ? std::fabs(off[i + 1]) : 0));
  const double tiny = norm > 0 ? 1e-15 * norm : 1e-300;
  // Vectors of the tridiagonal matrix, orthogonalised within clusters of close eigenvalues.
  std::vector<TarrayD> z;
  for (int j = 1; j <= k; ++j) {
    if (keepgoing && !keepgoing(0.8 + 0.2 * (j - 1) / k)) return false;
    TarrayD x = newvector(n);
    for (int i = 1; i <= n; ++i) x[i] = 1.0 + 0.5 * std::sin(12.9898 * i + 78.233 * j);
    bool found = normalise(x, n);
    for (int iteration = 0; iteration < 4; ++iteration) {
      shiftedsolve(diag, off, n, d[j], tiny, x);
      for (int q = 0; q < j - 1; ++q)
        if (std::fabs(d[static_cast<std::size_t>(q) + 1] - d[j]) <= 1e-3 * norm) {
          const TarrayD& y = z[static_cast<std::size_t>(q)];
          double s = 0;
          for (int i = 1; i <= n; ++i) s += x[i] * y[i];
          for (int i = 1; i <= n; ++i) x[i] -= s * y[i];
        }
      found = normalise(x, n);
    }
    // A vector lost to the range of numbers is no result.
    if (!found) {
      librarymessage("Eigenanalysis did not converge");
      return false;
    }
    z.push_back(x);
    // Back to the matrix's own basis: the reflections of steps 2..n in turn.
    for (int i = 2; i <= n; ++i) {
      if (h[i] == 0) continue;
      const double* u = a[static_cast<std::size_t>(i)].data();
      double s = 0;
      for (int q = 1; q < i; ++q) s += u[q] * x[q];
      s /= h[i];
      for (int q = 1; q < i; ++q) x[q] -= s * u[q];
    }
    for (int i = 1; i <= n; ++i) v[i][j] = x[i];
  }
  for (int i = 1; i <= n; ++i) d[i] /= unit;
  return true;
}

bool eigentop(const TarrayDD& a, int n, int k, TarrayD& d, TarrayDD& v, const std::function<bool()>& cancelled)
{
  k = std::clamp(k, 0, n);
  d = newvector(k);
  v = newmatrix(n, k);
  if (k < 1) return true;
  const auto N = static_cast<std::size_t>(n);
  const int limit = std::min(n, std::max(300, 4 * k));
  // The Lanczos vectors, one row each (0-based), and the tridiagonal matrix (alpha, beta).
  std::vector<std::vector<double>> q;
  std::vector<double> alpha, beta, w(N);
  std::vector<double> start(N);
  for (std::size_t i = 0; i < N; ++i) start[i] = 1.0 + 0.5 * std::sin(12.9898 * static_cast<double>(i + 1));
  // x / |x| with its length, taken on x brought near unit size (its squares neither vanish nor
  // overflow).
  auto unit = [](std::vector<double>& x) {
    double big = 0;
    for (double t : x) big = std::max(big, std::fabs(t));
    if (!(big > 0) || !std::isfinite(big)) return big > 0 ? big : 0.0;
    const double f = binaryscale(big);
    double s = 0;
    for (double t : x) s += (t * f) * (t * f);
    s = std::sqrt(s);
    for (double& t : x) t = t * f / s;
    return s / f;
  };
  unit(start);
  q.push_back(std::move(start));
  // Ritz values and vectors of the tridiagonal matrix of order m, in descending order.
  TarrayD theta;
  TarrayDD z;
  // The products are taken near unit size (their norms square them) and the values back at the
  // end; the matrix itself is the caller's.
  double big = 0, least = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      big = std::max(big, std::fabs(a[i][j]));
      least = leastnonzero(least, a[i][j]);
    }
  const double near1 = binaryscale(big, least);
  auto ritz = [&](int m) {
    theta = newvector(m);
    TarrayD e = newvector(m);
    z = newmatrix(m, m);
    for (int i = 1; i <= m; ++i) {
      theta[i] = alpha[static_cast<std::size_t>(i - 1)];
      e[i] = i > 1 ? beta[static_cast<std::size_t>(i - 2)] : 0;
      z[i][i] = 1;
    }
    tridiagonalql(theta, e, m, z);
    sorteigen(theta, z, m);
  };
  double scale = 0;
  int m = 0, nextcheck = 8;
  for (;;) {
    if (cancelled && cancelled()) return false;
    const std::vector<double>& qj = q.back();
    parallelranges(
        0, n,
        [&](int r0, int r1) {
          for (int r = r0; r < r1; ++r) {
            const double* row = a[static_cast<std::size_t>(r) + 1].data() + 1;
            double s = 0;
            for (std::size_t c = 0; c < N; ++c) s += row[c] * qj[c];
            w[static_cast<std::size_t>(r)] = s * near1;
          }
        },
        static_cast<double>(n));
    ++m;
    double aj = 0;
    for (std::size_t i = 0; i < N; ++i) aj += qj[i] * w[i];
    alpha.push_back(aj);
    // Against every earlier vector, twice: the plain three-term recurrence loses orthogonality.
    for (int pass = 0; pass < 2; ++pass)
      for (const auto& qi : q) {
        double s = 0;
        for (std::size_t i = 0; i < N; ++i) s += qi[i] * w[i];
        for (std::size_t i = 0; i < N; ++i) w[i] -= s * qi[i];
      }
    std::vector<double> next = w;
    const double bj = unit(next);
    scale = std::max({scale, std::fabs(aj), bj});
    const bool exhausted = m == limit || bj <= 1e-14 * scale;
    // The Ritz vectors cost m^3: looked at after every 8 steps at first, then ever more rarely.
    if (exhausted || (m >= k && m >= nextcheck)) {
      nextcheck = std::max(m + 8, m + m / 4);
      ritz(m);
      double worst = 0;
      for (int i = 1; i <= k && i <= m; ++i) worst = std::max(worst, std::fabs(bj * z[m][i]));
      if (exhausted || worst <= 1e-10 * std::max(std::fabs(theta[1]), std::fabs(theta[m]))) break;
    }
    beta.push_back(bj);
    q.push_back(std::move(next));
  }
  // Fewer steps than wanted vectors (an invariant subspace of lower order): the rest stay 0.
  for (int j = 1; j <= k && j <= m; ++j) {
    d[j] = theta[j] / near1;
    for (int i = 1; i <= n; ++i) {
      double s = 0;
      for (int l = 1; l <= m; ++l) s += q[static_cast<std::size_t>(l - 1)][static_cast<std::size_t>(i - 1)] * z[l][j];
      v[i][j] = s;
    }
  }
  return true;
}
