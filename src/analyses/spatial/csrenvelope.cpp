#include "analyses/spatial/csrenvelope.h"

#include <algorithm>
#include <cmath>

#include "numerics/random.h"

namespace csr {

bool box(const TarrayD& x, const TarrayD& y, int N, Box& b)
{
  double x0 = x[1], x1 = x[1], y0 = y[1], y1 = y[1];
  for (int i = 2; i <= N; ++i) {
    x0 = std::min(x0, x[i]);
    x1 = std::max(x1, x[i]);
    y0 = std::min(y0, y[i]);
    y1 = std::max(y1, y[i]);
  }
  Box r;
  r.rangex = x1 - x0;
  r.rangey = y1 - y0;
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  r.minx = cx - 1.001 * r.rangex / 2;
  r.maxx = cx + 1.001 * r.rangex / 2;
  r.miny = cy - 1.001 * r.rangey / 2;
  r.maxy = cy + 1.001 * r.rangey / 2;
  r.A = (r.maxx - r.minx) * (r.maxy - r.miny);
  if (!(r.A > 0)) return false;
  b = r;
  return true;
}

void observe(const TarrayD& x, const TarrayD& y, int N, int bins, const Statistic& stat, Envelope& e)
{
  e.bins = bins;
  const auto n = static_cast<std::size_t>(bins) + 1;
  e.dist.assign(n, 0.0);
  e.f.assign(n, 0.0);
  e.lo.assign(n, 0.0);
  e.hi.assign(n, 0.0);
  e.mean.assign(n, 0.0);
  e.bar = stat(x, y, N, e.f, e.dist);
}

void simulate(const Box& b, int N, const Statistic& stat, Envelope& e, const std::function<void(int)>& progress)
{
  const int bins = e.bins;
  const auto nb = static_cast<std::size_t>(bins);
  TarrayD xs(static_cast<std::size_t>(N) + 1), ys(static_cast<std::size_t>(N) + 1);
  TarrayD f(nb + 1), d(nb + 1);
  std::vector<double> means(simulations);
  std::vector<double> counts(static_cast<std::size_t>(simulations) * nb); // class-major
  const double w = b.maxx - b.minx, h = b.maxy - b.miny;
  double total = 0;
  for (int s = 1; s <= simulations; ++s) {
    if (s % 10 == 0 && progress) progress(s * 100 / simulations);
    {
      LibraryDraws draws;
      for (int i = 1; i <= N; ++i) {
        xs[i] = b.minx + draws.uniform() * w;
        ys[i] = b.miny + draws.uniform() * h;
      }
    }
    const double m = stat(xs, ys, N, f, d);
    means[static_cast<std::size_t>(s - 1)] = m;
    total += m;
    for (std::size_t k = 0; k < nb; ++k) counts[k * simulations + static_cast<std::size_t>(s - 1)] = f[k + 1];
  }
  e.csrbar = total / simulations;
  for (std::size_t k = 0; k < nb; ++k) {
    auto first = counts.begin() + static_cast<std::ptrdiff_t>(k * simulations);
    auto last = first + simulations;
    std::sort(first, last);
    e.lo[k + 1] = first[24];
    e.hi[k + 1] = first[973];
    double sum = 0;
    for (auto it = first; it != last; ++it) sum += *it;
    e.mean[k + 1] = sum / simulations;
  }
  // Two-sided about the simulated mean; ties count as at least as extreme.
  const double observed = std::fabs(e.bar - e.csrbar);
  int pnum = 0;
  for (double m : means)
    if (std::fabs(m - e.csrbar) >= observed) ++pnum;
  e.p = (pnum + 1) / 1000.0;
}

} // namespace csr
