// The common allometric component of 2,000 specimens of 100 two-dimensional landmarks in three
// groups (the target: seconds), and the regression of the same coordinates on size with its
// multivariate test. Peer: bench/peers/land2dCAC_peer.R.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/landmarks/land2dCAC.h"
#include "analyses/landmarks/landlinreg.h"
#include "numerics/random.h"

namespace {

// Column 1 the size, then k landmarks of a shape that changes with log size, with noise.
Tmyarray specimens(int M, int k)
{
  setrandomseed(-7);
  Tmyarray a;
  a.numrows = M;
  a.numcolumns = 2 * k + 1;
  a.arr = newmatrix(M, 2 * k + 1);
  a.group1nums = newivector(M);
  a.numgroups1 = 3;
  for (int i = 1; i <= M; ++i) {
    const double size = 1 + 4 * randomuniform(), ls = std::log(size);
    a.arr[i][1] = size;
    a.group1nums[i] = 1 + i % 3;
    for (int l = 0; l < k; ++l) {
      a.arr[i][2 * l + 2] = std::cos(0.06 * l) * (1 + 0.05 * ls * std::sin(0.3 * l)) + 0.01 * randomnormal();
      a.arr[i][2 * l + 3] = std::sin(0.06 * l) * (1 - 0.03 * ls) + 0.01 * randomnormal() + 0.02 * (i % 3);
    }
  }
  return a;
}

void BM_land2dCAC(benchmark::State& state)
{
  const Tmyarray a = specimens(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    land2dCAC::Result r;
    land2dCAC::compute(a, land2dCAC::Options{}, r);
    benchmark::DoNotOptimize(r.pc.scores.data());
  }
}
BENCHMARK(BM_land2dCAC)->Args({2000, 100})->Unit(benchmark::kMillisecond);

void BM_landlinreg(benchmark::State& state)
{
  const Tmyarray a = specimens(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    landlinreg::Result r;
    landlinreg::compute(a.arr, a.numrows, a.numcolumns, r);
    benchmark::DoNotOptimize(r.slopes.data());
  }
}
BENCHMARK(BM_landlinreg)->Args({2000, 100})->Unit(benchmark::kMillisecond);

} // namespace
