// Principal components: the whole computation on 10,000 rows x 200 columns, the bootstrap of
// 1,000 replicates of 500 x 50, and the score table of the large case.
#include <benchmark/benchmark.h>

#include "analyses/ordination/pca.h"
#include "numerics/random.h"
#include "workbench/cellgrid.h"
#include "workbench/readers.h"

namespace {

// Correlated columns: a few latent factors plus noise.
Tmyarray data(int M, int N)
{
  setrandomseed(-2);
  Tmyarray a;
  a.numrows = M;
  a.numcolumns = N;
  a.arr = newmatrix(M, N);
  a.group1nums = newivector(M);
  a.numgroups1 = 1;
  TarrayD f = newvector(3);
  for (int i = 1; i <= M; ++i) {
    a.group1nums[i] = 1;
    for (int k = 1; k <= 3; ++k) f[k] = randomnormal();
    for (int j = 1; j <= N; ++j) a.arr[i][j] = f[1 + j % 3] * (1 + j % 7) + randomnormal();
  }
  return a;
}

void BM_pca(benchmark::State& state)
{
  const Tmyarray a = data(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  pca::Options o;
  o.matrix = static_cast<int>(state.range(2));
  for (auto _ : state) {
    pca::Result r;
    bool reset = false;
    pca::compute(a, o, r, reset);
    benchmark::DoNotOptimize(r.d.data());
  }
}
BENCHMARK(BM_pca)->Args({10000, 200, 0})->Args({10000, 200, 1})->Args({100, 2000, 0})->Unit(benchmark::kMillisecond);

void BM_pcabootstrap(benchmark::State& state)
{
  const Tmyarray a = data(500, 50);
  pca::Options o;
  o.bootn = 1000;
  seedPlatformRandom(1);
  for (auto _ : state) {
    pca::Result r;
    bool reset = false;
    pca::compute(a, o, r, reset);
    benchmark::DoNotOptimize(r.booteiglo.data());
  }
}
BENCHMARK(BM_pcabootstrap)->Unit(benchmark::kMillisecond);

void BM_pcascoretable(benchmark::State& state)
{
  const Tmyarray a = data(10000, 200);
  pca::Result r;
  bool reset = false;
  pca::compute(a, pca::Options{}, r, reset);
  CellGrid g;
  for (auto _ : state) pca::fillscoretable(g, r, a, false);
}
BENCHMARK(BM_pcascoretable)->Unit(benchmark::kMillisecond);

} // namespace
