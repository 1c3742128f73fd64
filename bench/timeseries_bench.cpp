// Autocorrelation of 1,000,000 values over 1,000 lags, without and with missing cells.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analyses/timeseries/autocorr.h"
#include "analyses/timeseries/crosscorr.h"
#include "numerics/hotloops.h"
#include "analyses/timeseries/mantelcorr.h"
#include "analyses/timeseries/runs.h"
#include "numerics/distances.h"
#include "benchdata.h"
#include "numerics/random.h"

namespace {

void BM_autocorr(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  TarrayD y = benchsample(n);
  if (state.range(1) != 0)
    for (int i = 7; i <= n; i += 97) y[static_cast<std::size_t>(i)] = MISSING_VALUE;
  TarrayD r;
  for (auto _ : state) {
    autocorrelation::autocorr(y, n, r, 1000);
    benchmark::DoNotOptimize(r.data());
  }
}
BENCHMARK(BM_autocorr)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The runs test with its 9,999 Monte Carlo series of 100,000 values (about the mean).
void BM_runstest(benchmark::State& state)
{
  std::vector<double> x(100000);
  double v = 0;
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = v = 0.5 * v + std::sin(0.37 * static_cast<double>(i) * static_cast<double>(i % 7));
  setrandomseed(-2);
  for (auto _ : state) {
    const runs::Result r = runs::compute(x, runs::Preprocess::Mean);
    benchmark::DoNotOptimize(r.mcp);
  }
}
BENCHMARK(BM_runstest)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Cross-correlation of two series of 100,000 values over 200 lags each way.
void BM_crosscorr(benchmark::State& state)
{
  std::vector<double> a(100000), b(100000);
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = std::sin(0.01 * static_cast<double>(i)) + 0.1 * std::cos(static_cast<double>(i * i % 97));
    b[i] = std::sin(0.01 * static_cast<double>(i) + 0.3);
  }
  for (auto _ : state) benchmark::DoNotOptimize(crosscorr::compute(a, b, 200).r.data());
}
BENCHMARK(BM_crosscorr)->Unit(benchmark::kMillisecond);

// Every lag of two series of 20,000 values (the window's count), on one thread and on all.
void BM_crosscorr_alllags(benchmark::State& state)
{
  std::vector<double> a(20000), b(20000);
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = std::sin(0.01 * static_cast<double>(i)) + 0.1 * std::cos(static_cast<double>(i * i % 97));
    b[i] = std::sin(0.01 * static_cast<double>(i) + 0.3);
  }
  setworkerthreads(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(crosscorr::compute(a, b, 10000).r.data());
  setworkerthreads(0);
}
BENCHMARK(BM_crosscorr_alllags)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The Mantel correlogram of 2,000 samples x 50 variables (Euclidean): similarities, correlogram,
// spectrum and scalogram.
void BM_mantelcorrelogram(benchmark::State& state)
{
  const int M = 2000, N = 50;
  TarrayDD data = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) data[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = std::sin(0.01 * i * j) + 0.001 * ((i * 31 + j * 17) % 101);
  for (auto _ : state) {
    TarrayDD c = newmatrix(M, M);
    int err = 0;
    sim_euclidean(data, c, M, N, err);
    const TarrayD r = mantelcorr::correlogram(c, M);
    double lo = 0, hi = 0;
    benchmark::DoNotOptimize(mantelcorr::computespec(r).data());
    benchmark::DoNotOptimize(mantelcorr::computearch(c, M, lo, hi).data());
  }
}
BENCHMARK(BM_mantelcorrelogram)->Unit(benchmark::kMillisecond);

} // namespace

#include "analyses/timeseries/arma.h"
#include "analyses/timeseries/filter.h"
#include "analyses/timeseries/smooth.h"

namespace {

// An ARMA(2, 2) series (ar 0.6, -0.2; ma 0.3, 0.2, R's convention) of n values.
TarrayD armaseries(int n)
{
  setrandomseed(-2);
  TarrayD w = newvector(n), e = newvector(n);
  for (int t = 1; t <= n; ++t) {
    e[static_cast<std::size_t>(t)] = randomuniform() + randomuniform() + randomuniform() - 1.5;
    double v = e[static_cast<std::size_t>(t)];
    if (t > 1) v += 0.6 * w[static_cast<std::size_t>(t - 1)] + 0.3 * e[static_cast<std::size_t>(t - 1)];
    if (t > 2) v += -0.2 * w[static_cast<std::size_t>(t - 2)] + 0.2 * e[static_cast<std::size_t>(t - 2)];
    w[static_cast<std::size_t>(t)] = v;
  }
  return w;
}

// The ARMA(2, 2) fit of 10,000 values with the intervention scan (range 1..N: no intervention,
// but the 1,001 filtered inputs are computed all the same), and with an intervention at 5,001.
void BM_armafit(benchmark::State& state)
{
  const TarrayD w = armaseries(10000);
  const int last = static_cast<int>(state.range(0));
  for (auto _ : state) {
    arma::Result r = arma::compute(w, 1, last, 2, 2, arma::Input::Step);
    benchmark::DoNotOptimize(r.m2ll);
  }
}
BENCHMARK(BM_armafit)->Arg(10000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Non-local means of 10,000 values with patches of 5 points.
void BM_nonlocalmeans(benchmark::State& state)
{
  const TarrayD w = armaseries(10000);
  for (auto _ : state) {
    TarrayD out = smooth::smoothseries(w, smooth::Smoother::NonLocalMeans, 5, 0, 0.5);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_nonlocalmeans)->Unit(benchmark::kMillisecond);

// A 200-tap lowpass by the Remez exchange with its gain.
void BM_remez200(benchmark::State& state)
{
  for (auto _ : state) {
    fir::Design d = fir::computeFilter(fir::Type::Lowpass, 200, 0, 0.1, 0.02);
    benchmark::DoNotOptimize(d.h.data());
  }
}
BENCHMARK(BM_remez200)->Unit(benchmark::kMillisecond);

} // namespace
