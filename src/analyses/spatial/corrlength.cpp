#include "analyses/spatial/corrlength.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numerics/binaryscale.h"

namespace corrlength {

double computecorr(const TarrayD& x, const TarrayD& y, int N, int bins, double rangex, double rangey, TarrayD& f,
                   TarrayD& d, const std::function<bool()>& more)
{
  const double half = std::hypot(rangex, rangey) / 2;
  const double width = half / bins;
  // The differences times a power of two near the coordinates' spans: their squares neither
  // overflow nor vanish at any scale; the sum takes it back.
  const double unit = binaryscale(std::max(std::fabs(rangex), std::fabs(rangey)));
  for (int k = 1; k <= bins; ++k) {
    d[k] = (k - 0.5) * width;
    f[k] = 0;
  }
  std::vector<std::int64_t> counts(static_cast<std::size_t>(bins) + 2, 0);
  // One row of distances at a time: the square roots vectorise, the sum and the counting follow,
  // without a branch: distances of a / 2 and more land in the spare class bins + 1.
  std::vector<double> row(static_cast<std::size_t>(N) + 1);
  const double scale = bins / (half * unit);
  const double top = bins + 1;
  double sum = 0;
  for (int i = 1; i < N; ++i) {
    if (i % 64 == 0 && more && !more()) break;
    const double xi = x[i], yi = y[i];
    const int m = N - i;
    const double* px = x.data() + i + 1;
    const double* py = y.data() + i + 1;
    double* t = row.data();
    double rowsum = 0;
    for (int j = 0; j < m; ++j) {
      const double dx = (xi - px[j]) * unit, dy = (yi - py[j]) * unit;
      t[j] = std::sqrt(dx * dx + dy * dy);
    }
    for (int j = 0; j < m; ++j) {
      rowsum += t[j];
      // top first: a distance that is not a number (coordinates near the end of the range of
      // numbers) lands in the spare bin instead of an index cast from NaN.
      ++counts[static_cast<std::size_t>(std::min(top, scale * t[j] + 1))];
    }
    sum += rowsum;
  }
  for (int k = 1; k <= bins; ++k) f[k] = static_cast<double>(counts[static_cast<std::size_t>(k)]);
  return sum / unit / static_cast<double>(npairs(N));
}

} // namespace corrlength
