// The Lomb periodogram of 10,000 unevenly spaced points (8n or 4n frequencies: oversampling 8 as
// the window uses it, and 4).
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/spectral/spectral.h"
#include "benchdata.h"

namespace {

void BM_period(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const double ofac = static_cast<double>(state.range(1));
  TarrayD x = newvector(n), y = benchsample(n);
  double t = 0;
  for (int i = 1; i <= n; ++i) {
    t += 0.2 + std::fabs(std::sin(i * 1.7));
    x[static_cast<std::size_t>(i)] = t;
  }
  spectral::Periodogram p;
  for (auto _ : state) {
    spectral::period(x, y, n, ofac, 2, p);
    benchmark::DoNotOptimize(p.py.data());
  }
}
BENCHMARK(BM_period)->Args({10000, 4})->Args({10000, 8})->Unit(benchmark::kMillisecond);

} // namespace
