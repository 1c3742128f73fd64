// The LOESS bootstrap of 999 replicates on 5,000 points, and the leave-one-out choice of the
// spline's smoothing factor (401 candidates) on 50 points.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/curvefit/deboor.h"
#include "analyses/curvefit/loess.h"
#include "benchdata.h"

namespace {

void BM_loessbootstrap(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  loess::Pairs p;
  p.N = p.nomiss = n;
  p.x = newvector(n);
  p.y = newvector(n);
  for (int i = 1; i <= n; ++i) {
    p.x[static_cast<std::size_t>(i)] = i * 0.01;
    p.y[static_cast<std::size_t>(i)] = std::sin(i * 0.01) + randomnormal();
  }
  for (auto _ : state) {
    loess::Smooth s = loess::smooth(p, 0.2);
    loess::bootstrap(p, 0.2, s);
    benchmark::DoNotOptimize(s.bootlo.data());
  }
}
BENCHMARK(BM_loessbootstrap)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_splinecrossvalidate(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  TarrayD x = newvector(n), y = newvector(n), dy = newvector(n);
  for (int i = 1; i <= n; ++i) {
    x[static_cast<std::size_t>(i)] = i;
    y[static_cast<std::size_t>(i)] = std::cos(i * 0.2) + 0.2 * randomnormal();
    dy[static_cast<std::size_t>(i)] = 0.2;
  }
  Deboor d;
  for (auto _ : state) benchmark::DoNotOptimize(d.crossvalidate(x, y, dy, n, false));
}
BENCHMARK(BM_splinecrossvalidate)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
