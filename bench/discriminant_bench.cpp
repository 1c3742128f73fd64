// Discriminant analysis with leave-one-out on 2,000 rows x 20 variables, 1,999 Box's M
// relabellings of 500 x 10, and Mardia's tests on 20,000 rows (memory linear in the rows).
#include <benchmark/benchmark.h>

#include "analyses/discriminant/discrim.h"
#include "analyses/discriminant/multitests.h"
#include "numerics/random.h"
#include "workbench/readers.h"

namespace {

Tmyarray data(int M, int N, int G)
{
  setrandomseed(-2);
  Tmyarray a;
  a.numrows = M;
  a.numcolumns = N;
  a.arr = newmatrix(M, N);
  a.group1nums = newivector(M);
  a.numgroups1 = G;
  for (int k = 1; k <= G; ++k) a.group1names << QStringLiteral("g%1").arg(k);
  for (int i = 1; i <= M; ++i) {
    const int g = 1 + (i - 1) % G;
    a.group1nums[i] = g;
    for (int j = 1; j <= N; ++j) a.arr[i][j] = randomnormal() + (j % G == g - 1 ? 1.0 : 0.0);
  }
  return a;
}

void BM_DiscrimLeaveOneOut(benchmark::State& state)
{
  const Tmyarray a = data(2000, 20, 4);
  for (auto _ : state) {
    QString message;
    benchmark::DoNotOptimize(discrim::cva(a, message));
  }
}
BENCHMARK(BM_DiscrimLeaveOneOut)->Unit(benchmark::kMillisecond);

void BM_BoxMMonteCarlo(benchmark::State& state)
{
  const Tmyarray a = data(500, 10, 3);
  multitests::BoxData d;
  multitests::boxrefusal(a, d);
  for (auto _ : state) {
    multitests::BoxResult r;
    QString error;
    multitests::boxtest(d, r, error);
    multitests::boxmontecarlo(d, 1999, r);
    benchmark::DoNotOptimize(r.mcp);
  }
}
BENCHMARK(BM_BoxMMonteCarlo)->Unit(benchmark::kMillisecond);

void BM_Mardia20000(benchmark::State& state)
{
  const Tmyarray a = data(20000, 5, 1);
  for (auto _ : state) {
    multitests::NormResult r;
    QString error;
    multitests::normtest(a, false, r, error);
    benchmark::DoNotOptimize(r.b1p);
  }
}
BENCHMARK(BM_Mardia20000)->Unit(benchmark::kMillisecond);

} // namespace
