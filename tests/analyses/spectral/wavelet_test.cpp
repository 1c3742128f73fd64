// The continuous wavelet transform against a direct time-domain convolution (numpy), its scales,
// cone and significance levels against the chi-square formula (scipy), a sine's peak, white noise
// against the 95% level, and the multitaper window's computation against scipy's tapers and
// F quantiles and numpy's periodogram.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "analyses/spectral/multitaperwin.h"
#include "analyses/spectral/wavelet.h"
#include "numerics/multitaper.h"

#include "spectral/wavelet.inc"

namespace {

using namespace wavelet;
std::size_t at(int i) { return static_cast<std::size_t>(i); }

TarrayD onebased(const std::vector<double>& v)
{
  TarrayD out = newvector(static_cast<int>(v.size()));
  std::copy(v.begin(), v.end(), out.begin() + 1);
  return out;
}

TEST(Wavelet, FactorialsAndMotherConstants)
{
  EXPECT_EQ(factoril(-1), 1);
  EXPECT_EQ(factoril(0), 1);
  EXPECT_EQ(factoril(1), 1);
  EXPECT_EQ(factoril(7), 5040);
  struct Case {
    int mother;
    double param, fourier, cone;
  };
  const Case cases[] = {{morlet, 6, 1.033044, 0.730472},
                        {paul, 4, 1.396263, 1.974615},
                        {dog, 2, 3.973835, 2.809926},
                        {dog, 6, 2.464468, 1.742642}};
  TarrayD kwave = newvector(8), daughter(16, 0.0);
  for (const Case& c : cases) {
    double period = 0, coi = 0;
    wave_function(8, 1, c.mother, c.param, 3.0, kwave, period, coi, daughter);
    EXPECT_NEAR(period / 3.0, c.fourier, 1e-6) << c.mother << " " << c.param;
    EXPECT_NEAR(coi, c.cone, 1e-6) << c.mother << " " << c.param;
  }
}

// Each mother's transform against a convolution in the time domain. The program's coefficient
// is twice the complex conjugate of Torrence and Compo's (its transform kernels have the other
// sign), so its power is four times theirs.
TEST(Wavelet, TransformMatchesTimeDomainConvolution)
{
  const TarrayD y = onebased(kWaveSeries);
  const int n = 64;
  struct Case {
    int mother;
    double param;
    const std::vector<double>*re8, *im8, *re16, *im16;
  };
  const Case cases[] = {
      {morlet, 6, &kWave0_33_re, &kWave0_33_im, &kWave0_49_re, &kWave0_49_im},
      {paul, 4, &kWave1_33_re, &kWave1_33_im, &kWave1_49_re, &kWave1_49_im},
      {dog, 2, &kWave2_33_re, &kWave2_33_im, &kWave2_49_re, &kWave2_49_im},
      {dog, 6, &kWave3_33_re, &kWave3_33_im, &kWave3_49_re, &kWave3_49_im},
  };
  for (const Case& c : cases) {
    TarrayDD re, im;
    TarrayD scale, period, coi;
    WAVELET(n, y, 1, c.mother, c.param, 2, 0.0625, 49, paddedlength(n), re, im, scale, period, coi);
    EXPECT_NEAR(scale[33], 8, 1e-12);
    EXPECT_NEAR(scale[49], 16, 1e-12);
    for (auto [j, ere, eim] : {std::tuple{33, c.re8, c.im8}, std::tuple{49, c.re16, c.im16}}) {
      double big = 0, worst = 0;
      for (int t = 1; t <= n; ++t) big = std::max(big, std::hypot((*ere)[at(t - 1)], (*eim)[at(t - 1)]));
      for (int t = 1; t <= n; ++t)
        worst = std::max(worst, std::hypot(re[at(t)][at(j)] - (*ere)[at(t - 1)], im[at(t)][at(j)] - (*eim)[at(t - 1)]));
      EXPECT_LT(worst, 1e-6 * big) << "mother " << c.mother << " m " << c.param << " scale index " << j;
    }
    if (c.mother == dog) { // real daughters over all frequencies: a real transform
      for (int t = 1; t <= n; ++t) EXPECT_NEAR(im[at(t)][33], 0, 1e-12);
    }
  }
}

TEST(Wavelet, ScalesPaddingAndCone)
{
  EXPECT_EQ(scalecount(32), 48);
  EXPECT_EQ(paddedlength(32), 128);
  EXPECT_EQ(scalecount(64), 64);
  EXPECT_EQ(paddedlength(64), 256);
  EXPECT_EQ(paddedlength(65), 256);
  EXPECT_EQ(paddedlength(40000), 131072);
  EXPECT_EQ(paddedlength(100000), 262144);

  TarrayD y = newvector(32);
  for (int t = 1; t <= 32; ++t) y[at(t)] = std::sin(t * 0.7);
  TarrayDD re, im;
  TarrayD scale, period, coi;
  WAVELET(32, y, 1, morlet, 6, 2, 0.0625, 48, 128, re, im, scale, period, coi);
  EXPECT_NEAR(scale[48], 15.3217, 1e-4);

  TarrayD five = newvector(5);
  WAVELET(5, five, 1, morlet, 6, 2, 0.0625, 2, 8, re, im, scale, period, coi);
  const double expect[] = {0.00001, 0.730472, 1.460944, 0.730472, 0.00001};
  for (int t = 1; t <= 5; ++t) EXPECT_NEAR(coi[at(t)], expect[t - 1], 1e-6);
}

// A sine of period 16: the Morlet power peaks where scale × 1.033 is the period, is nearly
// constant away from the ends, and a cosine gives the same power.
TEST(Wavelet, MorletPeakOfASine)
{
  const int n = 512, P = 16;
  TarrayD s = newvector(n), c = newvector(n);
  for (int t = 1; t <= n; ++t) {
    s[at(t)] = std::sin(2 * std::numbers::pi * t / P);
    c[at(t)] = std::cos(2 * std::numbers::pi * t / P);
  }
  const int J = scalecount(n);
  TarrayDD re, im, re2, im2;
  TarrayD scale, period, coi;
  WAVELET(n, s, 1, morlet, 6, 2, 0.0625, J, paddedlength(n), re, im, scale, period, coi);
  WAVELET(n, c, 1, morlet, 6, 2, 0.0625, J, paddedlength(n), re2, im2, scale, period, coi);
  auto power = [&](const TarrayDD& a, const TarrayDD& b, int t, int j) {
    return a[at(t)][at(j)] * a[at(t)][at(j)] + b[at(t)][at(j)] * b[at(t)][at(j)];
  };
  int best = 1;
  for (int j = 1; j <= J; ++j)
    if (power(re, im, n / 2, j) > power(re, im, n / 2, best)) best = j;
  EXPECT_NEAR(period[at(best)], P, P * 0.045); // within one scale step (2^(1/16))
  EXPECT_NEAR(period[at(best)] / scale[at(best)], 1.033044, 1e-6);
  const double mid = power(re, im, n / 2, best);
  for (int t = 100; t <= n - 100; t += 37) {
    EXPECT_NEAR(power(re, im, t, best), mid, 0.01 * mid);
    EXPECT_NEAR(power(re2, im2, t, best), mid, 0.01 * mid);
  }
}

// Longer than the fixed work storage once allowed (npad 131072 and 262144): in mid-series the
// coefficients of a small scale are those of a short piece around the same times. (Scales from 4
// up: at scale 2 the Morlet daughter is cut off at the Nyquist frequency, and its long tails
// carry the piece's ends.)
TEST(Wavelet, LongSeriesAreTransformed)
{
  for (int n : {40000, 70000}) {
    TarrayD y = newvector(n);
    for (int t = 1; t <= n; ++t) y[at(t)] = std::sin(t * 0.3) + 0.5 * std::sin(t * 0.011);
    TarrayDD re, im, re2, im2;
    TarrayD scale, period, coi;
    WAVELET(n, y, 1, morlet, 6, 2, 0.0625, 33, paddedlength(n), re, im, scale, period, coi);
    const int from = n / 2 - 1024, m = 2048;
    TarrayD piece = newvector(m);
    for (int t = 1; t <= m; ++t) piece[at(t)] = y[at(from + t)];
    // The two means differ; a constant has no coefficient at these scales.
    WAVELET(m, piece, 1, morlet, 6, 2, 0.0625, 33, paddedlength(m), re2, im2, scale, period, coi);
    for (int t = 900; t <= 1100; t += 50)
      for (int j : {17, 33}) {
        EXPECT_NEAR(re[at(from + t)][at(j)], re2[at(t)][at(j)], 1e-6) << n << " " << t << " " << j;
        EXPECT_NEAR(im[at(from + t)][at(j)], im2[at(t)][at(j)], 1e-6) << n << " " << t << " " << j;
      }
  }
}

// Torrence and Compo's levels: variance × background × chi-square(dof, 0.95) / dof.
TEST(Wavelet, SignificanceLevelsFollowTheChiSquareFormula)
{
  const int n = 64;
  const TarrayD y = onebased(kWaveSeries);
  double mean = 0, var = 0;
  for (int t = 1; t <= n; ++t) mean += y[at(t)] / n;
  for (int t = 1; t <= n; ++t) var += (y[at(t)] - mean) * (y[at(t)] - mean) / n;
  TarrayD period = newvector(3);
  period[1] = 2;
  period[2] = 7.5;
  period[3] = 40;
  for (auto [mother, dofmin, chi] : {std::tuple{morlet, 2, kChi2_05[1]}, std::tuple{paul, 2, kChi2_05[1]},
                                     std::tuple{dog, 1, kChi2_05[0]}}) {
    for (double lag : {0.0, 0.72}) {
      TarrayD dof, theor, signif;
      double ymean = 0, variance = 0;
      ASSERT_TRUE(WAVE_SIGNIF(n, y, 1, mother, 6, 3, period, lag, 0.05, dof, theor, signif, ymean, variance));
      EXPECT_NEAR(ymean, mean, 1e-12);
      EXPECT_NEAR(variance, var, 1e-12 * var);
      for (int j = 1; j <= 3; ++j) {
        const double bg = var * (1 - lag * lag) /
                          (1 - 2 * lag * std::cos(2 * std::numbers::pi / period[at(j)]) + lag * lag);
        EXPECT_NEAR(theor[at(j)], bg, 1e-12 * bg);
        EXPECT_EQ(dof[at(j)], dofmin);
        EXPECT_NEAR(signif[at(j)], bg * chi / dofmin, 1e-3 * bg * chi / dofmin) << mother << " " << lag;
      }
    }
  }
}

// White noise from a seeded generator: about 5% of the area inside the cone lies above the 95%
// level, for each mother (the power, four times Torrence and Compo's, meets levels scaled alike).
TEST(Wavelet, WhiteNoiseExceedsTheLevelFivePercentOfTheTime)
{
  std::mt19937 gen(20261212);
  std::normal_distribution<double> normal;
  const int n = 8192;
  std::vector<TarrayD> series;
  for (int k = 0; k < 3; ++k) {
    std::vector<double> values(at(n));
    for (double& v : values) v = normal(gen);
    QString error;
    series.emplace_back();
    ASSERT_TRUE(prepare(values, series.back(), error));
  }
  for (int basis = 0; basis < 4; ++basis) {
    // Scales below 32: the larger ones hold too few independent values to count on.
    long inside = 0, above = 0;
    for (const TarrayD& vec : series) {
      Options o;
      o.basis = basis;
      Result r;
      compute(vec, o, r);
      for (int i = 1; i <= r.nscale && r.scale[at(i)] < 32; ++i)
        for (int t = 1; t <= n; ++t)
          if (r.period[at(i)] <= r.coi[at(t)]) {
            ++inside;
            above += r.allsig[at(i)][at(t)] > 1;
          }
    }
    ASSERT_GT(inside, 0);
    EXPECT_NEAR(static_cast<double>(above) / inside, 0.05, 0.008) << "basis " << basis;
  }
}

TEST(Wavelet, PrepareRefusesShortAndStraightSeries)
{
  TarrayD vec;
  QString error;
  std::vector<double> v(31, 1.0);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = std::sin(i * 1.0);
  EXPECT_FALSE(prepare(v, vec, error));
  EXPECT_EQ(error, "At least 32 values must be given");
  for (double slope : {0.0, 2.5}) {
    std::vector<double> line(40);
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = 1e6 + slope * static_cast<double>(i);
    error.clear();
    EXPECT_FALSE(prepare(line, vec, error));
    EXPECT_EQ(error, "The series is a straight line (no variation after detrending)");
  }
  // Gaps are filled by interpolation, so they count towards the 32 values.
  std::vector<double> gaps(32);
  for (std::size_t i = 0; i < gaps.size(); ++i) gaps[i] = std::sin(static_cast<double>(i) * 0.9);
  gaps[5] = gaps[6] = MISSING_VALUE;
  ASSERT_TRUE(prepare(gaps, vec, error));
  EXPECT_EQ(highindex(vec), 32);
  for (int t = 1; t <= 32; ++t) EXPECT_FALSE(ismissing(vec[at(t)]));
}

// The table keeps power and level on one scale: the level column is four times Torrence and
// Compo's.
TEST(Wavelet, ResultLevelsAndRatios)
{
  std::vector<double> v(64);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = kWaveSeries[i];
  TarrayD vec;
  QString error;
  ASSERT_TRUE(prepare(v, vec, error));
  Result r;
  Options o;
  o.lag = 0.3;
  compute(vec, o, r);
  ASSERT_EQ(r.nscale, 64);
  TarrayD dof, theor, signif;
  double ym = 0, var = 0;
  WAVE_SIGNIF(64, vec, 1, morlet, 6, r.nscale, r.period, 0.3, 0.05, dof, theor, signif, ym, var);
  for (int i : {1, 30, 64}) {
    EXPECT_NEAR(r.signif[at(i)], 4 * signif[at(i)], 1e-12 * signif[at(i)]);
    EXPECT_NEAR(r.allsig[at(i)][10] * r.signif[at(i)], r.all[10][at(r.nscale - i + 1)], 1e-9);
  }
  o.power = false;
  Result real;
  compute(vec, o, real);
  // Without "Power" the real part is shown; its square is at most the power.
  for (int i = 1; i <= r.nscale; i += 9)
    EXPECT_LE(real.all[10][at(i)] * real.all[10][at(i)], r.all[10][at(i)] * (1 + 1e-12));
  EXPECT_EQ(real.allsig, r.allsig);
}

// ---- the multitaper window's computation ----

TEST(MultitaperWindow, HelpersAndLengths)
{
  using namespace multitaperwin;
  for (auto [in, out] : {std::pair{1, 2}, std::pair{2, 2}, std::pair{3, 4}, std::pair{64, 64}, std::pair{65, 128}})
    EXPECT_EQ(get_pow_2(in), out) << in;
  double x[] = {1, 2, 6};
  EXPECT_EQ(remove_mean(x, 3), 3);
  EXPECT_EQ(x[2], 3);
  EXPECT_EQ(remove_mean(x, 1), 0);
  // Fewer than 22 samples: only the first and last weight is 0.
  for (int k = 0; k < 20; ++k) EXPECT_EQ(get_cos_taper(20, k, 0.05), k == 0 || k == 19 ? 0.0 : 1.0) << k;
  EXPECT_EQ(get_cos_taper(20, -1, 0.05), 0);
  EXPECT_EQ(get_cos_taper(20, 21, 0.05), 0);
  for (auto [n, klen] : {std::pair{100, 256}, std::pair{64, 128}, std::pair{65, 256}}) {
    std::vector<double> v(at(n));
    for (int i = 0; i < n; ++i) v[at(i)] = std::sin(i * 0.7) + 0.1 * std::cos(i * 2.1);
    TarrayD vec;
    QString error;
    ASSERT_TRUE(prepare(v, vec, error));
    multitaperwin::Result r;
    ASSERT_TRUE(compute(vec, 5, r, error)) << error.toStdString();
    EXPECT_EQ(r.klen, klen);
    EXPECT_EQ(highindex(r.freqvec), klen / 2 + 1);
    EXPECT_EQ(r.freqvec.back(), 0.5);
  }
}

// The critical levels of the table against scipy.stats.f.isf(p, 2, 2K - 2), to their two
// decimals.
TEST(MultitaperWindow, CriticalLevelsAgainstScipy)
{
  for (int k = 2; k <= 8; ++k) {
    EXPECT_NEAR(multitaperwin::p95level(k), kF95[at(k - 2)], 0.006) << k;
    EXPECT_NEAR(multitaperwin::p99level(k), kF99[at(k - 2)], 0.006) << k;
  }
  EXPECT_EQ(multitaperwin::p95level(5), 4.46);
  EXPECT_EQ(multitaperwin::p99level(5), 8.65);
}

// Tapers against scipy.signal.windows.dpss(100, 3, 5) times √100: both scale each taper to a sum
// of squares of n. scipy starts every taper positive; the library keeps the first taper's sign
// and gives the others the opposite one, which neither the eigenspectra nor the F statistic see.
TEST(MultitaperWindow, TapersAgainstScipy)
{
  const int n = 100, K = 5;
  TarrayD lambda = newvector(K), tapers(at(K * n), 0.0), tapsum(at(K), 0.0);
  ASSERT_TRUE(dpsstapers(n, K, lambda, 3, tapers, tapsum));
  for (int k = 0; k < K; ++k) {
    double worst = 0, flipped = 0;
    for (int i = 0; i < n; ++i) {
      worst = std::max(worst, std::fabs(tapers[at(k * n + i)] - kDpss100[at(k * n + i)]));
      flipped = std::max(flipped, std::fabs(tapers[at(k * n + i)] + kDpss100[at(k * n + i)]));
    }
    EXPECT_LT(k == 0 ? worst : flipped, 1e-6) << "taper " << k;
  }
}

TEST(MultitaperWindow, PeriodogramAgainstNumpy)
{
  std::vector<double> v(100);
  // The fixture's series of 100 values, regenerated by the same formula.
  for (int t = 1; t <= 100; ++t)
    v[at(t - 1)] = std::sin(2 * std::numbers::pi * t / 11.3) + 0.6 * std::cos(2 * std::numbers::pi * t / 23.0 + 0.4) +
                   0.3 * std::sin(0.37 * t * t / 100);
  TarrayD vec;
  QString error;
  ASSERT_TRUE(multitaperwin::prepare(v, vec, error));
  multitaperwin::Result r;
  ASSERT_TRUE(multitaperwin::compute(vec, 3, r, error));
  ASSERT_EQ(kPgram100.size(), 129u);
  double big = *std::max_element(kPgram100.begin(), kPgram100.end());
  for (int i = 0; i <= 128; ++i) EXPECT_NEAR(r.naive_spec2[at(i + 1)], kPgram100[at(i)], 1e-10 * big) << i;
  // h = 3: seven values, the ends of the spectrum never enter a mean.
  double mean = 0;
  for (int j = 7; j <= 13; ++j) mean += kPgram100[at(j)] / 7;
  EXPECT_NEAR(r.smoothspec[11], mean, 1e-10 * big);
  EXPECT_NEAR(r.smoothspec[1], (kPgram100[1] + kPgram100[2] + kPgram100[3]) / 3, 1e-10 * big);
  // The multitaper spectrum and F statistic are the library's, on the same centred series.
  for (int i = 1; i <= 129; ++i) {
    EXPECT_TRUE(std::isfinite(r.spec[at(i)]) && r.spec[at(i)] >= 0);
    EXPECT_TRUE(std::isfinite(r.Fvalues[at(i)]));
  }
}

TEST(MultitaperWindow, RefusesStraightAndTooShortSeries)
{
  using namespace multitaperwin;
  TarrayD vec;
  QString error;
  EXPECT_FALSE(prepare({3.0}, vec, error));
  EXPECT_EQ(error, "More than one value must be given");
  for (const std::vector<double>& line : {std::vector<double>{4, 4, 4, 4, 4, 4}, std::vector<double>{1, 3, 5, 7, 9, 11}}) {
    EXPECT_FALSE(prepare(line, vec, error));
    EXPECT_EQ(error, "The series is a straight line (no variation after detrending)");
  }
  ASSERT_TRUE(prepare({1, 5, 2, 4}, vec, error));
  multitaperwin::Result r;
  for (int k : {5, 4, 3}) {
    error.clear();
    EXPECT_FALSE(compute(vec, k, r, error));
    // Too short for the tapers, or (three tapers, bandwidth 3/4) tapers that do not converge:
    // one message either way.
    EXPECT_FALSE(error.isEmpty());
  }
  EXPECT_EQ(error, "Error in dpsstapers: a taper did not converge");
  EXPECT_TRUE(compute(onebased({1, 5, 2, 4, 3, 0, 2, 6, 1, 3, 5, 2}), 5, r, error));
}

} // namespace
