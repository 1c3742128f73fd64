// Principal components: the whole computation on 10,000 rows x 200 columns, the bootstrap of
// 1,000 replicates of 500 x 50, and the score table of the large case; canonical correspondence
// with its permutation test.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/shared/permutationtest.h"
#include "analyses/ordination/cca.h"
#include "analyses/shared/pca.h"
#include "numerics/random.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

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

// Canonical correspondence: 200 sites x 100 species against 5 variables, the analysis and its
// permutation test of 999 refits. The table is a formula, so that bench/peers/cca_peer.R times
// vegan's anova.cca on the very same numbers.
Tmyarray ccadata()
{
  const int N = 200, M = 5, P = 100;
  Tmyarray a;
  a.numrows = N;
  a.numcolumns = M + P;
  a.arr = newmatrix(N, M + P);
  for (int i = 1; i <= N; ++i) {
    for (int e = 1; e <= M; ++e) a.arr[i][e] = ((i * (e + 3) * 37 + e * 101) % 97) / 10.0;
    const double g = a.arr[i][1] + 0.5 * a.arr[i][2];
    for (int j = 1; j <= P; ++j) {
      const double d = g - j * 14.0 / P;
      a.arr[i][M + j] = std::floor(20 * std::exp(-d * d / 4)) + ((i + 3 * j) % 4 == 0 ? 1 : 0);
    }
    a.rownames << QString::number(i);
  }
  for (int c = 1; c <= M + P; ++c) a.colnames << QString::number(c);
  return a;
}

void BM_cca(benchmark::State& state)
{
  const Tmyarray a = ccadata();
  cca::Data d;
  cca::prepare(a, 5, d);
  for (auto _ : state) {
    cca::Result r;
    cca::compute(d, r);
    benchmark::DoNotOptimize(r.lambda.data());
  }
}
BENCHMARK(BM_cca)->Unit(benchmark::kMillisecond);

void BM_ccapermutation(benchmark::State& state)
{
  const Tmyarray a = ccadata();
  cca::Data d;
  cca::prepare(a, 5, d);
  cca::Result r;
  cca::compute(d, r);
  seedPlatformRandom(1);
  for (auto _ : state) {
    permtest::Runner runner(nullptr, 999, RandomStream::Platform);
    cca::TestResult t;
    cca::permutation(r, 999, runner, t);
    benchmark::DoNotOptimize(t.tracep);
  }
}
BENCHMARK(BM_ccapermutation)->Unit(benchmark::kMillisecond);

} // namespace
