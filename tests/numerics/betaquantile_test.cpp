// The F quantile, the incomplete beta and its inverse, and the Cephes normal quantile against R
// (qf, pbeta, qbeta, qnorm); the six-term log-gamma limits the first three to about ten digits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/betaquantile.h"
#include "numerics/distributions.h"

#include "numerics/betaquantile.inc"

namespace {
::testing::AssertionResult close(double got, double expected, double rel)
{
  if (std::fabs(got - expected) <= rel * std::max(std::fabs(expected), 1e-300)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got << " vs " << expected;
}
} // namespace

TEST(BetaQuantile, FCriticalValuesAgainstR)
{
  for (const FCase& c : kFCases)
    EXPECT_TRUE(close(fquantile(c.df1, c.df2, c.p), c.expected, 1e-8)) << c.df1 << " " << c.df2 << " " << c.p;
}

TEST(BetaQuantile, IncompleteBetaAndInverseAgainstR)
{
  for (const BetaCase& c : kIncBetaCases)
    EXPECT_TRUE(close(grincbeta(c.a, c.b, c.x), c.expected, 1e-8)) << c.a << " " << c.b << " " << c.x;
  for (const BetaCase& c : kIncBetaInvCases)
    EXPECT_TRUE(close(grincbetainv(c.a, c.b, c.x), c.expected, 1e-7)) << c.a << " " << c.b << " " << c.x;
}

TEST(BetaQuantile, NormalInverseAgainstR)
{
  // The Cephes rational approximations are exact to double precision, with no log-gamma.
  for (const NormCase& c : kNormCases) EXPECT_TRUE(close(normalquantile(c.p), c.expected, 1e-14)) << c.p;
  EXPECT_EQ(normalquantile(0.5), 0);
}

TEST(BetaQuantile, OutsideTheDomain)
{
  EXPECT_EQ(fquantile(2, 10, 1), 0);
  EXPECT_EQ(fquantile(0.5, 10, 0.05), 0);
  EXPECT_EQ(fquantile(2, 0.5, 0.05), 0);
  EXPECT_EQ(fquantile(2, 10, 0), 0);
  EXPECT_EQ(fquantile(2, 10, 1.5), 0);
  EXPECT_EQ(fquantile(2, 10, std::nan("")), 0);
    EXPECT_EQ(grincbeta(2, 3, 1), 1);
  EXPECT_EQ(grincbeta(2, 3, 1.2), 0);
  EXPECT_EQ(grincbeta(2, 3, -0.1), 0);
  EXPECT_EQ(grincbeta(0, 3, 0.5), 0);
  EXPECT_EQ(grincbetainv(2, 3, 0), 0);
  EXPECT_EQ(grincbetainv(2, 3, 1), 1);
  // A tiny p takes the direct branch and still inverts: P(F > x) = p.
  const double x = fquantile(3, 12, 0.0005);
  EXPECT_NEAR(grincbeta(6, 1.5, 12 / (12 + 3 * x)), 0.0005, 1e-12);
}

TEST(BetaQuantile, Polynomials)
{
  const double c[3] = {2, -3, 5};
  EXPECT_EQ(grpolyval(2, c, 2), 2 * 4 - 3 * 2 + 5);
  EXPECT_EQ(grpolyval1(2, c, 3), 8 + 2 * 4 - 3 * 2 + 5);
}
