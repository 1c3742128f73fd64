// The nonlinear fit's bootstrap of 1999 replicates of the Gompertz and Exponential models on 1,000
// points, and Gaussian species packing of 500 taxa along 200 samples. Peers:
// bench/peers/nonlinear_peer.py (scipy) and bench/peers/speciespack_peer.R (nlsLM).
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/curvefit/nonlinear.h"
#include "analyses/curvefit/speciespack.h"
#include "numerics/random.h"

namespace {

// y = 10·exp(−3·exp(−0.5 x)) on 0..10 with a deterministic wobble of up to 0.3 (the peers make the
// same data).
nonlinear::Data gompertzdata(int n)
{
  TarrayD x = newvector(n), y = newvector(n);
  for (int i = 1; i <= n; ++i) {
    x[i] = 10.0 * (i - 1) / (n - 1);
    y[i] = std::max(0.0, 10 * std::exp(-3 * std::exp(-0.5 * x[i])) + 0.3 * std::sin(2.3 * i + 0.4) * std::cos(0.7 * i));
  }
  return nonlinear::makedata(x, y, n);
}

void BM_gompertzbootstrap(benchmark::State& state)
{
  const nonlinear::Data d = gompertzdata(static_cast<int>(state.range(0)));
  seedPlatformRandom(1);
  for (auto _ : state) {
    const nonlinear::Fit f = nonlinear::fitmodel(d, nonlinear::Gompertz, false);
    const nonlinear::Boot b = nonlinear::bootstrap(d, f);
    if (b.done != 1999) state.SkipWithError("replicates missing");
    benchmark::DoNotOptimize(b.conflo.data());
  }
}
BENCHMARK(BM_gompertzbootstrap)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same for y = 3·exp(0.3 x) − 2 on 0..5 with the wobble: the Exponential's start searches its
// constant with the curve.
void BM_exponentialbootstrap(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  TarrayD x = newvector(n), y = newvector(n);
  for (int i = 1; i <= n; ++i) {
    x[i] = 5.0 * (i - 1) / (n - 1);
    y[i] = std::max(0.0, 3 * std::exp(0.3 * x[i]) - 2 + 0.3 * std::sin(2.3 * i + 0.4) * std::cos(0.7 * i));
  }
  const nonlinear::Data d = nonlinear::makedata(x, y, n);
  seedPlatformRandom(1);
  for (auto _ : state) {
    const nonlinear::Fit f = nonlinear::fitmodel(d, nonlinear::Exponential, false);
    const nonlinear::Boot b = nonlinear::bootstrap(d, f);
    if (b.done != 1999) state.SkipWithError("replicates missing");
    benchmark::DoNotOptimize(b.conflo.data());
  }
}
BENCHMARK(BM_exponentialbootstrap)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// 200 samples along a gradient 0..100; taxon t has its optimum at 100·t/500, tolerance 5 to 15 and
// maximum 10 to 60, with a deterministic wobble of ±10 % and abundances below 0.01 set to 0.
Tmyarray packdata(int samples, int taxa)
{
  Tmyarray a;
  a.numrows = samples;
  a.numcolumns = taxa + 1;
  a.arr = newmatrix(samples, taxa + 1);
  for (int i = 1; i <= samples; ++i) {
    const double x = 100.0 * (i - 1) / (samples - 1);
    a.arr[i][1] = x;
    for (int t = 1; t <= taxa; ++t) {
      const double u = 100.0 * t / taxa, tol = 5 + 10 * ((t * 7) % 11) / 10.0, mx = 10 + 50 * ((t * 3) % 7) / 6.0;
      const double v = mx * std::exp(-(x - u) * (x - u) / (2 * tol * tol)) * (1 + 0.1 * std::sin(1.3 * i + t));
      a.arr[i][t + 1] = v < 0.01 ? 0.0 : v;
    }
  }
  a.colnames << "x";
  for (int t = 1; t <= taxa; ++t) a.colnames << QStringLiteral("t%1").arg(t);
  return a;
}

void BM_speciespack(benchmark::State& state)
{
  const Tmyarray a = packdata(200, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const speciespack::Result r = speciespack::compute(a);
    int computed = 0;
    for (const auto& t : r.taxa) computed += t.computed ? 1 : 0;
    if (computed < r.N * 9 / 10) state.SkipWithError("taxa without a fit");
    benchmark::DoNotOptimize(r.taxa.data());
  }
}
BENCHMARK(BM_speciespack)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
