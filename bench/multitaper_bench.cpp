/*
 * Times the spectrum estimate and the computation of its tapers separately. The first benchmark
 * prepares the tapers before its loop, so their cost stays out of its figure; the second measures
 * that cost alone.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "numerics/multitaper.h"
#include "numerics/random.h"

// A spectrum of 100,000 points with 7 tapers (NW = 4), padded to 2^17.
static void BM_multitaperspectrum(benchmark::State& state)
{
  const int n = 100000, K = 7, N = 1 << 17;
  const int kind = static_cast<int>(state.range(0));
  // All tapers share one flat array of 7 x 100,000 values; the cast widens the product before it
  // is multiplied.
  TarrayD lambda = newvector(K), tapers(static_cast<std::size_t>(K) * n), tapsum(K);
  dpsstapers(n, K, lambda, 4.0, tapers, tapsum);
  std::vector<double> data(n);
  for (int i = 0; i < n; ++i) data[i] = std::sin(0.01 * i) + randomuniform() - 0.5;
  // 65,538 entries, one more than the 65,537 frequencies from zero to Nyquist.
  TarrayD spec(N / 2 + 2), dof(N / 2 + 2), F(N / 2 + 2);
  for (auto _ : state) {
    multitaperspectrum(data.data(), n, kind, K, 0, 1.0, spec, dof, F, lambda, tapers, tapsum, N);
    benchmark::DoNotOptimize(spec.data());
  }
}
BENCHMARK(BM_multitaperspectrum)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_dpsstapers(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0)), K = 7;
  TarrayD lambda = newvector(K), tapers(static_cast<std::size_t>(K) * n), tapsum(K);
  for (auto _ : state) {
    dpsstapers(n, K, lambda, 4.0, tapers, tapsum);
    benchmark::DoNotOptimize(tapers.data());
  }
}
BENCHMARK(BM_dpsstapers)->Arg(100000)->Unit(benchmark::kMillisecond);
