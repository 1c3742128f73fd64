// The thin-plate spline of 50 landmarks solved and a 100 x 100 grid mapped through it with its
// expansion factors (the target: instantly). Peer: bench/peers/landTPS_peer.py.
#include <benchmark/benchmark.h>

#include <cmath>

#include "numerics/random.h"
#include "numerics/tpswarp.h"

namespace {

void BM_tpsgrid(benchmark::State& state)
{
  const int k = 50, N = static_cast<int>(state.range(0));
  setrandomseed(-3);
  TarrayD fx = newvector(k), fy = newvector(k), tx = newvector(k), ty = newvector(k);
  for (int p = 1; p <= k; ++p) {
    fx[p] = std::cos(0.125 * p) * (1 + 0.2 * std::sin(0.7 * p));
    fy[p] = std::sin(0.125 * p);
    tx[p] = fx[p] + 0.05 * randomnormal();
    ty[p] = fy[p] + 0.05 * randomnormal();
  }
  for (auto _ : state) {
    TarrayDD B;
    tpssolve(fx, fy, tx, ty, k, B);
    const TpsGrid g = tpsmapgrid(fx, fy, k, B, true, -1.5, -1.5, 1.5, 1.5, N);
    benchmark::DoNotOptimize(g.factor.data());
  }
}
BENCHMARK(BM_tpsgrid)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
