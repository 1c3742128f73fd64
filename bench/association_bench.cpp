// Fisher's exact test by the network algorithm on the tables that bound its use: a dense 5 x 5
// table of 100, a 2 x 10 table of 500 and a sparse 5 x 5 table of 117 (the last one also timed
// with R's fisher.test by peers/fisher_sparse55.R). Each must finish well inside the window's
// 60-second limit. Also the 9999 Monte Carlo tables of the chi-square test on the UI thread.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

#include "analyses/association/contingency.h"
#include "analyses/association/fexact.h"

namespace {

TarrayII table(int rows, int cols, const std::vector<int>& counts)
{
  TarrayII t = newimatrix(rows, cols);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) t[i][j] = counts[static_cast<std::size_t>((i - 1) * cols + j - 1)];
  return t;
}

void exact(benchmark::State& state, int rows, int cols, const std::vector<int>& counts)
{
  const TarrayII t = table(rows, cols, counts);
  for (auto _ : state) {
    FexactStatus status;
    double prt = 0, pre = 0;
    fexact(rows, cols, t, prt, pre, status);
    if (status.exact_err) throw std::runtime_error(status.errmsg);
    benchmark::DoNotOptimize(pre);
  }
}

// p = 0.000223730523788306 (R)
void BM_fexact_5x5_n100(benchmark::State& state)
{
  exact(state, 5, 5, {8, 2, 3, 1, 6, 2, 9, 4, 0, 3, 5, 1, 7, 2, 4, 0, 3, 2, 10, 5, 4, 6, 3, 2, 8});
}
BENCHMARK(BM_fexact_5x5_n100)->Unit(benchmark::kSecond)->Iterations(1);

// p = 0.309886044235593 (R)
void BM_fexact_2x10_n500(benchmark::State& state)
{
  exact(state, 2, 10, {30, 22, 25, 28, 19, 31, 24, 27, 20, 26, 21, 29, 23, 24, 30, 18, 25, 22, 27, 29});
}
BENCHMARK(BM_fexact_2x10_n500)->Unit(benchmark::kSecond)->Iterations(1);

// p = 6.372222312e-23 (R)
void BM_fexact_sparse_5x5_n117(benchmark::State& state)
{
  exact(state, 5, 5, {6, 0, 0, 4, 0, 55, 0, 0, 7, 3, 0, 0, 6, 0, 4, 0, 12, 0, 0, 0, 14, 0, 1, 0, 5});
}
BENCHMARK(BM_fexact_sparse_5x5_n117)->Unit(benchmark::kSecond)->Iterations(1);

void BM_montecarl_5x5_9999(benchmark::State& state)
{
  const TarrayII t = table(5, 5, {8, 2, 3, 1, 6, 2, 9, 4, 0, 3, 5, 1, 7, 2, 4, 0, 3, 2, 10, 5, 4, 6, 3, 2, 8});
  const double chisq = contingency::tabletest(t, 5, 5).chisq;
  for (auto _ : state) benchmark::DoNotOptimize(contingency::montecarl(t, 5, 5, chisq, 9999));
}
BENCHMARK(BM_montecarl_5x5_9999)->Unit(benchmark::kMillisecond);

} // namespace
