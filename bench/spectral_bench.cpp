// The Lomb periodogram of 10,000 unevenly spaced points (8n or 4n frequencies: oversampling 8 as
// the window uses it, and 4); REDFIT; the continuous wavelet transform of 100,000 values at 100
// scales (Morlet and DOG) and the whole wavelet window computation; the multitaper window's
// computation for 1,000,000 values.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>

#include "analyses/spectral/multitaperwin.h"
#include "analyses/spectral/redfit.h"
#include "analyses/spectral/spectral.h"
#include "analyses/spectral/pointspectrum.h"
#include "analyses/spectral/stft.h"
#include "analyses/spectral/walsh.h"
#include "analyses/spectral/waveletunequal.h"
#include "analyses/spectral/wavelet.h"
#include "benchdata.h"

namespace {

void BM_period(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const double ofac = static_cast<double>(state.range(1));
  TarrayD x = newvector(n), y = benchsample(n);
  double t = 0;
  for (int i = 1; i <= n; ++i) {
    t += 0.2 + std::fabs(std::sin(i * 1.7));
    x[static_cast<std::size_t>(i)] = t;
  }
  spectral::Periodogram p;
  for (auto _ : state) {
    spectral::period(x, y, n, ofac, 2, p);
    benchmark::DoNotOptimize(p.py.data());
  }
}
BENCHMARK(BM_period)->Args({10000, 4})->Args({10000, 8})->Unit(benchmark::kMillisecond);

// REDFIT: unevenly spaced times with mean step 1 and an AR(1) series on them.
redfit::Series redfitseries(int np)
{
  redfit::Series s;
  s.np = np;
  s.t = newvector(np);
  double t = 0;
  for (int i = 1; i <= np; ++i) {
    t += 1 + 0.7 * std::sin(2.3 * i);
    s.t[static_cast<std::size_t>(i)] = t;
  }
  s.x = newvector(np);
  seedPlatformRandom(3);
  redfit::Estimator e;
  e.makear1(s.t, np, 4, s.x);
  return s;
}

// The whole computation: 2,000 samples, oversampling 4, three segments, 1000 simulations.
void BM_redfitMonteCarlo(benchmark::State& state)
{
  const redfit::Series s = redfitseries(2000);
  redfit::Options o;
  o.ofac = 4;
  o.n50 = 3;
  o.iwin = 1;
  o.mctest = true;
  redfit::Estimator e;
  redfit::Result r;
  bool tauknown = false;
  for (auto _ : state) {
    e.compute(s, o, r, {}, tauknown);
    benchmark::DoNotOptimize(r.gxxc.data());
  }
}
BENCHMARK(BM_redfitMonteCarlo)->Unit(benchmark::kSecond)->Iterations(1);

// One spectrum of 6,000 samples at oversampling 64 in one segment: the phase tables would need
// about 9 GB each, so the phases are generated on the fly in bounded memory.
void BM_redfitSpectrumLarge(benchmark::State& state)
{
  const redfit::Series s = redfitseries(6000);
  redfit::Estimator e;
  TarrayD frq, gxx;
  for (auto _ : state) {
    e.spectr(true, s.t, s.x, s.np, 64, 1, 1, 0, frq, gxx);
    benchmark::DoNotOptimize(gxx.data());
  }
  state.counters["tables"] = e.havetrig() ? 1 : 0;
}
BENCHMARK(BM_redfitSpectrumLarge)->Unit(benchmark::kSecond)->Iterations(1);

// 100,000 values padded to 2^18 points, 100 scales.
void BM_WAVELET(benchmark::State& state)
{
  const int n = 100000, mother = static_cast<int>(state.range(0));
  TarrayD y = benchsample(n);
  TarrayDD re, im;
  TarrayD scale, period, coi;
  for (auto _ : state) {
    wavelet::WAVELET(n, y, 1, mother, mother == wavelet::dog ? 2 : 6, 2, 0.0625, 100, wavelet::paddedlength(n), re,
                     im, scale, period, coi);
    benchmark::DoNotOptimize(re.data());
  }
}
BENCHMARK(BM_WAVELET)->Arg(wavelet::morlet)->Arg(wavelet::dog)->Unit(benchmark::kMillisecond);

// What the window computes for a series of n values: all its scales, levels and ratios.
void BM_waveletwindow(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::vector<double> values(static_cast<std::size_t>(n));
  const TarrayD y = benchsample(n);
  std::copy(y.begin() + 1, y.end(), values.begin());
  TarrayD vec;
  QString error;
  wavelet::prepare(values, vec, error);
  wavelet::Result r;
  for (auto _ : state) {
    wavelet::compute(vec, wavelet::Options{}, r);
    benchmark::DoNotOptimize(r.allsig.data());
  }
  state.counters["scales"] = r.nscale;
}
BENCHMARK(BM_waveletwindow)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The scalogram of 100,000 values with cone and significance contour.
void BM_waveletscalogram(benchmark::State& state)
{
  const int n = 100000;
  std::vector<double> values(static_cast<std::size_t>(n));
  const TarrayD y = benchsample(n);
  std::copy(y.begin() + 1, y.end(), values.begin());
  TarrayD vec;
  QString error;
  wavelet::prepare(values, vec, error);
  wavelet::Result r;
  wavelet::compute(vec, wavelet::Options{}, r);
  grcontextP grc = grcreate(QImage(419, 380, QImage::Format_ARGB32), nullptr);
  for (auto _ : state) {
    wavelet::columnsplot(grc, r, 1, false, true, true);
    benchmark::DoNotOptimize(grc->grobjects.size());
  }
  grfree(grc);
}
BENCHMARK(BM_waveletscalogram)->Unit(benchmark::kMillisecond);

// Periodograms, tapers and the adaptive spectrum of 1,000,000 values with 5 tapers.
void BM_multitaperwindow(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::vector<double> values(static_cast<std::size_t>(n));
  const TarrayD y = benchsample(n);
  std::copy(y.begin() + 1, y.end(), values.begin());
  TarrayD vec;
  QString error;
  multitaperwin::prepare(values, vec, error);
  multitaperwin::Result r;
  for (auto _ : state) {
    multitaperwin::compute(vec, 5, r, error);
    benchmark::DoNotOptimize(r.spec.data());
  }
}
BENCHMARK(BM_multitaperwindow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The Walsh power spectrum of 1,000,000 binary values (padded to 2^20).
void BM_walshwindow(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  std::vector<double> values(static_cast<std::size_t>(n));
  const TarrayD y = benchsample(n);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = y[i + 1] > 0 ? 1 : 0;
  walshwin::Result r;
  QString error;
  for (auto _ : state) {
    walshwin::compute(values, r, error);
    benchmark::DoNotOptimize(r.sequency.data());
  }
}
BENCHMARK(BM_walshwindow)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The spectrogram of 1,000,000 values with a Hanning window of 32 and 1024 points; the kept
// powers stay within stftwin::maxcells (512 MB) however long the series.
void BM_stftwindow(benchmark::State& state)
{
  const int n = 1000000;
  std::vector<double> values(static_cast<std::size_t>(n));
  const TarrayD y = benchsample(n);
  std::copy(y.begin() + 1, y.end(), values.begin());
  TarrayD vec;
  QString error;
  stftwin::prepare(values, vec, error);
  stftwin::Result r;
  for (auto _ : state) {
    stftwin::compute(vec, 2, static_cast<int>(state.range(0)), r, error);
    benchmark::DoNotOptimize(r.power->data());
  }
}
BENCHMARK(BM_stftwindow)->Arg(32)->Arg(1024)->Unit(benchmark::kSecond)->Iterations(1);

// R over 500 periods for 10,000 event times and for each of the 1000 simulated series.
void BM_pointspectrum(benchmark::State& state)
{
  const int n = 10000;
  const TarrayD y = benchsample(n);
  TarrayD t = newvector(n);
  double s = 0;
  for (int i = 1; i <= n; ++i) t[static_cast<std::size_t>(i)] = s += 1 + std::fabs(y[static_cast<std::size_t>(i)]);
  pointspectrum::Result r;
  for (auto _ : state) {
    pointspectrum::compute2(t, {}, r);
    benchmark::DoNotOptimize(r.sigvec.data());
  }
}
BENCHMARK(BM_pointspectrum)->Unit(benchmark::kSecond)->Iterations(1);

// The weighted wavelet Z transform: 401 shifts x 1001 frequencies, about 400,000 local fits.
void BM_wwz(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const TarrayD y = benchsample(n);
  TarrayD t = newvector(n), x = newvector(n);
  double s = 0;
  for (int i = 1; i <= n; ++i) {
    t[static_cast<std::size_t>(i)] = s += 0.5 + std::fabs(y[static_cast<std::size_t>(i)]);
    x[static_cast<std::size_t>(i)] = std::sin(s / 7) + y[static_cast<std::size_t>(i)];
  }
  wwzwin::Result r;
  for (auto _ : state) {
    wwzwin::wwt(t, x, r);
    benchmark::DoNotOptimize(r.all.data());
  }
}
BENCHMARK(BM_wwz)->Arg(1000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
