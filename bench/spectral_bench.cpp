// The Lomb periodogram of 10,000 unevenly spaced points (8n or 4n frequencies: oversampling 8 as
// the window uses it, and 4), and REDFIT.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/spectral/redfit.h"
#include "analyses/spectral/spectral.h"
#include "benchdata.h"

namespace {

void BM_period(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const double ofac = static_cast<double>(state.range(1));
  TarrayD x = newvector(n), y = benchsample(n);
  double t = 0;
  for (int i = 1; i <= n; ++i) {
    t += 0.2 + std::fabs(std::sin(i * 1.7));
    x[static_cast<std::size_t>(i)] = t;
  }
  spectral::Periodogram p;
  for (auto _ : state) {
    spectral::period(x, y, n, ofac, 2, p);
    benchmark::DoNotOptimize(p.py.data());
  }
}
BENCHMARK(BM_period)->Args({10000, 4})->Args({10000, 8})->Unit(benchmark::kMillisecond);

// REDFIT: unevenly spaced times with mean step 1 and an AR(1) series on them.
redfit::Series redfitseries(int np)
{
  redfit::Series s;
  s.np = np;
  s.t = newvector(np);
  double t = 0;
  for (int i = 1; i <= np; ++i) {
    t += 1 + 0.7 * std::sin(2.3 * i);
    s.t[static_cast<std::size_t>(i)] = t;
  }
  s.x = newvector(np);
  seedPlatformRandom(3);
  redfit::Estimator e;
  e.makear1(s.t, np, 4, s.x);
  return s;
}

// The whole computation: 2,000 samples, oversampling 4, three segments, 1000 simulations.
void BM_redfitMonteCarlo(benchmark::State& state)
{
  const redfit::Series s = redfitseries(2000);
  redfit::Options o;
  o.ofac = 4;
  o.n50 = 3;
  o.iwin = 1;
  o.mctest = true;
  redfit::Estimator e;
  redfit::Result r;
  bool tauknown = false;
  for (auto _ : state) {
    e.compute(s, o, r, {}, tauknown);
    benchmark::DoNotOptimize(r.gxxc.data());
  }
}
BENCHMARK(BM_redfitMonteCarlo)->Unit(benchmark::kSecond)->Iterations(1);

// One spectrum of 6,000 samples at oversampling 64 in one segment: the phase tables would need
// about 9 GB each, so the phases are generated on the fly in bounded memory.
void BM_redfitSpectrumLarge(benchmark::State& state)
{
  const redfit::Series s = redfitseries(6000);
  redfit::Estimator e;
  TarrayD frq, gxx;
  for (auto _ : state) {
    e.spectr(true, s.t, s.x, s.np, 64, 1, 1, 0, frq, gxx);
    benchmark::DoNotOptimize(gxx.data());
  }
  state.counters["tables"] = e.havetrig() ? 1 : 0;
}
BENCHMARK(BM_redfitSpectrumLarge)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
