// The summary statistics bootstrap (9999 replicates, one sort and ten statistics each) and the
// normality table with its Monte Carlo replicates: the UI thread waits for both.
#include <benchmark/benchmark.h>

#include "analyses/univariate/normality.h"
#include "analyses/univariate/unisummary.h"
#include "benchdata.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace {

void BM_bootstrap(benchmark::State& state)
{
  TarrayD x = benchsample(static_cast<int>(state.range(0)));
  sortvector(highindex(x), x);
  const auto type = static_cast<unisummary::BootType>(state.range(1));
  for (auto _ : state) {
    const auto lim = unisummary::bootstrap(x, 9999, type);
    benchmark::DoNotOptimize(lim.lower.data());
  }
}
BENCHMARK(BM_bootstrap)->Args({100, 0})->Args({100, 2})->Args({1000, 2})->Unit(benchmark::kMillisecond);

// One sample column of n values from benchsample.
void onecolumn(Tcolumns& cols, int n)
{
  auto* c = new Tcolumn;
  c->name = QStringLiteral("x");
  c->vec = benchsample(n);
  c->n = c->nall = highindex(c->vec);
  cols.columnlist.push_back(c);
  cols.numcolumns = 1;
}

void BM_normalitytable(benchmark::State& state)
{
  Tcolumns cols;
  onecolumn(cols, static_cast<int>(state.range(0)));
  CellGrid grid;
  for (auto _ : state) normality::fillnormalitygrid(grid, cols, 9999);
}
BENCHMARK(BM_normalitytable)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The summary statistics window's computation on one column of a million values (no bootstrap):
// copy of the known values, sort, fifteen statistics and their texts.
void BM_summarystatistics(benchmark::State& state)
{
  Tcolumns cols;
  onecolumn(cols, static_cast<int>(state.range(0)));
  CellGrid grid;
  for (auto _ : state) unisummary::fillsummarygrid(grid, cols, unisummary::Options{});
}
BENCHMARK(BM_summarystatistics)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The statistics alone on the sorted sample.
void BM_summarystats(benchmark::State& state)
{
  TarrayD x = benchsample(static_cast<int>(state.range(0)));
  sortvector(highindex(x), x);
  for (auto _ : state) {
    const auto v = unisummary::summarystats(x);
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_summarystats)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
