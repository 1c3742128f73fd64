#include <benchmark/benchmark.h>

#include "numerics/distances.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"

namespace {

// Counts with the given share of presences.
TarrayDD abundances(int n, int m, double presence)
{
  setrandomseed(-3);
  TarrayDD d = newmatrix(n, m);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= m; ++k) d[i][k] = randomuniform() < presence ? 1 + static_cast<int>(randomuniform() * 20) : 0;
  return d;
}

using Measure = void (*)(const TarrayDD&, TarrayDD&, int, int, int&, bool, const Keepgoing&);

// The matrices of 2000 rows of 100 columns; the argument is the number of workers (0: all).
void runmeasure(benchmark::State& state, Measure measure)
{
  const TarrayDD data = abundances(2000, 100, 0.6);
  setworkerthreads(static_cast<int>(state.range(0)));
  // The matrix is taken once before the clock starts: the loop measures the pairs, not the first
  // touch of 32 MB, which on a busy virtual machine can cost as much.
  TarrayDD out;
  int err = 0;
  measure(data, out, 2000, 100, err, false, {});
  for (auto _ : state) {
    err = 0;
    measure(data, out, 2000, 100, err, false, {});
    benchmark::DoNotOptimize(out.data());
  }
  setworkerthreads(0);
}

void euclidean(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool, const Keepgoing& keepgoing)
{
  dist_euclidean(data, out, n, m, err, keepgoing);
}

void BM_dist_euclidean(benchmark::State& state) { runmeasure(state, euclidean); }
BENCHMARK(BM_dist_euclidean)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_dist_braycurtis(benchmark::State& state) { runmeasure(state, dist_braycurtis); }
BENCHMARK(BM_dist_braycurtis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_dist_gower(benchmark::State& state) { runmeasure(state, dist_gower); }
BENCHMARK(BM_dist_gower)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_dist_correlation(benchmark::State& state) { runmeasure(state, dist_correlation); }
BENCHMARK(BM_dist_correlation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_dist_jaccard(benchmark::State& state) { runmeasure(state, dist_jaccard); }
BENCHMARK(BM_dist_jaccard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1000 replicates of rejection draws per pair: the cost grows with the number of presences,
// so the sparse tables of field surveys are the common case.
void BM_dist_raupcrick(benchmark::State& state)
{
  const TarrayDD data = abundances(200, 500, 0.1);
  TarrayDD out;
  for (auto _ : state) {
    int err = 0;
    dist_raupcrick(data, out, 200, 500, err, false);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_dist_raupcrick)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
