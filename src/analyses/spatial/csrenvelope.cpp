#include "analyses/spatial/csrenvelope.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "analyses/spatial/pointpattern.h"
#include "analyses/spatial/stopcheck.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"

namespace csr {

bool box(const TarrayD& x, const TarrayD& y, int N, Box& b)
{
  const pointpattern::Extent e = pointpattern::extent(x, y, N);
  Box r;
  r.rangex = e.width();
  r.rangey = e.height();
  const double cx = std::midpoint(e.xmin, e.xmax), cy = std::midpoint(e.ymin, e.ymax);
  r.minx = cx - 1.001 * r.rangex / 2;
  r.maxx = cx + 1.001 * r.rangex / 2;
  r.miny = cy - 1.001 * r.rangey / 2;
  r.maxy = cy + 1.001 * r.rangey / 2;
  r.A = (r.maxx - r.minx) * (r.maxy - r.miny);
  // Both sides, not their product: the area of a pattern of small or large units lies beyond the
  // range of numbers while the pattern has one.
  if (!(r.maxx - r.minx > 0) || !(r.maxy - r.miny > 0)) return false;
  b = r;
  return true;
}

bool readpattern(const Tcolumns& columns, TarrayD& x, TarrayD& y, int& N, Box& b, QString& message, double* unit)
{
  if (!pointpattern::readpoints(columns, x, y, N, message)) return false;
  if (unit) *unit = pointpattern::tounit(x, y, N);
  if (!pointpattern::finiteextent(x, y, N, message)) return false;
  if (box(x, y, N, b)) return true;
  message = QStringLiteral("Zero area");
  return false;
}

bool observe(const TarrayD& x, const TarrayD& y, int N, int bins, const Statistic& stat, Envelope& e,
             const KeepGoing& keepgoing)
{
  e.bins = bins;
  const auto n = static_cast<std::size_t>(bins) + 1;
  e.dist.assign(n, 0.0);
  e.f.assign(n, 0.0);
  e.lo.assign(n, 0.0);
  e.hi.assign(n, 0.0);
  e.mean.assign(n, 0.0);
  StopCheck stop(keepgoing);
  e.bar = stat(x, y, N, e.f, e.dist, [&] { return stop(0); });
  return !stop.said();
}

bool simulatepatterns(const Box& b, int N, int nsim,
                      const std::function<void(int, const TarrayD&, const TarrayD&, const More&)>& eval,
                      const KeepGoing& keepgoing)
{
  // Every statistic here looks at all pairs of points. A batch holds a pattern per thread, more
  // when they are small, so that each batch is worth spreading over the pool; a stop is seen
  // before each pattern is drawn and within the evaluations of a batch.
  StopCheck stop(keepgoing);
  const double work = 10.0 * N * N + 100;
  const int threads = workerthreads();
  // Fewer simulations than threads make one batch of them all (clamp's bounds would cross).
  const int batch = static_cast<int>(std::min(std::max(std::ceil(4 * threads * parallelminimumwork / work), 1.0 * threads),
                                              static_cast<double>(std::max(nsim, 1))));
  std::vector<TarrayD> xs(static_cast<std::size_t>(batch), TarrayD(static_cast<std::size_t>(N) + 1));
  std::vector<TarrayD> ys = xs;
  const double w = b.maxx - b.minx, h = b.maxy - b.miny;
  for (int s0 = 1; s0 <= nsim; s0 += batch) {
    const int count = std::min(batch, nsim - s0 + 1);
    for (int t = 0; t < count; ++t) {
      const int s = s0 + t;
      if (!stop(static_cast<double>(s - 1) / nsim)) return false;
      LibraryDraws draws;
      TarrayD& px = xs[static_cast<std::size_t>(t)];
      TarrayD& py = ys[static_cast<std::size_t>(t)];
      for (int i = 1; i <= N; ++i) {
        px[i] = b.minx + draws.uniform() * w;
        py[i] = b.miny + draws.uniform() * h;
      }
    }
    const More more = [&stop, done = static_cast<double>(s0 - 1) / nsim] { return stop(done); };
    parallelfor(count, [&](int t) { eval(s0 + t, xs[static_cast<std::size_t>(t)], ys[static_cast<std::size_t>(t)], more); }, work);
    if (stop.said()) return false;
  }
  return true;
}

bool simulate(const Box& b, int N, const Statistic& stat, Envelope& e, const KeepGoing& keepgoing)
{
  const int bins = e.bins;
  const auto nb = static_cast<std::size_t>(bins);
  std::vector<double> means(simulations);
  std::vector<double> counts(static_cast<std::size_t>(simulations) * nb); // class-major
  if (!simulatepatterns(
          b, N, simulations,
          [&](int s, const TarrayD& xs, const TarrayD& ys, const More& more) {
            TarrayD f(nb + 1), d(nb + 1);
            means[static_cast<std::size_t>(s - 1)] = stat(xs, ys, N, f, d, more);
            for (std::size_t k = 0; k < nb; ++k) counts[k * simulations + static_cast<std::size_t>(s - 1)] = f[k + 1];
          },
          keepgoing))
    return false;
  double total = 0;
  for (double m : means) total += m;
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
  return true;
}

} // namespace csr
