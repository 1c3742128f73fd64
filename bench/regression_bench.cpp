// The bivariate line with its 9,999 permutations and 1,999 bootstrap replicates on 10,000
// points for each method, least trimmed squares of 10,000 points, and a polynomial of order 5
// on 1,000,000 points; the multiple regression of 100,000 rows on 50 columns, the multivariate
// multiple regression of 5 dependents on 20 independents over 100,000 rows and of 2 on 30 over
// 40,000 rows, the multivariate linear regression of 100 responses on 20,000 rows, and the
// generalized linear model of 100,000 points.
#include <benchmark/benchmark.h>

#include <QList>

#include "analyses/regression/glim.h"
#include "analyses/regression/linmultimulti.h"
#include "analyses/regression/linmultiple.h"
#include "analyses/shared/linmultivar.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "analyses/curvefit/polynomial.h"
#include "analyses/regression/linmod.h"
#include "benchdata.h"

#include <cmath>
#include <utility>

namespace {

void pairs(int n, TarrayD& x, TarrayD& y)
{
  x = benchsample(n);
  y = newvector(n);
  for (int i = 1; i <= n; ++i) y[i] = 3 + 0.5 * x[i] + randomnormal();
}

// Method 0..4: OLS, RMA, MA, Robust, Prais-Winsten.
void BM_oneregress(benchmark::State& state)
{
  TarrayD x, y;
  const int n = static_cast<int>(state.range(1));
  pairs(n, x, y);
  linmod::Options o;
  o.method = static_cast<linmod::Method>(state.range(0));
  for (auto _ : state) {
    linmod::Results r;
    linmod::Moments m;
    r.allocate(1);
    m.allocate(1);
    linmod::oneregress(x, y, n, 1, o, r, m, nullptr);
    benchmark::DoNotOptimize(r.bvec.data());
  }
}
BENCHMARK(BM_oneregress)
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Args({2, 10000})
    ->Args({4, 10000})
    ->Args({3, 300})
    ->Unit(benchmark::kMillisecond);

void BM_fastlts(benchmark::State& state)
{
  TarrayD x, y;
  const int n = static_cast<int>(state.range(0));
  pairs(n, x, y);
  for (int i = 1; i <= n; i += 5) y[i] += 30;
  seedPlatformRandom(1);
  for (auto _ : state) {
    double slope = 0, interc = 0;
    linmod::fastlts(x, y, n, slope, interc, state.range(1) != 0, true);
    benchmark::DoNotOptimize(slope);
  }
}
BENCHMARK(BM_fastlts)->Args({300, 0})->Args({10000, 0})->Args({10000, 1})->Args({50000, 0})->Unit(benchmark::kMillisecond);

void BM_polynomial(benchmark::State& state)
{
  TarrayD x, y;
  const int n = static_cast<int>(state.range(0));
  pairs(n, x, y);
  for (auto _ : state) {
    const polynomial::Fit f = polynomial::fit(x, y, n, 5);
    benchmark::DoNotOptimize(f.chi2);
  }
}
BENCHMARK(BM_polynomial)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A selection of n rows: column 1 a linear function of the other cols - 1 columns plus noise.
Tmyarray regressiondata(int n, int cols)
{
  Tmyarray a;
  a.numrows = n;
  a.numcolumns = cols;
  a.arr = newmatrix(n, cols);
  setrandomseed(-2);
  for (int i = 1; i <= n; ++i) {
    double y = 1;
    for (int j = 2; j <= cols; ++j) {
      a.arr[i][j] = randomnormal();
      y += 0.1 * j * a.arr[i][j];
    }
    a.arr[i][1] = y + randomnormal();
  }
  for (int j = 1; j <= cols; ++j) a.colnames << QStringLiteral("c%1").arg(j);
  return a;
}

// The window's whole computation: fit, coefficient table and the simple r^2 of every column.
void BM_multipleregression(benchmark::State& state)
{
  const Tmyarray a = regressiondata(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)) + 1);
  for (auto _ : state) {
    linmultiple::Result r;
    linmultiple::compute(a, r);
    benchmark::DoNotOptimize(r.F);
  }
}
BENCHMARK(BM_multipleregression)->Args({100000, 50})->Unit(benchmark::kMillisecond);

// Five dependents on twenty independents, with the twenty drop-one refits.
void BM_multivariatemultiple(benchmark::State& state)
{
  Tmyarray a = regressiondata(static_cast<int>(state.range(0)), 25);
  for (int i = 1; i <= a.numrows; ++i)
    for (int j = 2; j <= 5; ++j) a.arr[i][j] = a.arr[i][1] * 0.5 + a.arr[i][j + 20];
  for (auto _ : state) {
    CellGrid grid;
    linmultimulti::Labels labels;
    QList<int> sections;
    linmultimulti::compute(a, 5, grid, labels, sections);
    benchmark::DoNotOptimize(labels.F);
  }
}
BENCHMARK(BM_multivariatemultiple)->Arg(100000)->Unit(benchmark::kMillisecond);

// Two dependents on thirty independents, the size of the window task table's stopped run.
void BM_multivariatemultiplewide(benchmark::State& state)
{
  Tmyarray a = regressiondata(static_cast<int>(state.range(0)), 32);
  for (int i = 1; i <= a.numrows; ++i) a.arr[i][2] = a.arr[i][1] * 0.5 + a.arr[i][32];
  for (auto _ : state) {
    CellGrid grid;
    linmultimulti::Labels labels;
    QList<int> sections;
    linmultimulti::compute(a, 2, grid, labels, sections);
    benchmark::DoNotOptimize(labels.F);
  }
}
BENCHMARK(BM_multivariatemultiplewide)->Arg(40000)->Unit(benchmark::kMillisecond);

// A hundred responses on one x, the one fit of the multivariate linear regression.
void BM_multivariatelinear(benchmark::State& state)
{
  Tmyarray a = regressiondata(static_cast<int>(state.range(0)), 101);
  for (int i = 1; i <= a.numrows; ++i) std::swap(a.arr[i][1], a.arr[i][2]);
  for (auto _ : state) {
    linmultivar::Result r;
    linmultivar::compute(a, r);
    benchmark::DoNotOptimize(r.R2);
  }
}
BENCHMARK(BM_multivariatelinear)->Arg(20000)->Unit(benchmark::kMillisecond);

// Family 0..3 with its usual link: Normal identity, Gamma reciprocal, Binomial logit, Poisson log.
void BM_glim(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(1)), family = static_cast<int>(state.range(0));
  const int links[] = {glim::Identity, glim::Reciprocal, glim::Logit, glim::Log};
  const TarrayD x = benchsample(n);
  TarrayD y = newvector(n);
  setrandomseed(-3);
  for (int i = 1; i <= n; ++i) {
    const double eta = 0.1 * (x[i] - 10);
    const double u = randomuniform();
    switch (family) {
    case glim::Gamma: y[i] = 1 / (0.5 + 0.02 * x[i]) * (0.5 + u); break;
    case glim::Binomial: y[i] = u < 1 / (1 + std::exp(-eta)) ? 1 : 0; break;
    case glim::Poisson: y[i] = std::floor(std::exp(1 + eta) * 2 * u); break;
    default: y[i] = 2 + 0.5 * x[i] + randomnormal();
    }
  }
  for (auto _ : state) {
    glim::Fit f;
    glim::fit(x, y, n, family, links[family], f);
    benchmark::DoNotOptimize(f.a);
  }
}
BENCHMARK(BM_glim)->Args({0, 100000})->Args({1, 100000})->Args({2, 100000})->Args({3, 100000})->Unit(benchmark::kMillisecond);

} // namespace
