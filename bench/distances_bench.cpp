#include <benchmark/benchmark.h>

#include "numerics/distances.h"
#include "numerics/random.h"

namespace {

TarrayDD abundances(int n, int m)
{
  setrandomseed(-3);
  TarrayDD d = newmatrix(n, m);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= m; ++k) d[i][k] = randomuniform() < 0.4 ? 0 : static_cast<int>(randomuniform() * 20);
  return d;
}

void BM_dist_euclidean(benchmark::State& state)
{
  const TarrayDD data = abundances(2000, 100);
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
  const TarrayDD data = abundances(2000, 100);
  TarrayDD out;
  for (auto _ : state) {
    int err = 0;
    dist_braycurtis(data, out, 2000, 100, err, false);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_dist_braycurtis)->Unit(benchmark::kMillisecond);

void BM_dist_raupcrick(benchmark::State& state)
{
  const TarrayDD data = abundances(200, 500);
  TarrayDD out;
  for (auto _ : state) {
    int err = 0;
    dist_raupcrick(data, out, 200, 500, err, false);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_dist_raupcrick)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
