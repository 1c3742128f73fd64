#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/random.h"
#include "numerics/specialfunctions.h"
#include "numerics/twosampletests.h"
#include "onebased.h"

#include "numerics/twosample.inc"
#include "univariate/offsets.inc"

namespace {

constexpr double M = MISSING_VALUE;

double meanOf(const TarrayD& v) { return meanknown(v); }

TEST(LineFit, MatchesStatsmodelsWithAndWithoutWeightsAndOrigin)
{
  for (const auto& c : kLineFit) {
    const TarrayD x = onebased(c.x), y = onebased(c.y), sig = onebased(c.sig);
    double a, b, siga, sigb, chi2, q;
    bool err = true;
    linefit(x, y, highindex(x), sig, c.weights, a, b, siga, sigb, chi2, q, c.origin, err);
    EXPECT_FALSE(err);
    EXPECT_NEAR(a, c.a, 1e-12);
    EXPECT_NEAR(b, c.b, 1e-12);
    EXPECT_NEAR(siga, c.siga, 1e-12) << c.weights << c.origin;
    EXPECT_NEAR(sigb, c.sigb, 1e-12) << c.weights << c.origin;
    if (!c.weights) EXPECT_EQ(q, 1);
    else EXPECT_NEAR(q, GAMMQ((highindex(x) - 2) / 2.0, chi2 / 2), 1e-15);
  }
}

// Values 1e15 from zero and scaled to the ends of the range: the line, the t tests and the F test
// as R gives them on the same values (the intercept shifts and scales with them, the slope only
// with the ratio of the scales); the permutation tests count as on the values without offset.
TEST(TwoSampleTests, FarFromZeroAndAtTheEndsOfTheRangeAsR)
{
  const auto near = [](double v, double expected, double tolerance) { EXPECT_NEAR(v, expected, tolerance * std::fabs(expected)); };
  double pmeans0 = 0, pvars0 = 0;
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", scale " << c.scale);
    const TarrayD x = offsetsample('A', c.offset, c.scale), y = offsetsample('C', c.offset, c.scale),
                  z = offsetsample('B', c.offset, c.scale);
    const int n1 = highindex(x), n2 = highindex(z);
    double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
    bool err = true;
    linefit(x, y, n1, TarrayD(), false, a, b, siga, sigb, chi2, q, false, err);
    ASSERT_FALSE(err);
    EXPECT_NEAR(a, c.line[0], 1e-14 * c.scale * (std::fabs(c.offset) + 1000));
    near(b, c.line[1], 1e-12);
    near(chi2, c.line[2], 1e-9);
    TarrayD r = y;
    residualsxy(x, r, n1);
    double rss = 0;
    for (int i = 1; i <= n1; ++i) rss += r[i] * r[i];
    near(rss, c.line[2], 1e-9);

    const double m1 = meanknown(x), m2 = meanknown(z), v1 = varianceknown(x), v2 = varianceknown(z);
    double t = 0, p = 0, F = 0, df1 = 0, df2 = 0;
    ttestpooled(v1, v2, m1, m2, n1, n2, t, p);
    near(t, c.pooled[0], 1e-9);
    near(p, c.pooled[1], 1e-9);
    ttestwelch(v1, v2, m1, m2, n1, n2, t, p);
    near(t, c.welch[0], 1e-9);
    near(p, c.welch[2], 1e-9);
    ftestvar(v1, v2, n1, n2, F, p, df1, df2);
    near(F, c.F[0], 1e-12);
    near(p, c.F[1], 1e-6); // the incomplete beta function to its own accuracy

    // The same replicates as without the offset (the samples are whole numbers, so exactly), against
    // the observed statistics of the values without it.
    if (c.scale != 1) continue;
    const TarrayD xs(x.begin(), x.begin() + 31), zs(z.begin(), z.begin() + 41);
    const TarrayD x0 = offsetsample('A', 0, 1), z0 = offsetsample('B', 0, 1);
    const TarrayD xs0(x0.begin(), x0.begin() + 31), zs0(z0.begin(), z0.begin() + 41);
    const double D = std::fabs(meanknown(xs0) - meanknown(zs0));
    const double ratio = std::max(varianceknown(xs0), varianceknown(zs0)) / std::min(varianceknown(xs0), varianceknown(zs0));
    double pmeans = 0, pvars = 0;
    setrandomseed(-2);
    permtestmeans(xs, zs, D, pmeans, 999);
    setrandomseed(-2);
    permtestvariances(xs, zs, ratio, pvars, 999);
    if (c.offset == 0) {
      pmeans0 = pmeans;
      pvars0 = pvars;
      EXPECT_GT(pmeans, 0.01);
      EXPECT_LT(pmeans, 1);
    }
    EXPECT_EQ(pmeans, pmeans0);
    EXPECT_EQ(pvars, pvars0);
  }
}

