// The exact enumerations of the two-sample and paired tests at their size limits: C(26, 13)
// splits for the means, variances and Mann-Whitney, 2^22 sign patterns for the paired tests.
// Each must finish in seconds in the window's background task. The argument of the permutation
// runs is the number of workers (0: all).
#include <benchmark/benchmark.h>

#include "analyses/shared/twosample.h"
#include "analyses/shared/twosamplepaired.h"
#include "benchdata.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "numerics/sorting.h"

namespace {

void BM_exactmeans(benchmark::State& state)
{
  const TarrayD z = benchsample(26);
  setworkerthreads(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(twosample::exactpermmeans(z, 13, 13, 0.5));
  setworkerthreads(0);
}
BENCHMARK(BM_exactmeans)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_exactvariances(benchmark::State& state)
{
  const TarrayD z = benchsample(26);
  setworkerthreads(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(twosample::exactpermvariances(z, 13, 13, 1.5));
  setworkerthreads(0);
}
BENCHMARK(BM_exactvariances)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_exactmannwhitney(benchmark::State& state)
{
  TarrayD w = newvector(26);
  for (int i = 1; i <= 26; ++i) w[i] = i;
  for (auto _ : state) benchmark::DoNotOptimize(twosample::exactmannwhitney(w, 26, 13, 60));
}
BENCHMARK(BM_exactmannwhitney)->Unit(benchmark::kMicrosecond);

// The whole Mann-Whitney test at N = 26 (13 + 13 untied values) with the given Monte Carlo
// replicates.
void runmannwhit(benchmark::State& state, int replicates)
{
  const TarrayD z = benchsample(26);
  TarrayD x = newvector(13), y = newvector(13);
  for (int i = 1; i <= 13; ++i) {
    x[i] = z[i];
    y[i] = z[13 + i] + 1;
  }
  for (auto _ : state) benchmark::DoNotOptimize(twosample::mannwhit(x, y, replicates).exactsig);
}

// With the default 9999 replicates.
void BM_mannwhit(benchmark::State& state) { runmannwhit(state, 9999); }
BENCHMARK(BM_mannwhit)->Unit(benchmark::kMillisecond);

// As the peer runs it: ranks, U and the exact p, no replicates.
void BM_mannwhitexact(benchmark::State& state) { runmannwhit(state, 0); }
BENCHMARK(BM_mannwhitexact)->Unit(benchmark::kMicrosecond);

// The Wilcoxon signed-rank section at the size limit (22 pairs): ranks, W, the normal
// approximation and the exact p, no Monte Carlo replicates.
void BM_wilcoxonexact(benchmark::State& state)
{
  const TarrayD a = benchsample(22), b = benchsample(44);
  twosamplepaired::Pairs p;
  p.v1 = a;
  p.v2 = newvector(22);
  p.d = newvector(22);
  for (int i = 1; i <= 22; ++i) {
    p.v2[i] = b[22 + i] - 0.8;
    p.d[i] = p.v1[i] - p.v2[i];
  }
  for (auto _ : state) benchmark::DoNotOptimize(twosamplepaired::wilcoxontest(p, 0).size());
}
BENCHMARK(BM_wilcoxonexact)->Unit(benchmark::kMicrosecond);

void BM_exactsignflip(benchmark::State& state)
{
  const TarrayD d = benchsample(22);
  setworkerthreads(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(twosamplepaired::exactsignflip(d));
  setworkerthreads(0);
}
BENCHMARK(BM_exactsignflip)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_exactsignedrank(benchmark::State& state)
{
  TarrayD r = newvector(22);
  for (int i = 1; i <= 22; ++i) r[i] = i;
  for (auto _ : state) benchmark::DoNotOptimize(twosamplepaired::exactsignedrank(r, 180));
}
BENCHMARK(BM_exactsignedrank)->Unit(benchmark::kMicrosecond);

// The Anderson-Darling tab at its Monte Carlo limit (N = 3999, 999 replicates).
void BM_adtest(benchmark::State& state)
{
  twosample::Samples s;
  s.v1 = benchsample(2000);
  s.v2 = benchsample(1999);
  for (auto _ : state) benchmark::DoNotOptimize(twosample::adtest(s).size());
}
BENCHMARK(BM_adtest)->Unit(benchmark::kMillisecond);

} // namespace
