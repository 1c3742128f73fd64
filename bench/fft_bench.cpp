/*
 * Times the complex transform run in one direction and then the other on the same buffer, and the
 * real transform on a fresh copy of its input, both on random data of 2^20 points.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "numerics/fft.h"
#include "numerics/random.h"

static void BM_fftcomplex(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::vector<double> data(2 * static_cast<std::size_t>(n));
  for (double& v : data) v = randomuniform() - 0.5;
  for (auto _ : state) {
    fftcomplex(data.data(), n, true);
    fftcomplex(data.data(), n, false);
    benchmark::DoNotOptimize(data.data());
  }
  // Each pass does two transforms, so the item rate counts single transforms.
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_fftcomplex)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

static void BM_fftreal(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::vector<double> source(static_cast<std::size_t>(n) + 1);
  for (double& v : source) v = randomuniform() - 0.5;
  std::vector<double> data(source.size());
  for (auto _ : state) {
    // The transform overwrites data, so the input is restored first; the copy is part of the time.
    data = source;
    fftreal(data.data(), n, 1);
    benchmark::DoNotOptimize(data.data());
  }
}
BENCHMARK(BM_fftreal)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
