// The LOESS bootstrap of 999 replicates on 5,000 points; the spline's leave-one-out choice of its
// smoothing factor (401 candidates) and the spline window's bootstrap (1000 replicates, each
// cross-validated) on 200 points.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/curvefit/deboor.h"
#include "analyses/curvefit/deboordata.h"
#include "analyses/curvefit/loess.h"
#include "benchdata.h"
#include "numerics/random.h"

namespace {

void BM_loessbootstrap(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  // Points sit at indices 1 to n in the one-based vectors, so loops here start at 1.
  loess::Pairs p;
  p.N = p.nomiss = n;
  p.x = newvector(n);
  p.y = newvector(n);
  for (int i = 1; i <= n; ++i) {
    p.x[static_cast<std::size_t>(i)] = i * 0.01;
    // At n = 5000 x runs from 0.01 to 50, about eight periods of the sine, under normal noise.
    p.y[static_cast<std::size_t>(i)] = std::sin(i * 0.01) + randomnormal();
  }
  for (auto _ : state) {
    loess::Smooth s = loess::smooth(p, 0.2);
    // The bootstrap takes the finished smooth s, so smooth() has to come first; both are inside
    // the timed loop.
    loess::bootstrap(p, 0.2, s);
    benchmark::DoNotOptimize(s.bootlo.data());
  }
}
BENCHMARK(BM_loessbootstrap)->Arg(5000)->Unit(benchmark::kSecond)->Iterations(1);

// A noisy cosine at uneven x with errors of 0.2.
deboor::Data splinedata(int n)
{
  deboor::Data d;
  d.ncols = 3;
  d.npoints = n;
  d.x = newvector(n);
  d.y = newvector(n);
  d.dy = newvector(n);
  d.dx1 = newvector(n);
  d.dx2 = newvector(n);
  d.dy2 = newvector(n);
  // Slot 0 is a filler, so ninterp counts only 2.5 and 10.5. With 200 points x reaches about 20
  // and both lie inside the data; with 50 it ends near 5.
  d.interpx = TarrayD{0, 2.5, 10.5};
  d.ninterp = 2;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The wobble is at most 0.03 either way on a step of 0.1, so neighbours stay at least 0.04
    // apart and x is strictly ascending.
    d.x[k] = i * 0.1 + 0.03 * std::sin(i * 7.0);
    d.y[k] = std::cos(d.x[k] * 2) + 0.2 * randomnormal();
    d.dy[k] = 0.2;
  }
  // Cross-validation reads the reduced arrays and npointsred, so the merge must be done before d
  // is handed out.
  d.npointsred = deboor::merge(d.x, d.y, d.dy, n, d.xred, d.yred, d.dyred, d.indred);
  return d;
}

void BM_splinecrossvalidate(benchmark::State& state)
{
  const deboor::Data d = splinedata(static_cast<int>(state.range(0)));
  Deboor s;
  for (auto _ : state) benchmark::DoNotOptimize(s.crossvalidate(d.xred, d.yred, d.dyred, d.npointsred, false));
}
BENCHMARK(BM_splinecrossvalidate)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// With "Monotone optimizatn" every left-out fit is solved and tested on its own.
void BM_splinecrossvalidatemonotone(benchmark::State& state)
{
  const deboor::Data d = splinedata(static_cast<int>(state.range(0)));
  Deboor s;
  for (auto _ : state) benchmark::DoNotOptimize(s.crossvalidate(d.xred, d.yred, d.dyred, d.npointsred, true));
}
BENCHMARK(BM_splinecrossvalidatemonotone)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_splinebootstrap(benchmark::State& state)
{
  const deboor::Data d = splinedata(static_cast<int>(state.range(0)));
  Deboor s;
  // The generator g lives across passes, while the result b starts fresh in each one.
  deboor::Gasdev g;
  for (auto _ : state) {
    deboor::Boot b;
    benchmark::DoNotOptimize(deboor::bootstrap(s, d, false, g, b));
  }
}
BENCHMARK(BM_splinebootstrap)->Arg(200)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
