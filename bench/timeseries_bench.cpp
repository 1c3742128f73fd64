// Autocorrelation of 1,000,000 values over 1,000 lags, without and with missing cells.
#include <benchmark/benchmark.h>

#include "analyses/timeseries/autocorr.h"
#include "benchdata.h"

namespace {

void BM_autocorr(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  TarrayD y = benchsample(n);
  if (state.range(1) != 0)
    for (int i = 7; i <= n; i += 97) y[static_cast<std::size_t>(i)] = MISSING_VALUE;
  TarrayD r;
  for (auto _ : state) {
    autocorrelation::autocorr(y, n, r, 1000);
    benchmark::DoNotOptimize(r.data());
  }
}
BENCHMARK(BM_autocorr)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

} // namespace
