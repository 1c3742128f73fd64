#include "analyses/clustering/kmeans.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <set>
#include <vector>

#include "numerics/cpudispatch.h"
#include "numerics/hotloops.h"

namespace kmeans {

int distinctnonzero(const TarrayDD& data, int n, int d, int enough)
{
  std::set<std::vector<double>> rows;
  for (int i = 1; i <= n && static_cast<int>(rows.size()) < enough; ++i) {
    std::vector<double> row(data[static_cast<std::size_t>(i)].begin() + 1,
                            data[static_cast<std::size_t>(i)].begin() + 1 + d);
    if (std::any_of(row.begin(), row.end(), [](double v) { return v != 0; })) rows.insert(std::move(row));
  }
  return static_cast<int>(rows.size());
}

namespace {

// For rows [lo, hi) of x (column-major, n rows): the squared distance to every centre that moved
// is computed anew into dist (centre by centre), the others are read from it; label[i - lo] :=
// the number from 1 of the nearest centre, the lowest number on ties (a later centre wins only
// when strictly nearer). Each distance adds its coordinates' terms in order, as the plain
// row-by-row loop does; eight rows at a time share the vector lanes.
QARN_VECTOR_CLONES
void assignrows(const double* x, std::size_t n, std::size_t d, const double* z, const char* moved, std::size_t K,
                std::size_t lo, std::size_t hi, double* dist, int* label)
{
  using v8 = double __attribute__((vector_size(64)));
  std::size_t i = lo;
  for (; i + 8 <= hi; i += 8) {
    v8 best = v8{} + 1e40, number = v8{} + 1;
    for (std::size_t u = 0; u < K; ++u) {
      v8 s;
      if (moved[u]) {
        s = v8{};
        const double* centre = z + u * d;
        for (std::size_t j = 0; j < d; ++j) {
          v8 xv;
          std::memcpy(&xv, x + j * n + i, sizeof xv);
          const v8 t = xv - centre[j];
          s += t * t;
        }
        std::memcpy(dist + u * n + i, &s, sizeof s);
      } else {
        std::memcpy(&s, dist + u * n + i, sizeof s);
      }
      const double un = static_cast<double>(u) + 1;
      const auto nearer = s < best;
      best = nearer ? s : best;
      number = nearer ? v8{} + un : number;
    }
    for (int k = 0; k < 8; ++k) label[i - lo + static_cast<std::size_t>(k)] = static_cast<int>(number[k]);
  }
  for (; i < hi; ++i) {
    double best = 1e40;
    int number = 1;
    for (std::size_t u = 0; u < K; ++u) {
      double s = 0;
      if (moved[u]) {
        for (std::size_t j = 0; j < d; ++j) {
          const double t = x[j * n + i] - z[u * d + j];
          s += t * t;
        }
        dist[u * n + i] = s;
      } else {
        s = dist[u * n + i];
      }
      if (s < best) {
        best = s;
        number = static_cast<int>(u) + 1;
      }
    }
    label[i - lo] = number;
  }
}

} // namespace

namespace {
// The clustering of the rows laid out in x, column by column.
Result clusters(std::vector<double> x, int n, int d, int nc, const std::function<int(int)>& seed,
                const std::function<bool(double)>& keepgoing);

std::vector<double> bycolumns(const TarrayDD& data, std::size_t n, std::size_t d)
{
  std::vector<double> x(n * d);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < d; ++j) x[j * n + i] = data[i + 1][j + 1];
  return x;
}
} // namespace

Result compute(const TarrayDD& data, int n, int d, int nc, const std::function<int(int)>& seed,
               const std::function<bool(double)>& keepgoing)
{
  return clusters(bycolumns(data, static_cast<std::size_t>(n), static_cast<std::size_t>(d)), n, d, nc, seed, keepgoing);
}

Result compute(TarrayDD&& data, int n, int d, int nc, const std::function<int(int)>& seed,
               const std::function<bool(double)>& keepgoing)
{
  std::vector<double> x = bycolumns(data, static_cast<std::size_t>(n), static_cast<std::size_t>(d));
  TarrayDD().swap(data);
  return clusters(std::move(x), n, d, nc, seed, keepgoing);
}