TEST(LineFit, ExactLineMissingRowsAndFailures)
{
  const TarrayD none;
  double a, b, siga, sigb, chi2, q;
  bool err = true;
  linefit(onebased({1, 2, 3}), onebased({3, 5, 7}), 3, none, false, a, b, siga, sigb, chi2, q, false, err);
  EXPECT_FALSE(err);
  EXPECT_NEAR(a, 1, 1e-14);
  EXPECT_NEAR(b, 2, 1e-14);
  EXPECT_NEAR(chi2, 0, 1e-20);
  EXPECT_EQ(q, 1);
  EXPECT_NEAR(siga, 0, 1e-7);
  EXPECT_NEAR(sigb, 0, 1e-7);

  // A missing x or y drops its row, so the fit is the one of the complete rows.
  double a2, b2, sa2, sb2, c2, q2;
  linefit(onebased({1, M, 2, 3, 4}), onebased({3, 100, 5, M, 7.5}), 5, none, false, a, b, siga, sigb, chi2, q, false, err);
  linefit(onebased({1, 2, 4}), onebased({3, 5, 7.5}), 3, none, false, a2, b2, sa2, sb2, c2, q2, false, err);
  EXPECT_DOUBLE_EQ(a, a2);
  EXPECT_DOUBLE_EQ(b, b2);
  EXPECT_DOUBLE_EQ(sigb, sb2);

  linefit(onebased({2, 2, 2}), onebased({1, 2, 3}), 3, none, false, a, b, siga, sigb, chi2, q, false, err);
  EXPECT_TRUE(err);
  err = false;
  linefit(onebased({M, M}), onebased({1, 2}), 2, none, false, a, b, siga, sigb, chi2, q, false, err);
  EXPECT_TRUE(err);
}

TEST(LineFit, Residuals)
{
  TarrayD x = onebased({1, 2, 3, 4}), y = onebased({1, 3, 2, 6});
  residualsxy(x, y, 4);
  double s = 0, sx = 0;
  for (int i = 1; i <= 4; ++i) {
    s += y[i];
    sx += y[i] * x[i];
  }
  EXPECT_NEAR(s, 0, 1e-14);
  EXPECT_NEAR(sx, 0, 1e-14);
  EXPECT_NEAR(y[1], 1 - (-0.5 + 1.4 * 1), 1e-14);
}

TEST(TwoSample, TWelchFAndKsAgainstScipyAndR)
{
  for (const auto& c : kTwoSample) {
    TarrayD x = onebased(c.x), y = onebased(c.y);
    const int n1 = highindex(x), n2 = highindex(y);
    const double m1 = meanOf(x), m2 = meanOf(y), s1 = varianceknown(x), s2 = varianceknown(y);
    double t, p;
    EXPECT_EQ(ttestpooled(s1, s2, m1, m2, n1, n2, t, p), p);
    EXPECT_NEAR(t, c.t, 1e-12);
    EXPECT_NEAR(p, c.pt, 1e-6);
    EXPECT_EQ(ttestwelch(s1, s2, m1, m2, n1, n2, t, p), p);
    EXPECT_NEAR(t, c.tw, 1e-12);
    EXPECT_NEAR(p, c.pw, 1e-6);
    double F, df1, df2;
    ftestvar(s1, s2, n1, n2, F, p, df1, df2);
    EXPECT_NEAR(F, c.F, 1e-12);
    EXPECT_NEAR(p, c.pF, 1e-6);
    EXPECT_EQ(df1 + df2, n1 + n2 - 2);
    double W2, pw;
    eppssingleton(n1, n2, x, y, W2, pw);
    EXPECT_NEAR(W2, c.W2, 1e-9 * c.W2);
    EXPECT_NEAR(pw, c.pW2, 1e-6);
    double D;
    kstwosample(n1, n2, x, y, D, p);
    EXPECT_NEAR(D, c.D, 1e-15);
    const double en = std::sqrt(n1 * n2 / double(n1 + n2));
    EXPECT_DOUBLE_EQ(p, ksprob((en + 0.12 + 0.11 / en) * D));
    for (int i = 2; i <= n1; ++i) EXPECT_LE(x[i - 1], x[i]);
  }
}

