#include <benchmark/benchmark.h>

#include "numerics/qarnlib.h"

static void BM_sortvector(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  TarrayD data = newvector(n);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 1; i <= n; ++i) data[i] = randomuniform();
    state.ResumeTiming();
    sortvector(n, data);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_sortvector)->Range(1 << 10, 1 << 20)->Complexity();

static void BM_randomuniform(benchmark::State& state)
{
  for (auto _ : state) benchmark::DoNotOptimize(randomuniform());
}
BENCHMARK(BM_randomuniform);
