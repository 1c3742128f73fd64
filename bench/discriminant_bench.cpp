// Discriminant analysis with leave-one-out on 2,000 rows x 20 variables, 1,999 Box's M
// relabellings of 500 and 20,000 rows x 10 (counter: the Monte Carlo p), Mardia's tests on 20,000
// rows (memory linear in the rows), two-block PLS with 999 permutations of 500 rows x (20 + 20),
// and CABFAC leave-one-out reconstruction of 300 rows x 50 variables with four factors.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/shared/cabfac.h"
#include "analyses/discriminant/discrim.h"
#include "analyses/discriminant/multitests.h"
#include "analyses/discriminant/pls.h"
#include "numerics/random.h"
#include "workbench/selectionreaders.h"

namespace {

// Rows are dealt to the groups in turn, so 2,000 rows in 4 groups give 500 each. The fixed seed
// gives the same table for the same sizes on every call.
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
    // Each group is raised by 1 in its own set of columns: with G = 4, group 1 in columns 4, 8, 12
    // and group 2 in 1, 5, 9. With G = 1 the remainder is 0 everywhere, so the single group is
    // raised in all columns.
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
  const Tmyarray a = data(static_cast<int>(state.range(0)), 10, 3);
  multitests::BoxData d;
  // This call prepares d for boxtest and boxmontecarlo, and stays outside the timed loop.
  multitests::boxrefusal(a, d);
  double mcp = 0;
  for (auto _ : state) {
    multitests::BoxResult r;
    QString error;
    multitests::boxtest(d, r, error);
    // Reseeding in each pass makes it draw the same relabellings, so the p kept from the last pass
    // does not depend on how many passes ran.
    setrandomseed(-2);
    multitests::boxmontecarlo(d, 1999, r);
    mcp = r.mcp;
  }
  state.counters["mcp"] = mcp;
}
BENCHMARK(BM_BoxMMonteCarlo)->Arg(500)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime();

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

void BM_Pls999Permutations(benchmark::State& state)
{
  Tmyarray a = data(500, 40, 4);
  // Columns 21 to 40 take half of the column 20 places before, which gives the two blocks a shared
  // signal. The sources, columns 1 to 20, are never changed here.
  for (int i = 1; i <= 500; ++i)
    for (int j = 21; j <= 40; ++j) a.arr[i][j] += 0.5 * a.arr[i][j - 20];
  for (auto _ : state) {
    pls::Result r;
    QString error;
    benchmark::DoNotOptimize(pls::compute(a, 20, false, 999, r, error));
  }
}
BENCHMARK(BM_Pls999Permutations)->Unit(benchmark::kMillisecond);

void BM_CabfacLeaveOneOut(benchmark::State& state)
{
  // An environmental gradient and 50 taxa with unimodal responses along it.
  setrandomseed(-2);
  Tmyarray a;
  a.numrows = 300;
  a.numcolumns = 51;
  a.arr = newmatrix(300, 51);
  for (int i = 1; i <= 300; ++i) {
    const double env = 30 * randomuniform();
    a.arr[i][1] = env;
    for (int p = 1; p <= 50; ++p) {
      // Optima run from 0.6 to 30 over a gradient of 0 to 30. At env = 12 taxon 20 is at its peak
      // of 100, while taxon 30 has z = -1.2 and about 24, before the noise of up to 5.
      const double z = (env - 0.6 * p) / 5;
      a.arr[i][p + 1] = 100 * std::exp(-z * z) + 5 * randomuniform();
    }
  }
  cabfac::Analysis an;
  QString error;
  cabfac::prepare(a, true, an, error);
  // The factors need the prepared analysis, and are computed once before the clock starts; only
  // the prediction is timed.
  const cabfac::Factors fac = cabfac::compute(an, 4);
  for (auto _ : state) {
    TarrayD yhat;
    benchmark::DoNotOptimize(cabfac::predict(an, fac, cabfac::CrossValidation::LeaveOneOut, yhat, error));
  }
}
BENCHMARK(BM_CabfacLeaveOneOut)->Unit(benchmark::kMillisecond);

} // namespace
