// The permutation tests that run on the UI thread: the one-way ANOVA's 99,999 rearrangements of
// 1,000 values, and the Kendall permutation p of a 200 x 20 correlation table (190 pairs, 9,999
// shuffles each).
#include <benchmark/benchmark.h>

#include "analyses/anova/anova.h"
#include "analyses/association/correlation.h"
#include "benchdata.h"

namespace {

void BM_anovapermtest(benchmark::State& state)
{
  const TarrayD x = benchsample(1000);
  anova::Samples s(4, TarrayD(1, 0.0));
  for (int i = 1; i <= 1000; ++i) s[static_cast<std::size_t>(i % 4)].push_back(x[i] + (i % 4) * 0.1);
  double mean = 0;
  for (int i = 1; i <= 1000; ++i) mean += x[i] / 1000;
  for (auto _ : state) benchmark::DoNotOptimize(anova::permtest(s, mean, 99999));
}
BENCHMARK(BM_anovapermtest)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_correlationpermutation(benchmark::State& state)
{
  const int rows = 200, cols = 20;
  const TarrayD x = benchsample(rows * cols);
  TarrayDD m = newmatrix(rows, cols);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) m[i][j] = x[(i - 1) * cols + j] + 0.2 * x[(i - 1) * cols + 1];
  const auto statistic = static_cast<correlation::Statistic>(state.range(0));
  for (auto _ : state) {
    correlation::Table t;
    std::string error;
    benchmark::DoNotOptimize(correlation::compute(m, rows, cols, statistic, true, t, error));
  }
}
BENCHMARK(BM_correlationpermutation)
    ->Arg(static_cast<int>(correlation::Statistic::Kendall))
    ->Arg(static_cast<int>(correlation::Statistic::Pearson))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