namespace {
Result clusters(std::vector<double> x, int n, int d, int nc, const std::function<int(int)>& seed,
                const std::function<bool(double)>& keepgoing)
{
  Result res;
  const auto D = static_cast<std::size_t>(d), K = static_cast<std::size_t>(nc), Nn = static_cast<std::size_t>(n);
  // Rows column by column (x), centres row by row (centre u at z[u * D]), distances centre by
  // centre.
  // The rows divided by the power of two nearest their largest magnitude: exact, and the squared
  // distances of values near 1e-200 or 1e200 neither vanish nor overflow. The centres are scaled
  // back at the end.
  double big = 0;
  for (double v : x) big = std::max(big, std::fabs(v));
  const double unit = big > 0 && std::isfinite(big) ? std::ldexp(1.0, std::ilogb(big)) : 1.0;
  for (double& v : x) v /= unit;
  std::vector<double> z(K * D, 0.0), zold;
  // A seed differs from every centre chosen so far and from the zero vector (the centres not yet
  // chosen): compared coordinate by coordinate, not by a squared distance that can underflow.
  auto newseed = [&](std::size_t r) {
    for (std::size_t u = 0; u < K; ++u) {
      bool same = true;
      for (std::size_t j = 0; j < D && same; ++j) same = x[j * Nn + r] == z[u * D + j];
      if (same) return false;
    }
    return true;
  };
  // Random candidates first; should they keep missing (few usable rows among many), the rows in
  // order from the last candidate on.
  constexpr int maxdraws = 1000;
  for (std::size_t k = 0; k < K; ++k) {
    std::size_t r = 0;
    bool found = false;
    for (int draw = 0; draw < maxdraws && !found; ++draw) {
      r = static_cast<std::size_t>(seed(n));
      found = newseed(r);
    }
    for (std::size_t step = 0; step < Nn && !found; ++step) {
      r = (r + 1) % Nn;
      found = newseed(r);
    }
    if (!found) break;
    for (std::size_t j = 0; j < D; ++j) z[k * D + j] = x[j * Nn + r];
  }
  std::vector<double> dist(K * Nn, 0.0);
  std::vector<int> c(Nn, 0);
  std::vector<char> moved(K, 1);
  std::vector<double> nr(K), sum(K * D);
  // Pieces of rows small enough that their coordinates and distances stay in cache while every
  // centre is measured against them.
  const int pieces = static_cast<int>(std::max<std::size_t>(1, (Nn + 2047) / 2048));
  std::vector<int> changedby(static_cast<std::size_t>(pieces));
  // How far the clustering has come: the share of the rows that kept their cluster in the last
  // iteration (the most iterations are far more than a clustering takes).
  double settled = 0;
  while (res.iterations < maxiterations) {
    if (keepgoing && !keepgoing(settled)) {
      res.stopped = true;
      return res;
    }
    ++res.iterations;
    zold = z;
    // Distances to the centres that moved, then every row's nearest centre (the lowest number
    // wins ties); rows are split into pieces that write only their own entries.
    std::fill(changedby.begin(), changedby.end(), 0);
    parallelfor(pieces, [&](int piece) {
      const std::size_t lo = Nn * static_cast<std::size_t>(piece) / static_cast<std::size_t>(pieces);
      const std::size_t hi = Nn * (static_cast<std::size_t>(piece) + 1) / static_cast<std::size_t>(pieces);
      std::vector<int> label(hi - lo);
      assignrows(x.data(), Nn, D, z.data(), moved.data(), K, lo, hi, dist.data(), label.data());
      int changed = 0;
      for (std::size_t i = lo; i < hi; ++i) {
        if (label[i - lo] != c[i]) ++changed;
        c[i] = label[i - lo];
      }
      changedby[static_cast<std::size_t>(piece)] = changed;
    }, static_cast<double>(Nn) / pieces * static_cast<double>(K * D));
    int changed = 0;
    for (int v : changedby) changed += v;
    settled = 1 - static_cast<double>(changed) / static_cast<double>(Nn);
    // The centres move to the means of their rows, summed in row order; an emptied cluster keeps
    // its centre. Each coordinate is one task.
    std::fill(nr.begin(), nr.end(), 0.0);
    for (std::size_t i = 0; i < Nn; ++i) nr[static_cast<std::size_t>(c[i] - 1)] += 1;
    parallelfor(d, [&](int jj) {
      const auto j = static_cast<std::size_t>(jj);
      std::vector<double> s(K, 0.0);
      const double* col = &x[j * Nn];
      for (std::size_t i = 0; i < Nn; ++i) s[static_cast<std::size_t>(c[i] - 1)] += col[i];
      for (std::size_t u = 0; u < K; ++u)
        if (nr[u] > 0) z[u * D + j] = s[u] / nr[u];
    }, 2.0 * static_cast<double>(Nn));
    for (std::size_t u = 0; u < K; ++u)
      moved[u] = !std::equal(z.begin() + static_cast<std::ptrdiff_t>(u * D), z.begin() + static_cast<std::ptrdiff_t>((u + 1) * D),
                             zold.begin() + static_cast<std::ptrdiff_t>(u * D));
    if (changed == 0) {
      res.converged = true;
      break;
    }
  }
  res.c = newivector(n);
  for (std::size_t i = 0; i < Nn; ++i) res.c[i + 1] = c[i];
  res.z = newmatrix(d, nc);
  for (std::size_t u = 0; u < K; ++u)
    for (std::size_t j = 0; j < D; ++j) res.z[j + 1][u + 1] = z[u * D + j] * unit;
  return res;
}
} // namespace

} // namespace kmeans
