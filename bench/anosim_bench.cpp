#include <benchmark/benchmark.h>

#include "analyses/clustering/anosim.h"
#include "benchselection.h"

namespace {

// One-way ANOSIM with 9,999 permutations, the overall and every pairwise test (compare with
// vegan::anosim, bench/peers/anosim_peer.R, which does the overall test only).
void BM_anosim_oneway(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const Tmyarray sel = normalselection(n, 4);
  for (auto _ : state) {
    anosim::MeasureContext mc;
    anosim::OneWayData d;
    anosim::prepareoneway(sel, mc, d);
    permtest::Runner runner(nullptr, 0);
    anosim::OneWayResult r;
    anosim::oneway(d, 9999, runner, r);
    benchmark::DoNotOptimize(r.p);
  }
}
BENCHMARK(BM_anosim_oneway)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Two-way ANOSIM without replication, 20 x 20 levels, 9,999 permutations: the level matrices are
// ranked once and relabelled.
void BM_anosim_norep(benchmark::State& state)
{
  const Tmyarray sel = normalselection(400, 20, 20);
  std::vector<std::vector<int>> cells;
  anosim::norepdesign(sel, cells);
  for (auto _ : state) {
    anosim::MeasureContext mc;
    anosim::NoRepFactor f;
    anosim::preparenorep(sel, cells, true, mc, f);
    permtest::Runner runner(nullptr, 0);
    anosim::noreptest(f, 9999, runner);
    benchmark::DoNotOptimize(f.p);
  }
}
BENCHMARK(BM_anosim_norep)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
