// Landmarks: the Procrustes fit of 2,000 specimens of 50 landmarks in two and three dimensions,
// and relative warps of 200 x 30 landmarks with 1,000 bootstrap replicates.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/landmarks/landpca.h"
#include "analyses/landmarks/procrustes.h"
#include "numerics/random.h"
#include "workbench/selectionreaders.h"

namespace {

// Noisy copies of one shape, each turned, scaled and moved.
Tmyarray specimens(int M, int k, int d)
{
  setrandomseed(-2);
  Tmyarray a;
  a.numrows = M;
  a.numcolumns = k * d;
  a.arr = newmatrix(M, k * d);
  for (int i = 1; i <= M; ++i) {
    const double t = 6.28 * randomuniform(), s = 0.5 + randomuniform();
    for (int l = 0; l < k; ++l) {
      const double x = std::cos(0.3 * l) * (1 + 0.1 * (l % 3)) + 0.02 * randomnormal();
      const double y = std::sin(0.3 * l) + 0.02 * randomnormal();
      a.arr[i][l * d + 1] = s * (x * std::cos(t) - y * std::sin(t)) + i % 7;
      a.arr[i][l * d + 2] = s * (x * std::sin(t) + y * std::cos(t)) - i % 5;
      if (d == 3) a.arr[i][l * d + 3] = s * (0.1 * l + 0.02 * randomnormal());
    }
  }
  return a;
}

void BM_procrustes(benchmark::State& state)
{
  const int d = static_cast<int>(state.range(0));
  const Tmyarray a = specimens(2000, 50, d);
  procrustes::Options o;
  o.dims = d;
  for (auto _ : state) {
    TarrayDD fitted;
    TarrayD S;
    procrustes::fit(a, o, fitted, S);
    benchmark::DoNotOptimize(fitted.data());
  }
}
BENCHMARK(BM_procrustes)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Relative warps of 200 specimens of 30 landmarks with 1,000 bootstrap replicates.
void BM_landpcaBootstrap(benchmark::State& state)
{
  Tmyarray a = specimens(200, 30, 2);
  a.group1nums = newivector(200);
  for (int i = 1; i <= 200; ++i) a.group1nums[i] = 1;
  a.numgroups1 = 1;
  TarrayDD fitted;
  TarrayD S;
  procrustes::fit(a, {}, fitted, S);
  a.arr = fitted;
  landpca::Options o;
  o.bootn = 1000;
  for (auto _ : state) {
    landpca::Result r;
    bool reset = false;
    landpca::compute(a, o, r, reset);
    benchmark::DoNotOptimize(r.pc.booteiglo.data());
  }
}
BENCHMARK(BM_landpcaBootstrap)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Relative warps of 1,000 specimens of 100 landmarks in three dimensions (300 coordinates), as
// the 3-D principal components window computes them. Peer: bench/peers/landpca3d_prcomp.R.
void BM_landpca3d(benchmark::State& state)
{
  const Tmyarray a = specimens(1000, 100, 3);
  landpca::Options o;
  for (auto _ : state) {
    landpca::Result r;
    bool reset = false;
    landpca::compute(a, o, r, reset);
    benchmark::DoNotOptimize(r.pc.d.data());
  }
}
BENCHMARK(BM_landpca3d)->Unit(benchmark::kMillisecond);

} // namespace
