// REDFIT computations: the segment-averaged tapered Lomb spectrum against scipy (with tables and
// with phases generated on the fly), the chi-square levels against scipy, the runs test, tau of
// simulated AR(1) series, and the refusals and failures of the red-noise fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/spectral/redfit.h"
#include "numerics/distributions.h"
#include "numerics/random.h"

#include "spectral/redfit.inc"

namespace {

TarrayD onebased(const std::vector<double>& v)
{
  TarrayD a = newvector(static_cast<int>(v.size()));
  std::copy(v.begin(), v.end(), a.begin() + 1);
  return a;
}

redfit::Series fixtureseries()
{
  redfit::Series s;
  s.t = onebased(kRedfitT);
  s.x = onebased(kRedfitX);
  s.np = static_cast<int>(kRedfitT.size());
  return s;
}

// Uneven times with mean step 1: steps of 0.3 to 1.7.
redfit::Series ar1series(int np, double tau, std::uint32_t seed)
{
  redfit::Series s;
  s.np = np;
  s.t = newvector(np);
  s.x = newvector(np);
  double t = 0;
  for (int i = 1; i <= np; ++i) {
    t += 1 + 0.7 * std::sin(2.3 * i);
    s.t[static_cast<std::size_t>(i)] = t;
  }
  seedPlatformRandom(seed);
  redfit::Estimator e;
  e.makear1(s.t, np, tau, s.x);
  return s;
}

struct TableLimit {
  explicit TableLimit(std::size_t n) : old(redfit::Estimator::tablelimit) { redfit::Estimator::tablelimit = n; }
  ~TableLimit() { redfit::Estimator::tablelimit = old; }
  std::size_t old;
};

TEST(Redfit, SpectrumMatchesScipyWithTablesAndOnTheFly)
{
  const redfit::Series s = fixtureseries();
  for (const auto& c : kRedfitSpectra) {
    SCOPED_TRACE(testing::Message() << "n50 " << c.n50 << " window " << c.iwin << " ofac " << c.ofac);
    const redfit::Geometry g = redfit::geometry(s.t, s.np, c.ofac, 1, c.n50);
    ASSERT_EQ(g.nseg, c.nseg);
    ASSERT_EQ(g.nfreq, static_cast<int>(c.gxx.size()));
    EXPECT_NEAR(g.df, c.df, 1e-14 * c.df);
    const double top = *std::max_element(c.gxx.begin(), c.gxx.end());
    for (std::size_t limit : {redfit::Estimator::tablelimit, std::size_t(0)}) {
      TableLimit bound(limit);
      redfit::Estimator e;
      TarrayD frq, gxx;
      e.spectr(true, s.t, s.x, s.np, c.ofac, 1, c.n50, c.iwin, frq, gxx);
      EXPECT_EQ(e.havetrig(), limit > 0);
      ASSERT_EQ(highindex(gxx), g.nfreq);
      EXPECT_EQ(frq[1], 0.0);
      EXPECT_NEAR(frq[2], c.df, 1e-14 * c.df);
      for (int i = 1; i <= g.nfreq; ++i)
        ASSERT_NEAR(gxx[static_cast<std::size_t>(i)], c.gxx[static_cast<std::size_t>(i - 1)], 1e-9 * top) << i;
      // Not quite zero at frequency 0: the tapered residuals do not sum to zero.
      if (c.iwin != 0) {
        EXPECT_GT(gxx[1], 1e-12 * top);
      }
      // The tables serve a second series on the same times.
      TarrayD x2 = s.x, frq2, g2, frq3, g3;
      for (int i = 1; i <= s.np; ++i) x2[static_cast<std::size_t>(i)] *= std::cos(0.7 * i);
      e.spectr(false, s.t, x2, s.np, c.ofac, 1, c.n50, c.iwin, frq2, g2);
      redfit::Estimator fresh;
      fresh.spectr(true, s.t, x2, s.np, c.ofac, 1, c.n50, c.iwin, frq3, g3);
      for (int i = 1; i <= g.nfreq; ++i)
        ASSERT_NEAR(g2[static_cast<std::size_t>(i)], g3[static_cast<std::size_t>(i)], 1e-12 * top) << i;
      // Simulated series go through the tables together, with the same sums in the same order.
      TarrayD x3 = s.x;
      std::reverse(x3.begin() + 1, x3.end());
      std::vector<TarrayD> batch;
      e.spectrbatch(s.t, {x2, s.x, x3}, s.np, c.ofac, 1, c.n50, batch);
      ASSERT_EQ(batch.size(), 3u);
      EXPECT_EQ(batch[0], g2);
      EXPECT_EQ(batch[1], gxx);
    }
  }
}

TEST(Redfit, WindowsSegmentsBandwidthAndDegreesOfFreedom)
{
  const redfit::Series s = fixtureseries();
  // One segment is the whole series; two segments of trunc(2 np / 3).
  EXPECT_EQ(redfit::geometry(s.t, s.np, 2, 1, 1).nseg, s.np);
  EXPECT_EQ(redfit::geometry(s.t, s.np, 2, 1, 2).nseg, 2 * s.np / 3);
  // The rectangle's weights are all 1; every window's squared weights sum to the segment length.
  for (int iwin = 0; iwin <= 4; ++iwin) {
    TarrayD ts = newvector(20);
    for (int j = 1; j <= 20; ++j) ts[static_cast<std::size_t>(j)] = s.t[static_cast<std::size_t>(j)];
    TarrayDD ww = newmatrix(20, 2);
    redfit::winwgt(ts, iwin, 2, ww);
    double sum2 = 0;
    for (int j = 1; j <= 20; ++j) {
      sum2 += ww[static_cast<std::size_t>(j)][2] * ww[static_cast<std::size_t>(j)][2];
      if (iwin == 0) {
        EXPECT_DOUBLE_EQ(ww[static_cast<std::size_t>(j)][2], 1.0);
      }
      EXPECT_EQ(ww[static_cast<std::size_t>(j)][1], 0.0);
    }
    EXPECT_NEAR(sum2, 20, 1e-12);
  }
  EXPECT_DOUBLE_EQ(redfit::winbw(2, 0.01, 4), 2 * 0.01 * 4);
  EXPECT_DOUBLE_EQ(redfit::winbw(0, 0.5, 1), 0.605);
  EXPECT_EQ(redfit::winbw(5, 0.5, 1), 0.0);
  double dof = 0;
  redfit::getdof(0, 1, dof);
  EXPECT_DOUBLE_EQ(dof, 2);
  redfit::getdof(1, 2, dof);
  EXPECT_NEAR(dof, 3.5767, 5e-5);
}

TEST(Redfit, ChiSquareLevelsMatchScipy)
{
  for (const auto& c : kRedfitChi2) {
    double dof = 0;
    redfit::getdof(c.iwin, c.n50, dof);
    ASSERT_NEAR(dof, c.dof, 1e-12 * c.dof);
    int err = 0;
    const double q = GETCHI2(dof, c.p, err);
    EXPECT_EQ(err, 0);
    // The quantile is found to within 0.001 min(p, 1 - p) of the tail probability.
    const double tol = 0.001 * std::min(c.p, 1 - c.p) / c.pdf;
    EXPECT_NEAR(q, c.isf, 1.05 * tol + 1e-12 * c.isf) << "dof " << dof << " p " << c.p;
  }
}

TEST(Redfit, RunsTestAndItsInterval)
{
  struct Case {
    int nout, lo, hi;
  };
  for (const Case& c : {Case{100, 40, 61}, Case{51, 18, 33}, Case{2, 0, 3}}) {
    int lo = 0, hi = 0;
    redfit::runsinterval(c.nout, lo, hi);
    EXPECT_EQ(lo, c.lo) << c.nout;
    EXPECT_EQ(hi, c.hi) << c.nout;
  }
  // Signs + + - 0 0 + -: five runs (equal values form their own run).
  const TarrayD a = onebased({2, 3, 1, 5, 5, 9, 0}), b = onebased({1, 1, 2, 5, 5, 1, 4});
  EXPECT_EQ(redfit::runs(a, b, 7), 5);
  EXPECT_EQ(redfit::runs(a, b, 1), 1);
}

TEST(Redfit, TauOfSimulatedRedNoise)
{
  // Long series with known persistence on uneven times; the estimate is statistical.
  struct Case {
    double tau;
    int n50;
    std::uint32_t seed;
  };
  for (const Case& c : {Case{2, 1, 11}, Case{5, 2, 12}, Case{10, 3, 13}, Case{3, 4, 14}}) {
    scripted().clear();
    const redfit::Series s = ar1series(4000, c.tau, c.seed);
    redfit::Estimator e;
    double tau = 0;
    ASSERT_TRUE(e.gettau(s.t, s.x, s.np, c.n50, tau)) << c.tau;
    EXPECT_NEAR(tau / c.tau, 1, 0.15) << c.tau << " estimated " << tau;
    EXPECT_EQ(e.failedsegments, 0);
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
  }
}

TEST(Redfit, RedNoiseLevelsOfAComputation)
{
  const redfit::Series s = ar1series(300, 4, 21);
  redfit::Options o;
  o.ofac = 2;
  o.n50 = 3;
  o.iwin = 1;
  o.mctest = true;
  seedPlatformRandom(5);
  redfit::Estimator e;
  redfit::Result r;
  std::vector<int> percents;
  bool tauknown = false;
  scripted().clear();
  ASSERT_TRUE(e.compute(s, o, r, [&](int p) { percents.push_back(p); }, tauknown));
  EXPECT_TRUE(tauknown);
  EXPECT_EQ(percents, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
  EXPECT_NEAR(r.tau, 4, 1.5);
  const int nout = r.nout;
  const double df = r.freq[2];
  double area = 0, areath = 0;
  for (int i = 1; i <= nout; ++i) {
    area += df * r.gxx[static_cast<std::size_t>(i)];
    areath += df * r.gredth[static_cast<std::size_t>(i)];
    const auto k = static_cast<std::size_t>(i);
    EXPECT_LE(r.ci80[k], r.ci90[k]);
    EXPECT_LE(r.ci90[k], r.ci95[k]);
    EXPECT_LE(r.ci95[k], r.ci99[k]);
    EXPECT_NEAR(r.gxxc[k], r.gxx[k] / r.corr[k], 1e-12 * r.gxxc[k]);
  }
  // The theoretical spectrum carries the data's variance; its ends are ((1 + rho) / (1 - rho))^2 apart.
  EXPECT_NEAR(areath, area, 1e-9 * area);
  const redfit::Geometry g = redfit::geometry(s.t, s.np, o.ofac, 1, o.n50);
  const double rho = std::exp(-g.avgdt / r.tau);
  EXPECT_NEAR(r.gredth[1] / r.gredth[static_cast<std::size_t>(nout)], std::pow((1 + rho) / (1 - rho), 2), 1e-9);
  double dof = 0;
  redfit::getdof(1, 3, dof);
  int err = 0;
  EXPECT_DOUBLE_EQ(r.fac95, GETCHI2(dof, 0.05, err) / dof);
  EXPECT_DOUBLE_EQ(r.faccrit, GETCHI2(dof, 1.0 / g.nseg, err) / dof);
  EXPECT_DOUBLE_EQ(r.falsealarm, (1 - 1.0 / g.nseg) * 100);
  for (int i = 1; i <= nout; ++i) {
    const double c = r.corr[static_cast<std::size_t>(i)];
    EXPECT_TRUE(c > 0 && std::isfinite(c)) << i;
  }
  EXPECT_FALSE(r.runsshown());

  // Without Monte Carlo: one simulation, levels left empty; the same seed gives the same result.
  o.mctest = false;
  redfit::Result r1, r2;
  seedPlatformRandom(9);
  ASSERT_TRUE(e.compute(s, o, r1, {}, tauknown));
  seedPlatformRandom(9);
  ASSERT_TRUE(e.compute(s, o, r2, {}, tauknown));
  EXPECT_EQ(r1.gxxc, r2.gxxc);
  EXPECT_EQ(r1.ci95, TarrayD(static_cast<std::size_t>(r1.nout) + 1, 0.0));
}

// Values in units of any size: tau and the levels relative to the spectrum are those of the
// unit scale, the spectra scaled (the persistence of series beyond about 1e154 or below 1e-154
// could not be estimated: their variance overflowed or vanished).
TEST(Redfit, ValuesOfAnyScale)
{
  const redfit::Series base = ar1series(300, 4, 21);
  redfit::Options o;
  o.ofac = 2;
  o.n50 = 3;
  o.iwin = 1;
  o.mctest = false;
  redfit::Estimator e;
  redfit::Result r0;
  bool tauknown = false;
  seedPlatformRandom(5);
  ASSERT_TRUE(e.compute(base, o, r0, {}, tauknown));
  for (const double f : {0x1p-500, 0x1p+500, 1e-160, 1e160}) {
    SCOPED_TRACE(f);
    redfit::Series s = base;
    for (int i = 1; i <= s.np; ++i) s.x[static_cast<std::size_t>(i)] *= f;
    redfit::Result r;
    seedPlatformRandom(5);
    scripted().clear();
    ASSERT_TRUE(e.compute(s, o, r, {}, tauknown)) << scripted().messageTexts().join(' ').toStdString();
    // Powers of ten round every value: the fit of tau (to its tolerance) moves a little.
    const bool exact = f == 0x1p-500 || f == 0x1p+500;
    EXPECT_NEAR(r.tau, r0.tau, (exact ? 1e-12 : 1e-6) * r0.tau);
    // Spectra of 1e320 or 1e-320 lie beyond the range of numbers.
    if (!exact) continue;
    for (int i = 1; i <= r.nout; i += 17) {
      const auto k = static_cast<std::size_t>(i);
      EXPECT_NEAR(r.gxx[k] / f / f, r0.gxx[k], 1e-12 * r0.gxx[k]) << i;
      EXPECT_NEAR(r.gredth[k] / f / f, r0.gredth[k], 1e-12 * r0.gredth[k]) << i;
      EXPECT_NEAR(r.corr[k], r0.corr[k], 1e-12 * r0.corr[k]) << i;
    }
  }
}

// Times in any unit (x 1e-6, x 1e6, days, seconds of years) give the spectrum and the red-noise
// line of the unit scale under every window, its frequencies divided and its powers times the
// factor. The test of the
// cross sum at a frequency without sine support was absolute, so that at x 1e-6 the value at the
// Nyquist frequency took the segment's sum (2 to 5 times the unit's); and the count of
// frequencies truncated 100.999... in seconds, dropping the Nyquist frequency (100 for 101).
TEST(Redfit, TimesInAnyUnit)
{
  // Yearly readings: even spacing, where the sine sums vanish at the Nyquist frequency.
  redfit::Series base = ar1series(100, 4, 21);
  for (int i = 1; i <= base.np; ++i) base.t[static_cast<std::size_t>(i)] = i;
  for (int iwin = 0; iwin <= 4; ++iwin) {
    SCOPED_TRACE(testing::Message() << "window " << iwin);
    redfit::Options o;
    o.ofac = 2;
    o.n50 = 1;
    o.iwin = iwin;
    o.mctest = false;
    redfit::Estimator e;
    redfit::Result r0;
    bool tauknown = false;
    seedPlatformRandom(5);
    ASSERT_TRUE(e.compute(base, o, r0, {}, tauknown));
    ASSERT_EQ(r0.nout, 101);
    double top = 0;
    for (int i = 1; i <= r0.nout; ++i) top = std::max(top, r0.gxx[static_cast<std::size_t>(i)]);
    for (const double f : {1e-6, 1e6, 86400.0, 31557600.0}) {
      SCOPED_TRACE(f);
      redfit::Series s = base;
      for (int i = 1; i <= s.np; ++i) s.t[static_cast<std::size_t>(i)] *= f;
      EXPECT_EQ(redfit::geometry(s.t, s.np, o.ofac, 1, o.n50).nfreq, 101);
      redfit::Result r;
      seedPlatformRandom(5);
      ASSERT_TRUE(e.compute(s, o, r, {}, tauknown));
      EXPECT_EQ(r.nout, r0.nout);
      if (r.nout != r0.nout) continue;
      EXPECT_NEAR(r.tau / f, r0.tau, 1e-7 * r0.tau);
      for (int i = 1; i <= r.nout; ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_NEAR(r.freq[k] * f, r0.freq[k], 1e-12 * r0.freq[static_cast<std::size_t>(r0.nout)]) << i;
        EXPECT_NEAR(r.gxx[k] / f, r0.gxx[k], 1e-9 * top) << i;
        // The red-noise line and with it the chi-squared levels (one simulation's correction
        // divides by powers of rounding size at some frequencies: it is not compared).
        EXPECT_NEAR(r.gredth[k] / f, r0.gredth[k], 1e-6 * r0.gredth[k]) << i;
      }
    }
  }
}

// Asked to stop, the simulations end at once: no result, what the caller held unchanged; never
// asked to stop, the question comes after every batch of simulations.
TEST(Redfit, SimulationsAskWhetherToGoOn)
{
  const redfit::Series s = ar1series(300, 4, 21);
  redfit::Options o;
  o.ofac = 2;
  o.n50 = 3;
  o.iwin = 1;
  o.mctest = true;
  redfit::Estimator e;
  redfit::Result r;
  r.nout = -7;
  bool tauknown = false;
  std::vector<double> asked;
  EXPECT_FALSE(e.compute(s, o, r, {}, tauknown, [&](double f) {
    asked.push_back(f);
    return false;
  }));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(r.nout, -7);
  asked.clear();
  ASSERT_TRUE(e.compute(s, o, r, {}, tauknown, [&](double f) {
    asked.push_back(f);
    return true;
  }));
  // After every batch of simulations, and within the spectra, the share done never falling.
  EXPECT_GE(static_cast<int>(asked.size()), redfit::nsimMonteCarlo / redfit::Estimator::simbatch);
  EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
  EXPECT_DOUBLE_EQ(asked.back(), 1.0);
}

TEST(Redfit, FailedSegmentsAreLeftOutAndCounted)
{
  // First half red noise, second half constant: the second of three segments' overlap keeps
  // variance, but the last segment (samples 101..200) is constant and gives no estimate.
  redfit::Series s = ar1series(200, 3, 31);
  for (int i = 101; i <= 200; ++i) s.x[static_cast<std::size_t>(i)] = 0.25;
  scripted().clear();
  redfit::Estimator e;
  double tau = 0;
  ASSERT_TRUE(e.gettau(s.t, s.x, s.np, 3, tau));
  EXPECT_EQ(e.failedsegments, 1);
  EXPECT_GT(tau, 0);
  EXPECT_TRUE(std::isfinite(tau));

  // Alternating values: rho < 0 is replaced (one warning for all segments) and the fit's minimum
  // lies at a negative a; no segment gives an estimate, so tau is not computable.
  redfit::Series alt = ar1series(120, 1, 32);
  for (int i = 1; i <= alt.np; ++i) alt.x[static_cast<std::size_t>(i)] = (i % 2 ? 1 : -1) + 0.01 * std::sin(i);
  scripted().clear();
  redfit::Estimator f;
  EXPECT_FALSE(f.gettau(alt.t, alt.x, alt.np, 2, tau));
  EXPECT_EQ(f.failedsegments, 2);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Warning: rho estimation: < 0"});

  redfit::Options o;
  o.n50 = 2;
  redfit::Result r;
  bool tauknown = true;
  EXPECT_FALSE(f.compute(alt, o, r, {}, tauknown));
  EXPECT_FALSE(tauknown);
  EXPECT_EQ(r.nout, 0);
}

TEST(Redfit, OptionsRefusedBeforeTheRun)
{
  redfit::Series s = ar1series(14, 3, 41);
  struct Case {
    int n50;
    bool mc;
    bool refused;
  };
  for (const Case& c : {Case{1, false, false}, Case{2, false, false}, Case{4, false, false},
                        Case{5, false, true}, Case{10, true, true}}) {
    redfit::Options o;
    o.n50 = c.n50;
    o.mctest = c.mc;
    EXPECT_EQ(!redfit::checkoptions(s, o).isEmpty(), c.refused) << c.n50;
  }
  // Monte Carlo levels of a very long frequency grid would not fit in memory.
  redfit::Series big = ar1series(6000, 3, 42);
  redfit::Options o;
  o.ofac = 64;
  o.n50 = 1;
  EXPECT_TRUE(redfit::checkoptions(big, o).isEmpty());
  o.mctest = true;
  EXPECT_TRUE(redfit::checkoptions(big, o).startsWith("Too many frequencies"));
}

TEST(Redfit, LargeGridsUseBoundedTables)
{
  // 6000 samples at oversampling 64 would need tables of about 1.2e9 Doubles each.
  const redfit::Series s = ar1series(6000, 3, 43);
  const redfit::Geometry g = redfit::geometry(s.t, s.np, 64, 1, 1);
  ASSERT_GT(static_cast<double>(g.nseg) * g.nfreq, 1e9);
  // A cheaper case with the same switch: tables over the bound are never allocated.
  TableLimit bound(1000);
  const redfit::Series small = ar1series(200, 3, 44);
  redfit::Estimator e;
  TarrayD frq, gxx;
  e.spectr(true, small.t, small.x, small.np, 8, 1, 2, 2, frq, gxx);
  EXPECT_FALSE(e.havetrig());
}

} // namespace
namespace {

// Times and values far from zero (calendar years moved to 5e6, readings of 5e6 and more) give the
// Monte Carlo levels and the corrected spectrum of the unit's origin under every window. Under the
// rectangle, a segment's detrended values sum to 0: the power at frequency 0 is nil in the data and
// in every simulation, where it was rounding divided by rounding (5.27 at the origin 0, 5.13 moved).
TEST(Redfit, MonteCarloLevelsFarFromZero)
{
  redfit::Series base = ar1series(100, 4, 21);
  for (int i = 1; i <= base.np; ++i) base.t[static_cast<std::size_t>(i)] = 1870 + i;
  redfit::Series moved = base;
  double sum = 0;
  for (int i = 1; i <= moved.np; ++i) {
    moved.t[static_cast<std::size_t>(i)] += 5e6;
    sum += moved.x[static_cast<std::size_t>(i)] += 5e6;
  }
  for (int i = 1; i <= moved.np; ++i) moved.x[static_cast<std::size_t>(i)] -= sum / moved.np;
  for (int iwin = 0; iwin <= 4; ++iwin) {
    SCOPED_TRACE(testing::Message() << "window " << iwin);
    redfit::Options o;
    o.ofac = 2;
    o.n50 = 2;
    o.iwin = iwin;
    o.mctest = true;
    redfit::Estimator e;
    redfit::Result r0, r;
    bool tauknown = false;
    seedPlatformRandom(5);
    ASSERT_TRUE(e.compute(base, o, r0, {}, tauknown));
    seedPlatformRandom(5);
    ASSERT_TRUE(e.compute(moved, o, r, {}, tauknown));
    ASSERT_EQ(r.nout, r0.nout);
    if (iwin == 0) {
      EXPECT_EQ(r0.gxxc[1], 0);
      EXPECT_EQ(r0.ci95[1], 0);
    }
    for (int i = 1; i <= r.nout; ++i) {
      const auto k = static_cast<std::size_t>(i);
      EXPECT_TRUE(std::isfinite(r.gxxc[k]) && std::isfinite(r.ci99[k])) << i;
      EXPECT_NEAR(r.gxxc[k], r0.gxxc[k], 1e-6 * r0.gxxc[k]) << i;
      EXPECT_NEAR(r.ci80[k], r0.ci80[k], 1e-6 * r0.ci80[k]) << i;
      EXPECT_NEAR(r.ci99[k], r0.ci99[k], 1e-6 * r0.ci99[k]) << i;
    }
  }
}

} // namespace
