#include "analyses/spatial/mst.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numerics/binaryscale.h"

namespace mst {

TarrayD edgelengths(const TarrayD& xin, const TarrayD& yin, int N, const std::function<bool()>& more)
{
  TarrayD lengths;
  if (N < 2) return lengths;
  // The squared distances are taken of the points times the power of two that brings the largest
  // coordinate near 1, and the lengths given back: squares of distances beyond about 1e154 or below
  // 1e-154 would overflow or vanish.
  double big = 0;
  for (int j = 1; j <= N; ++j) big = std::max({big, std::fabs(xin[j]), std::fabs(yin[j])});
  const double unit = big > 0 && std::isfinite(big) ? binaryscale(big) : 1.0;
  TarrayD x = newvector(N), y = newvector(N);
  for (int j = 1; j <= N; ++j) {
    x[j] = xin[j] * unit;
    y[j] = yin[j] * unit;
  }
  lengths.reserve(static_cast<std::size_t>(N) - 1);
  // best[j]: squared distance from outside point j to the tree; the outside points are kept
  // packed at the front of `out` so each step scans only them.
  std::vector<int> out;
  std::vector<double> best;
  out.reserve(static_cast<std::size_t>(N));
  for (int j = 2; j <= N; ++j) {
    out.push_back(j);
    const double dx = x[j] - x[1], dy = y[j] - y[1];
    best.push_back(dx * dx + dy * dy);
  }
  while (!out.empty()) {
    if (lengths.size() % 64 == 63 && more && !more()) break;
    std::size_t at = 0;
    for (std::size_t k = 1; k < out.size(); ++k)
      if (best[k] < best[at]) at = k;
    const int joined = out[at];
    lengths.push_back(std::sqrt(best[at]) / unit);
    out[at] = out.back();
    best[at] = best.back();
    out.pop_back();
    best.pop_back();
    const double jx = x[joined], jy = y[joined];
    for (std::size_t k = 0; k < out.size(); ++k) {
      const double dx = x[out[k]] - jx, dy = y[out[k]] - jy;
      const double d2 = dx * dx + dy * dy;
      if (d2 < best[k]) best[k] = d2;
    }
  }
  return lengths;
}

double computemst(const TarrayD& x, const TarrayD& y, int N, int bins, double rangex, double rangey, TarrayD& m,
                  TarrayD& d, const std::function<bool()>& more)
{
  const double eighth = std::sqrt(rangex * rangex + rangey * rangey) / 8;
  for (int k = 1; k <= bins; ++k) {
    d[k] = (k - 0.5) * eighth / bins;
    m[k] = 0;
  }
  double sum = 0;
  for (double L : edgelengths(x, y, N, more)) {
    sum += L;
    const double k = bins * L / eighth + 1;
    if (k < bins + 1) m[static_cast<std::size_t>(k)] += 1;
  }
  return sum / (N - 1);
}

} // namespace mst
