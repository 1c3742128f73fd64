#include <benchmark/benchmark.h>

#include "numerics/distances.h"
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

void BM_dist_euclidean(benchmark::State& state)
{
  const TarrayDD data = abundances(2000, 100, 0.6);
  TarrayDD out;
  for (auto _ : state) {
    int err = 0;
    dist_euclidean(data, out, 2000, 100, err);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_dist_euclidean)->Unit(benchmark::kMillisecond);

void BM_dist_braycurtis(benchmark::State& state)
{
  const TarrayDD data = abundances(2000, 100, 0.6);
  TarrayDD out;
  for (auto _ : state) {
    int err = 0;
    dist_braycurtis(data, out, 2000, 100, err, false);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_dist_braycurtis)->Unit(benchmark::kMillisecond);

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
