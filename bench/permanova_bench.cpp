/*
 * Times permutation tests on generated selections, which are built before the timed loop. The two
 * PERMANOVA loops also time the preparation of their data from the selection, while the Mantel
 * loop starts from matrices already measured and standardised, so its time is the test alone. Each
 * benchmark is fixed at one iteration, so a reported time is a single run of 9,999 permutations.
 */
#include <benchmark/benchmark.h>

#include "analyses/clustering/mantel.h"
#include "analyses/clustering/permanova.h"
#include "benchselection.h"

namespace {

// One-way PERMANOVA with 9,999 permutations: the overall test alone (as vegan::adonis2 does it,
// bench/peers/permanova_peer.R) and with every pairwise test.
void BM_permanova_oneway(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const bool pairs = state.range(1) != 0;
  const Tmyarray sel = normalselection(n, 4);
  for (auto _ : state) {
    permtest::MeasureContext mc;
    permanova::OneWayData d;
    permanova::prepareoneway(sel, mc, d);
    // Cleared after the preparation, whose cost is therefore the same in both variants; they
    // differ just in the work that oneway does for the pairs.
    if (!pairs) d.pairs.clear();
    permtest::Runner runner(nullptr, 0);
    permanova::OneWayResult r;
    permanova::oneway(d, 9999, runner, r);
    benchmark::DoNotOptimize(r.p);
  }
}
BENCHMARK(BM_permanova_oneway)
    ->Args({200, 0})
    ->Args({200, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Two-way PERMANOVA, 4 x 5 levels with 50 replicates (1,000 rows), 9,999 permutations.
void BM_permanova_twoway(benchmark::State& state)
{
  Tmyarray sel = normalselection(1000, 4, 250);
  // The second factor changes every four rows and repeats after twenty: rows 1 to 4 get level 1,
  // rows 17 to 20 level 5, row 21 level 1 again. As 1,000 is a multiple of 20, every level has 200
  // rows.
  for (int i = 1; i <= 1000; ++i) sel.group2nums[i] = (i - 1) / 4 % 5 + 1;
  sel.numgroups2 = 5;
  for (auto _ : state) {
    permtest::MeasureContext mc;
    permanova::TwoWayData d;
    permanova::preparetwoway(sel, mc, d);
    permtest::Runner runner(nullptr, 0);
    permanova::TwoWayResult r;
    permanova::twoway(d, 9999, runner, r);
    benchmark::DoNotOptimize(r.A.p);
  }
}
BENCHMARK(BM_permanova_twoway)->Unit(benchmark::kMillisecond)->Iterations(1);

// Mantel test of n objects with 9,999 permutations; with a third matrix the partial test.
void BM_mantel(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const bool partial = state.range(1) != 0;
  const Tmyarray sel = normalselection(3 * n, 3);
  mantel::Standardised s;
  s.M = n;
  s.partial = partial;
  TarrayDD* out[] = {&s.z1, &s.z2, &s.z3};
  for (int k = 0; k < (partial ? 3 : 2); ++k) {
    TarrayDD data = newmatrix(n, 10);
    // Matrix k takes its own block of n rows, so no two matrices share data: with n = 200 they use
    // rows 1 to 200, 201 to 400 and, for the partial test, 401 to 600.
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= 10; ++j) data[i][j] = sel.arr[k * n + i][j];
    int err = 0;
    MixedMeasures mixed;
    computeMeasure(MeasureList::B, MeasureFamily::Distance, 0, data, *out[k], n, 10, {}, err, nullptr, mixed);
    mantel::standardize(*out[k], n);
  }
  for (auto _ : state) {
    permtest::Runner runner(nullptr, 0);
    mantel::Result r;
    mantel::test(s, 9999, runner, r);
    benchmark::DoNotOptimize(r.p);
  }
}
BENCHMARK(BM_mantel)->Args({200, 0})->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
