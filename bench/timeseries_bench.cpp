// Autocorrelation of 1,000,000 values over 1,000 lags, without and with missing cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analyses/timeseries/autocorr.h"
#include "analyses/timeseries/runs.h"
#include "benchdata.h"
#include "numerics/random.h"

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

namespace {

// The runs test with its 9,999 Monte Carlo series of 100,000 values (about the mean).
void BM_runstest(benchmark::State& state)
{
  std::vector<double> x(100000);
  double v = 0;
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = v = 0.5 * v + std::sin(0.37 * static_cast<double>(i) * static_cast<double>(i % 7));
  setrandomseed(-2);
  for (auto _ : state) {
    const runs::Result r = runs::compute(x, runs::Preprocess::Mean);
    benchmark::DoNotOptimize(r.mcp);
  }
}
BENCHMARK(BM_runstest)->Unit(benchmark::kMillisecond);

} // namespace
