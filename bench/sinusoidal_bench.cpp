// The period search of the sum-of-sinusoids window: eight sinusoids searched one after the other
// (16,000 trial fits) on 5,000 unevenly spaced points, and the final fit; one whole fit by svdfit.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/curvefit/sinusoidal.h"
#include "numerics/random.h"

namespace {

sinusoidal::Data benchdata(int n)
{
  setrandomseed(-2);
  sinusoidal::Data d;
  d.n = n;
  d.x = newvector(n);
  d.y = newvector(n);
  for (int i = 1; i <= n; ++i) {
    d.x[i] = i + 0.4 * randomuniform();
    d.y[i] = 3 * std::cos(d.x[i] / 130) + std::sin(d.x[i] / 17 + 1) + 0.5 * std::cos(d.x[i] / 5) + randomnormal();
  }
  d.minx = d.x[1];
  d.maxx = d.x[n];
  return d;
}

void BM_sinusoidsearch(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const int m = static_cast<int>(state.range(1));
  const sinusoidal::Data d = benchdata(n);
  for (auto _ : state) {
    sinusoidal::Periods pers = sinusoidal::defaultperiods(d);
    for (int k = 1; k <= m; ++k) pers[k] = sinusoidal::search(d, pers, k, sinusoidal::Phase::Free);
    const sinusoidal::Fit f = sinusoidal::fit(d, pers, m, sinusoidal::Phase::Free);
    benchmark::DoNotOptimize(f.chi2);
  }
}
BENCHMARK(BM_sinusoidsearch)->Args({5000, 8})->Args({5000, 1})->Unit(benchmark::kSecond)->Iterations(1);

// One full fit of eight free sinusoids (17 basis functions) by svdfit: a search that decomposed
// the whole design at each of its 16,000 trials would cost 16,000 of these.
void BM_sinusoidfit(benchmark::State& state)
{
  const sinusoidal::Data d = benchdata(static_cast<int>(state.range(0)));
  const sinusoidal::Periods pers = sinusoidal::defaultperiods(d);
  for (auto _ : state) benchmark::DoNotOptimize(sinusoidal::fit(d, pers, 8, sinusoidal::Phase::Free).chi2);
}
BENCHMARK(BM_sinusoidfit)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
