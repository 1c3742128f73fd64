#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "numerics/distributions.h"
#include "numerics/normality.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "onebased.h"

#include "numerics/normality.inc"
#include "numerics/adoutlier.inc"

namespace {

constexpr double M = MISSING_VALUE;

void shapiro(const TarrayD& sorted, double& w, double& pw)
{
  const int n = highindex(sorted);
  TarrayD a = newvector(n);
  bool init = false;
  w = 0;
  shapirowilktest(init, sorted, n, n, n / 2, a, w, pw);
  EXPECT_TRUE(init);
}

TEST(ShapiroWilk, MatchesR)
{
  for (const auto& c : kNormality) {
    TarrayD x = onebased(c.x);
    const int n = highindex(x);
    sortvector(n, x);
    double w, pw;
    shapiro(x, w, pw);
    // The coefficients come from AS 111 quantiles, about 1e-7 from R's exact ones.
    EXPECT_NEAR(w, c.w, 2e-6) << n;
    EXPECT_NEAR(pw, c.pw, 2e-5 * std::max(1.0, 10 * c.pw)) << n;
  }
}

TEST(ShapiroWilk, SmallSamplesReuseAndEdges)
{
  // n = 3: a[1] = 0.70711 and the exact p, never below 0.
  TarrayD x = onebased({1, 2, 10});
  TarrayD a = newvector(3);
  bool init = false;
  double w = 0, pw = 0;
  shapirowilktest(init, x, 3, 3, 1, a, w, pw);
  EXPECT_EQ(a[1], 0.70711);
  EXPECT_NEAR(pw, std::max(0.0, 1.909859 * (std::asin(std::sqrt(w)) - 1.047198)), 1e-15);
  x = onebased({0, 0.001, 1});
  w = 0;
  shapirowilktest(init, x, 3, 3, 1, a, w, pw);
  EXPECT_GE(pw, 0);

  // A constant sample: W = 1 and p = 1 (zero range).
  TarrayD c = onebased({4, 4, 4, 4, 4, 4});
  a = newvector(6);
  init = false;
  w = 0;
  shapirowilktest(init, c, 6, 6, 3, a, w, pw);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(pw, 1);

  // init = true reuses what is in a: doctored coefficients change W.
  TarrayD s = onebased({1, 2, 4, 7, 11, 16, 22, 29});
  TarrayD coef = newvector(8);
  init = false;
  double w1 = 0, p1;
  shapirowilktest(init, s, 8, 8, 4, coef, w1, p1);
  double w2 = 0, p2;
  shapirowilktest(init, s, 8, 8, 4, coef, w2, p2);
  EXPECT_EQ(w1, w2);
  coef[4] = 0;
  double w3 = 0, p3;
  shapirowilktest(init, s, 8, 8, 4, coef, w3, p3);
  EXPECT_NE(w3, w1);

  // A negative w asks for the p of -w only.
  double wq = -w1, pq;
  shapirowilktest(init, s, 8, 8, 4, coef, wq, pq);
  EXPECT_NEAR(wq, w1, 1e-15);
  EXPECT_NEAR(pq, p1, 1e-12);

  // n <= 11 with a W so low that y >= gamma (asked for directly, as no sample of 4 gets there).
  TarrayD four = onebased({1, 2, 3, 5});
  a = newvector(4);
  init = false;
  w = -0.3;
  shapirowilktest(init, four, 4, 4, 2, a, w, pw);
  EXPECT_EQ(pw, 1e-19);
}

TEST(ShapiroWilk, EvalPoly)
{
  const double c[4] = {1, 2, 3, 4};
  EXPECT_EQ(evalpoly(c, 1, 5), 1);
  EXPECT_EQ(evalpoly(c, 4, 2), 1 + 4 + 12 + 32);
}

TEST(Normality, JarqueBeraLillieforsAndersonDarlingMatchPeers)
{
  for (const auto& c : kNormality) {
    const TarrayD x0 = onebased(c.x);
    const int n = highindex(x0);
    double stat, p = -1, pmc = -1;
    jarqueberatest(x0, n, 0, stat, p, pmc);
    EXPECT_NEAR(stat, c.jb, 1e-12 * std::max(1.0, c.jb));
    EXPECT_NEAR(p, c.pjb, 1e-7);
    EXPECT_EQ(pmc, 1);
    if (!std::isnan(c.lillieD)) {
      TarrayD x = x0;
      lillieforstest(x, n, 0, stat, p, pmc);
      EXPECT_NEAR(stat, c.lillieD, 2e-8);
      EXPECT_EQ(pmc, 1);
      for (int i = 2; i <= n; ++i) EXPECT_LE(x[i - 1], x[i]);
    }
    if (!std::isnan(c.ad)) {
      TarrayD x = x0;
      andersondarlingtest(x, n, 1, stat, p, pmc);
      EXPECT_NEAR(stat, c.ad, 1e-7);
      EXPECT_NEAR(p, c.pad, 1e-6 * std::max(1.0, 100 * c.pad));
      EXPECT_EQ(pmc, 1);
    }
  }
}

TEST(Normality, LillieforsUsesItsOwnPFormula)
{
  // Molin and Abdi's polynomial in A, not the peer's p; computed here from D.
  TarrayD x = onebased(kNormality[6].x);
  double D, p, pmc;
  lillieforstest(x, highindex(x), 0, D, p, pmc);
  const int n = highindex(x);
  const double b0 = 0.37872256037043, b1 = 1.3074818507879, b2 = 0.08861783849346;
  const double A = (std::sqrt((b1 + n) * (b1 + n) - 4 * b2 * (b0 - 1 / (D * D))) - (b1 + n)) / (2 * b2);
  const double c[] = {-0.37782822932809, 1.67819837908004, -3.02959249450445, 2.80015798142101, -1.39874347510845,
                      0.40466213484419,  -0.06353440854207, 0.00287462087623, 0.0006965001311,  -0.00011872227037,
                      0.00000575586834};
  double expected = 0;
  for (int k = 10; k >= 0; --k) expected = expected * A + c[k];
  EXPECT_NEAR(p, std::max(expected, expected < 0 ? 0.0001 : expected), 1e-12);
  // Both ends of the polynomial's range. A clearly non-normal sample: the polynomial goes
  // negative and p becomes 0.0001. The normal scores of ten values: D is so small that the
  // polynomial is far above 1, and p is 1.
  TarrayD skew = onebased({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 50, 60});
  lillieforstest(skew, 14, 0, D, p, pmc);
  EXPECT_EQ(p, 0.0001);
  TarrayD scores = onebased({-1.5466, -1.0005, -0.6554, -0.3755, -0.1226, 0.1226, 0.3755, 0.6554, 1.0005, 1.5466});
  lillieforstest(scores, 10, 0, D, p, pmc);
  EXPECT_EQ(p, 1);
}

TEST(Normality, AndersonDarlingPBands)
{
  // Beyond Z = 10 the formula of the 0.6 band goes on (the peer switches to a constant).
  TarrayD x = onebased({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 100});
  double a2, p, pmc;
  andersondarlingtest(x, 21, 0, a2, p, pmc);
  const double Z = a2 * (1 + 0.75 / 21 + 2.25 / (21.0 * 21));
  ASSERT_GT(Z, 2);
  EXPECT_NEAR(p, std::exp(1.2937 - 5.709 * Z + 0.0186 * Z * Z), 1e-300 + 1e-12 * p);
}

TEST(Normality, AndersonDarlingFarOutliers)
{
  // Beyond z = 8.3 the upper area is below the spacing of numbers near 1: its logarithm must come
  // from the tail itself.
  for (const auto& c : kAdOutlier) {
    TarrayD x = onebased(c.x);
    const int n = highindex(x);
    double a2 = 0, p = 0, pmc = 0;
    andersondarlingtest(x, n, 0, a2, p, pmc);
    EXPECT_GT(c.zmax, 8.3) << c.name;
    EXPECT_NEAR(a2, c.A2, 1e-8 * c.A2) << c.name;
  }
  for (double z : {-40.0, -9.0, -1.0, 0.0, 0.5, 1.2, 1.3, 5.0, 8.3, 18.0, 30.0}) {
    for (bool upper : {false, true}) {
      const double direct = normaltail(z, upper);
      if (direct > 1e-290) {
        EXPECT_NEAR(lognormaltail(z, upper), std::log(direct), 1e-12 * std::max(1.0, -std::log(direct))) << z;
      }
    }
  }
  // log Q(30) = -454.321...; Q(40) = 3.66e-350 is below the range of numbers.
  EXPECT_NEAR(lognormaltail(30, true), -454.32124395, 1e-6);
  EXPECT_NEAR(lognormaltail(-40, false), -804.608442013754, 1e-6);
}

TEST(Normality, ConstantSamplesAndMonteCarlo)
{
  TarrayD c = onebased({3, 3, 3, 3, 3});
  double stat = 0, p = 42, pmc = 43;
  jarqueberatest(c, 5, 10, stat, p, pmc);
  EXPECT_EQ(stat, M);
  EXPECT_EQ(p, 42);
  EXPECT_EQ(pmc, 43);
  lillieforstest(c, 5, 10, stat, p, pmc);
  EXPECT_EQ(stat, M);
  EXPECT_EQ(pmc, 43);
  andersondarlingtest(c, 5, 10, stat, p, pmc);
  EXPECT_EQ(stat, M);
  EXPECT_EQ(pmc, 43);

  // Monte Carlo p values repeat from the same seed and agree loosely with the asymptotic ones.
  const TarrayD x0 = onebased(kNormality[6].x);
  const int n = highindex(x0);
  double p1, p2, m1, m2;
  setrandomseed(-2);
  resetnormaldeviate(0);
  jarqueberatest(x0, n, 999, stat, p1, m1);
  setrandomseed(-2);
  resetnormaldeviate(0);
  jarqueberatest(x0, n, 999, stat, p2, m2);
  EXPECT_EQ(m1, m2);
  EXPECT_NE(m1, 1);
  TarrayD x = x0;
  andersondarlingtest(x, n, 999, stat, p, pmc);
  EXPECT_NEAR(pmc, p, 0.08);
  x = x0;
  lillieforstest(x, n, 999, stat, p, pmc);
  EXPECT_GT(pmc, 0.2);
  // With a far from normal sample the simulated statistic is rarely as large.
  TarrayD skew = onebased({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 50, 60});
  lillieforstest(skew, 14, 199, stat, p, pmc);
  EXPECT_EQ(pmc, 1.0 / 200);
}

TEST(Normality, AStatisticThatIsNotANumberHasNoMonteCarloP)
{
  // Every comparison with a not-a-number statistic fails; counting them would give the floor
  // 1 / (nsim + 1) as if the sample were far from normal.
  const TarrayD x = onebased({1, 2, 3, 4, INFINITY});
  double stat = 0, p = 0, pmc = 0;
  setrandomseed(-2);
  jarqueberatest(x, 5, 99, stat, p, pmc);
  EXPECT_FALSE(std::isfinite(stat));
  EXPECT_TRUE(std::isnan(pmc)) << pmc;
}

} // namespace
