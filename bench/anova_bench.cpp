// The permutation tests that run on the UI thread: the one-way ANOVA's 99,999 rearrangements of
// 1,000 values, and the Kendall permutation p of a 200 x 20 correlation table (190 pairs, 9,999
// shuffles each); the two-way ANOVA of 100,000 rows in 10 x 10 cells with its post-hoc grid
// (peer: bench/peers/twoway_anova.R); the pairwise signed-rank tests of 10 treatments by 19
// subjects, every pair with 19 non-zero differences (45 exact p values of 2^19 patterns).
#include <benchmark/benchmark.h>

#include "analyses/anova/anova.h"
#include "analyses/anova/onewayRepmeas.h"
#include "analyses/anova/twowayANOVA.h"
#include "analyses/association/correlation.h"
#include "benchdata.h"
#include "workbench/cellgrid.h"

namespace {

void BM_wilcoxonpairs(benchmark::State& state)
{
  const int n = 19, k = 10;
  const TarrayD x = benchsample(n * k);
  TarrayDD m = newmatrix(n, k);
  for (int s = 1; s <= n; ++s)
    for (int t = 1; t <= k; ++t) m[s][t] = x[(s - 1) * k + t] + 0.1 * t;
  for (auto _ : state) benchmark::DoNotOptimize(repmeas::wilcoxonpairs(m, n, k));
}
BENCHMARK(BM_wilcoxonpairs)->Unit(benchmark::kMillisecond);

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

// Arg: the post-hoc view filled after the table (0 factor A, 4 the 900 pairs of cells).
void BM_twowayanova(benchmark::State& state)
{
  const int n = 100000;
  const TarrayD x = benchsample(n);
  TarrayI a = newivector(n), b = newivector(n);
  for (int i = 1; i <= n; ++i) {
    a[i] = i % 10 + 1;
    b[i] = (i / 10) % 10 + 1;
  }
  QStringList names;
  for (int i = 1; i <= 10; ++i) names << QString::number(i);
  CellGrid grid;
  for (auto _ : state) {
    twoway::Result r;
    std::string error;
    benchmark::DoNotOptimize(twoway::compute(x, a, b, twoway::Model::Fixed, r, error));
    twoway::fillposthoc(grid, r, names, names, static_cast<int>(state.range(0)));
  }
}
BENCHMARK(BM_twowayanova)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
