/*
 * Times levenbergfit on one noisy saturation curve that is built once, before the timed loop.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "numerics/levenberg.h"
#include "numerics/random.h"

// 1,000 fits of the four-parameter Hill model to 200 noisy points.
static void BM_levenberg1000Hill(benchmark::State& state)
{
  const int m = 200;
  TarrayD x = newvector(m), y = newvector(m);
  setrandomseed(-2);
  for (int i = 1; i <= m; ++i) {
    x[i] = 0.05 * i;
    // Halfway point: at i = 60, x = 3 and the curve is 1 + 9/2 = 5.5, with noise within 0.05
    // either way.
    y[i] = 1.0 + 9.0 / (1.0 + std::pow(3.0 / x[i], 2.0)) + 0.1 * (randomuniform() - 0.5);
  }
  for (auto _ : state) {
    for (int rep = 0; rep < 1000; ++rep) {
      std::vector<double> p{8.0, 2.0, 1.5, 0.5};
      levenbergresult r;
      levenbergfit(4, p, x, y, m, 9, levenbergdefaults, r, 0);
      benchmark::DoNotOptimize(p.data());
    }
  }
}
BENCHMARK(BM_levenberg1000Hill)->Unit(benchmark::kMillisecond);
