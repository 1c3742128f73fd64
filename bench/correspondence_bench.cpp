// Correspondence analysis of 2,000 x 500 and detrended correspondence analysis of 1,000 samples
// x 500 taxa, on sparse counts along a gradient (peer timings: bench/peers/correspondence.R).
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/ordination/ca.h"
#include "analyses/ordination/dca.h"
#include "numerics/random.h"

namespace {

// Taxa with unimodal responses along one gradient: counts where a taxon is near its optimum.
TarrayDD gradient(int M, int N)
{
  setrandomseed(-3);
  TarrayDD x = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      const double d = (static_cast<double>(i) / M - static_cast<double>(j) / N) * 8;
      const double mu = 20 * std::exp(-d * d);
      x[i][j] = mu > 0.5 ? std::floor(mu * randomuniform() + 0.5) : 0;
    }
  for (int i = 1; i <= M; ++i) x[i][1 + i % N] += 1; // no empty sample
  return x;
}

void BM_ca(benchmark::State& state)
{
  const int M = static_cast<int>(state.range(0)), N = static_cast<int>(state.range(1));
  const TarrayDD x = gradient(M, N);
  for (auto _ : state) {
    ca::Result r;
    benchmark::DoNotOptimize(ca::compute(x, M, N, r));
  }
}
BENCHMARK(BM_ca)->Args({2000, 500})->Unit(benchmark::kMillisecond);

void BM_dca(benchmark::State& state)
{
  const int M = static_cast<int>(state.range(0)), N = static_cast<int>(state.range(1));
  const TarrayDD x = gradient(M, N);
  for (auto _ : state) {
    const decorana::Result r = decorana::compute(x, M, N, true, 26);
    benchmark::DoNotOptimize(r.eig[1]);
  }
}
BENCHMARK(BM_dca)->Args({1000, 500})->Unit(benchmark::kMillisecond);

} // namespace
