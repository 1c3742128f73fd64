// Landmarks: the Procrustes fit of 2,000 specimens of 50 landmarks in two and three dimensions.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/landmarks/procrustes.h"
#include "numerics/random.h"
#include "workbench/readers.h"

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