TEST(TwoSample, EdgeCases)
{
  double F, p, df1, df2;
  ftestvar(2, 2, 5, 8, F, p, df1, df2);
  EXPECT_EQ(F, 1);
  EXPECT_EQ(df1, 7);
  EXPECT_EQ(df2, 4);
  ftestvar(2, 2, 6, 6, F, p, df1, df2);
  EXPECT_NEAR(p, 1, 1e-7);

  TarrayD x = onebased({1, 2, 3}), y = onebased({1, 2, 3});
  double D;
  kstwosample(3, 3, x, y, D, p);
  EXPECT_EQ(D, 0);
  EXPECT_EQ(p, 1);
  // A value shared by the samples is one step of both distribution functions: D is 1/4 at 1,
  // not 1/2 from a step of one sample taken before the other's.
  x = onebased({1, 1});
  y = onebased({1, 1, 1, 5});
  kstwosample(2, 4, x, y, D, p);
  EXPECT_DOUBLE_EQ(D, 0.25);
}

TEST(TwoSample, EppsSingletonRefusesWhatItCannotScale)
{
  // Too few values for the quartiles, and a zero interquartile range: missing, never a division by 0.
  struct Case {
    std::vector<double> x, y;
  } cases[] = {{{1}, {2}}, {{1, 2}, {3}}, {{5, 5, 5, 5}, {5, 5, 5, 9}}, {{1, 1, 1}, {1, 1, 1}}};
  for (const auto& c : cases) {
    const TarrayD x = onebased(c.x), y = onebased(c.y);
    double W2 = 0, p = 0;
    eppssingleton(highindex(x), highindex(y), x, y, W2, p);
    EXPECT_EQ(W2, M);
    EXPECT_EQ(p, M);
  }
  const TarrayD x = onebased({1, 2, 5, 3}), y = onebased({4, 6, 5, 8});
  double W2 = 0, p = 0;
  eppssingleton(4, 4, x, y, W2, p);
  EXPECT_NE(W2, M);
  EXPECT_TRUE(std::isfinite(W2));
}

TEST(Permutation, MeansAndVariances)
{
  const TarrayD x = onebased({1, 2, 3, 4, 5}), y = onebased({3, 5, 7, 9, 11, 13});
  double p = 0;
  permtestmeans(x, y, 0, p, 50);
  EXPECT_EQ(p, 1) << "observed 0 counts every replicate";
  permtestmeans(x, y, 5, p, 0);
  EXPECT_EQ(p, 1);
  setrandomseed(-2);
  permtestmeans(x, y, std::fabs(meanknown(x) - meanknown(y)), p, 2000);
  // The exact p over all 462 splits, within four standard errors of 2000 replicates.
  const TarrayD all = onebased({1, 2, 3, 4, 5, 3, 5, 7, 9, 11, 13});
  int extreme = 0, splits = 0;
  for (int mask = 0; mask < (1 << 11); ++mask) {
    if (__builtin_popcount(mask) != 5) continue;
    double s1 = 0, s2 = 0;
    for (int i = 0; i < 11; ++i) (mask >> i & 1 ? s1 : s2) += all[i + 1];
    ++splits;
    if (std::fabs(s1 / 5 - s2 / 6) >= 5 - 1e-12) ++extreme;
  }
  const double exact = double(extreme) / splits;
  EXPECT_NEAR(p, exact, 4 * std::sqrt(exact * (1 - exact) / 2000) + 1.0 / 2001);
  // The same seed gives the same p.
  double p2 = 0;
  setrandomseed(-2);
  permtestmeans(x, y, std::fabs(meanknown(x) - meanknown(y)), p2, 2000);
  EXPECT_EQ(p, p2);

  // Every split of {0, 0, 0, 1} into two pairs leaves one pair constant: no valid replicate, so
  // p = (0 + 1) / (0 + 1) = 1 rather than 1 / (N + 1).
  permtestvariances(onebased({0, 0}), onebased({0, 1}), 1, p, 100);
  EXPECT_EQ(p, 1);
  permtestvariances(onebased({1, 2, 3, 4}), onebased({1, 2, 3, 4}), 1, p, 99);
  EXPECT_EQ(p, 1);
}

