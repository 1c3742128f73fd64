#include "analyses/spatial/corrlength.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace corrlength {

double computecorr(const TarrayD& x, const TarrayD& y, int N, int bins, double rangex, double rangey, TarrayD& f,
                   TarrayD& d)
{
  const double half = std::sqrt(rangex * rangex + rangey * rangey) / 2;
  const double width = half / bins;
  for (int k = 1; k <= bins; ++k) {
    d[k] = (k - 0.5) * width;
    f[k] = 0;
  }
  std::vector<std::int64_t> counts(static_cast<std::size_t>(bins) + 1, 0);
  double sum = 0;
  for (int i = 1; i < N; ++i) {
    const double xi = x[i], yi = y[i];
    double rowsum = 0;
    for (int j = i + 1; j <= N; ++j) {
      const double dx = xi - x[j], dy = yi - y[j];
      const double t = std::sqrt(dx * dx + dy * dy);
      rowsum += t;
      const double k = bins * t / half + 1;
      if (k < bins + 1) ++counts[static_cast<std::size_t>(k)];
    }
    sum += rowsum;
  }
  for (int k = 1; k <= bins; ++k) f[k] = static_cast<double>(counts[static_cast<std::size_t>(k)]);
  return sum / static_cast<double>(npairs(N));
}

} // namespace corrlength
