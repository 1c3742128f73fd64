/*
 * Times a permutation test on the difference between two sample means, and the convex hull of
 * normally distributed points; the samples are drawn before the timed loops, so random number
 * generation stays out of the figures.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "numerics/qarnlib.h"

namespace {

void BM_permtestmeans(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const int permutations = static_cast<int>(state.range(1));
  // The second sample takes the remainder, so an odd n loses no value: 7 would split into 3 and 4.
  TarrayD x = newvector(n / 2), y = newvector(n - n / 2);
  for (int i = 1; i <= highindex(x); ++i) x[i] = randomnormal();
  for (int i = 1; i <= highindex(y); ++i) y[i] = randomnormal() + 0.1;
  const double observed = std::fabs(meanknown(x) - meanknown(y));
  for (auto _ : state) {
    double p = 0;
    permtestmeans(x, y, observed, p, permutations);
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_permtestmeans)->Args({1000, 10000})->Unit(benchmark::kMillisecond);

void BM_convexhull(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  TarrayD x = newvector(n), y = newvector(n);
  for (int i = 1; i <= n; ++i) {
    x[i] = randomnormal();
    y[i] = randomnormal();
  }
  for (auto _ : state) {
    // Declared inside the loop so that no run starts with the hull of the one before.
    TarrayD hx, hy;
    convexhull(x, y, hx, hy);
    benchmark::DoNotOptimize(hx.data());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_convexhull)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
