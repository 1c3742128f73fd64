// The change-point sampler: 100,000 iterations on 1,000 positions of 10 variables (three change
// points), as the window runs it on its task; and the spiral fit of 30 points on a growing
// logarithmic spiral. Peer timings: bench/peers/changepoint_peer.R.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/curvefit/changepoint.h"
#include "analyses/curvefit/logspiral.h"
#include "numerics/random.h"

namespace {

void BM_changepoint(benchmark::State& state)
{
  const int M = static_cast<int>(state.range(0)), N = 10, nsims = static_cast<int>(state.range(1));
  setrandomseed(-2);
  seedPlatformRandom(1);
  TarrayDD a = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      const int segment = (i > M / 4) + (i > M / 2) + (i > 3 * M / 4);
      a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = ((segment * j) % 3) + 0.5 * randomnormal();
    }
  double avchp = 0;
  for (auto _ : state) {
    const changepoint::Result r = changepoint::computechangepoint(a, M, N, 10, nsims);
    avchp = r.avchp;
    benchmark::DoNotOptimize(r.histogram.data());
  }
  state.counters["avchp"] = avchp;
}
BENCHMARK(BM_changepoint)->Args({1000, 100000})->Unit(benchmark::kSecond)->Iterations(1);

void BM_logspiral(benchmark::State& state)
{
  const int n = 30;
  TarrayD x = newvector(n), y = newvector(n);
  for (int i = 1; i <= n; ++i) {
    const double th = (i - 1) * 4 * M_PI / (n - 1), r = std::exp(0.15 * th);
    x[static_cast<std::size_t>(i)] = 3 + r * std::cos(th);
    y[static_cast<std::size_t>(i)] = -2 + r * std::sin(th);
  }
  for (auto _ : state) {
    const logspiral::Fit f = logspiral::compute(x, y, n, logspiral::Logarithmic);
    benchmark::DoNotOptimize(f.xfit);
  }
}
BENCHMARK(BM_logspiral)->Unit(benchmark::kMillisecond);

} // namespace
