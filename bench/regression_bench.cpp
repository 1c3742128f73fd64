// The bivariate line with its 9,999 permutations and 1,999 bootstrap replicates on 10,000
// points for each method, least trimmed squares of 10,000 points, and a polynomial of order 5
// on 1,000,000 points.
#include <benchmark/benchmark.h>

#include "analyses/curvefit/polynomial.h"
#include "analyses/regression/linmod.h"
#include "benchdata.h"

namespace {

void pairs(int n, TarrayD& x, TarrayD& y)
{
  x = benchsample(n);
  y = newvector(n);
  for (int i = 1; i <= n; ++i) y[i] = 3 + 0.5 * x[i] + randomnormal();
}

// Method 0..4: OLS, RMA, MA, Robust, Prais-Winsten.
void BM_oneregress(benchmark::State& state)
{
  TarrayD x, y;
  const int n = static_cast<int>(state.range(1));
  pairs(n, x, y);
  linmod::Options o;
  o.method = static_cast<linmod::Method>(state.range(0));
  for (auto _ : state) {
    linmod::Results r;
    linmod::Moments m;
    r.allocate(1);
    m.allocate(1);
    linmod::oneregress(x, y, n, 1, o, r, m, nullptr);
    benchmark::DoNotOptimize(r.bvec.data());
  }
}
BENCHMARK(BM_oneregress)
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Args({2, 10000})
    ->Args({4, 10000})
    ->Args({3, 300})
    ->Unit(benchmark::kMillisecond);

void BM_fastlts(benchmark::State& state)
{
  TarrayD x, y;
  const int n = static_cast<int>(state.range(0));
  pairs(n, x, y);
  for (int i = 1; i <= n; i += 5) y[i] += 30;
  seedPlatformRandom(1);
  for (auto _ : state) {
    double slope = 0, interc = 0;
    linmod::fastlts(x, y, n, slope, interc, state.range(1) != 0, true);
    benchmark::DoNotOptimize(slope);
  }
}
BENCHMARK(BM_fastlts)->Args({300, 0})->Args({10000, 0})->Args({10000, 1})->Args({50000, 0})->Unit(benchmark::kMillisecond);

void BM_polynomial(benchmark::State& state)
{
  TarrayD x, y;
  const int n = static_cast<int>(state.range(0));
  pairs(n, x, y);
  for (auto _ : state) {
    const polynomial::Fit f = polynomial::fit(x, y, n, 5);
    benchmark::DoNotOptimize(f.chi2);
  }
}
BENCHMARK(BM_polynomial)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