// The long loops stop when asked, leaving what they compute unset; asked and never stopped they
// give what they give unasked.
TEST(Permutation, LoopsStopWhenAsked)
{
  const TarrayD x = onebased({1, 2, 3, 4, 5, 8}), y = onebased({3, 5, 7, 9, 11, 13, 2});
  for (const bool variances : {false, true}) {
    SCOPED_TRACE(variances);
    const auto test = [&](double& p, const std::function<bool(double)>& keepgoing) {
      setrandomseed(-2);
      return variances ? permtestvariances(x, y, 1.5, p, 500, keepgoing) : permtestmeans(x, y, 2, p, 500, keepgoing);
    };
    double unasked = 0, asked = 0, stopped = -7;
    ASSERT_TRUE(test(unasked, {}));
    int questions = 0;
    EXPECT_TRUE(test(asked, [&](double f) {
      ++questions;
      return f >= 0 && f < 1;
    }));
    EXPECT_EQ(asked, unasked);
    EXPECT_EQ(questions, 500);
    int n = 0;
    EXPECT_FALSE(test(stopped, [&](double) { return n++ < 200; }));
    EXPECT_EQ(stopped, -7);
    EXPECT_EQ(n, 201);
  }
  // Kendall's tau asks every million pairs of cases.
  const int n = 3000;
  TarrayD a = newvector(n), b = newvector(n);
  for (int i = 1; i <= n; ++i) {
    a[i] = std::sin(i);
    b[i] = std::sin(i) + std::cos(3 * i);
  }
  double tau = 0, z = 0, p = 0, t2 = 0, stopped = -7;
  ASSERT_TRUE(kendallcorrelation(a, b, n, tau, z, p));
  int questions = 0;
  EXPECT_TRUE(kendallcorrelation(a, b, n, t2, z, p, [&](double f) {
    ++questions;
    return f > 0 && f < 1;
  }));
  EXPECT_EQ(t2, tau);
  EXPECT_GE(questions, 4);
  EXPECT_FALSE(kendallcorrelation(a, b, n, stopped, z, p, [](double) { return false; }));
  EXPECT_EQ(stopped, -7);
}

TEST(Correlation, SpearmanAndKendallAgainstScipy)
{
  for (const auto& c : kCorrelation) {
    const TarrayD x = onebased(c.x), y = onebased(c.y);
    const int n = highindex(x);
    double D, zd, probd, rs, probrs;
    spearman(x, y, n, D, zd, probd, rs, probrs);
    EXPECT_NEAR(rs, c.rs, 1e-12);
    EXPECT_NEAR(probrs, c.prs, 1e-6);
    double tau, z, p;
    kendallcorrelation(x, y, n, tau, z, p);
    EXPECT_NEAR(tau, c.tau, 1e-12);
    if (!c.ties) {
      EXPECT_NEAR(p, c.ptau, 2e-7);
    } else {
      // Ties: the variance stays the untied one, unlike scipy's tie-corrected p.
      const double untied = tau / std::sqrt((4.0 * n + 10) / (9.0 * n * (n - 1)));
      EXPECT_NEAR(z, untied, 1e-12);
      EXPECT_GT(std::fabs(p - c.ptau), 1e-4);
    }
  }
}

TEST(Correlation, ConstantVariablesAndPerfectOrder)
{
  double tau = 0, z = 0, p = 0;
  kendallcorrelation(onebased({1, 2, 3, 4}), onebased({5, 5, 5, 5}), 4, tau, z, p);
  EXPECT_EQ(tau, M);
  EXPECT_EQ(p, M) << "never p = 0 for an undefined correlation";
  EXPECT_EQ(z, M);

  double D, zd, probd, rs, probrs;
  spearman(onebased({1, 2, 3, 4, 5}), onebased({2, 4, 6, 8, 10}), 5, D, zd, probd, rs, probrs);
  EXPECT_EQ(D, 0);
  EXPECT_DOUBLE_EQ(rs, 1);
  EXPECT_EQ(probrs, 0);
  spearman(onebased({1, 2, 3, 4}), onebased({7, 7, 7, 7}), 4, D, zd, probd, rs, probrs);
  EXPECT_EQ(rs, 0);
  EXPECT_EQ(probrs, 0);
}

TEST(Correlation, SpearmanExactEnumerates)
{
  double p = 0;
  spearmanexact(onebased({1, 2, 3}), onebased({1, 2, 3}), 3, p);
  EXPECT_DOUBLE_EQ(p, 2.0 / 6);
  spearmanexact(onebased({1, 2, 3}), onebased({4, 4, 4}), 3, p);
  EXPECT_EQ(p, 1);
  // Brute force on n = 6 with a tie: count permutations with rs^2 >= observed.
  const TarrayD x = onebased({1.5, 3, 2, 6, 5, 4}), y = onebased({1, 2, 2, 4, 6, 5});
  spearmanexact(x, y, 6, p);
  double D, zd, pd, rs, prs;
  spearman(x, y, 6, D, zd, pd, rs, prs);
  std::vector<int> perm = {1, 2, 3, 4, 5, 6};
  int hits = 0, total = 0;
  do {
    TarrayD yp = newvector(6);
    for (int i = 1; i <= 6; ++i) yp[i] = y[perm[static_cast<size_t>(i - 1)]];
    double r;
    spearman(x, yp, 6, D, zd, pd, r, prs);
    ++total;
    if (r * r >= rs * rs - 1e-12) ++hits;
  } while (std::next_permutation(perm.begin(), perm.end()));
  EXPECT_DOUBLE_EQ(p, double(hits) / total);
}

} // namespace
