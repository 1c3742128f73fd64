/*
 * Compares the gamma, beta, error and Bessel functions, and the distributions built on them, with
 * tabulated reference values and with closed forms. Each test walks a table row by row and allows
 * an error suited to the method under test, relative where the values span many magnitudes. Domain
 * edges are checked with exact comparison, because several routines answer bad input with a fixed
 * value, a NaN, a fault code or an untouched output. Routines that report through the message hook
 * run inside messagesOf, so that their text can be compared as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "numerics/distributions.h"
#include "numerics/hooks.h"
#include "numerics/specialfunctions.h"
#include "numerics/types.h"

#include "numerics/specialfunctions.inc"

namespace {

// Runs f while a local MessageCollector is alive and returns what it gathered, so messages of
// earlier or later calls do not mix in. An empty vector means that f reported nothing.
std::vector<std::string> messagesOf(const std::function<void()>& f)
{
  MessageCollector c;
  f();
  return c.messages();
}

TEST(SpecialFunctions, GammaLogarithmsMatchScipy)
{
  for (const auto& c : kGammaln) {
    // The tolerance is relative above 1 and absolute below it: an expected 359 allows lngamma6 an
    // error of about 1.1e-7, an expected 0.2 allows 3e-10.
    const double scale = std::max(1.0, std::fabs(c.expected));
    EXPECT_NEAR(lngamma6(c.x), c.expected, 3e-10 * scale) << c.x;
    EXPECT_NEAR(lngamma9(c.x), c.expected, 1e-13 * scale) << c.x;
  }
  EXPECT_NEAR(lngamma9(1), 0, 1e-14);
  EXPECT_NEAR(lngamma9(2), 0, 1e-14);
  // Zero and negative arguments give the fixed value -1e29, not an infinity or a NaN, hence the
  // exact comparison.
  EXPECT_EQ(lngamma9(0), -1e29);
  EXPECT_EQ(lngamma9(-3.5), -1e29);
}

TEST(SpecialFunctions, IncompleteGammaAndBetaMatchScipy)
{
  for (const auto& c : kGammaQ) {
    // Relative down to an expected value of 1e-3, then absolute at 1e-9, so tiny tails are not
    // held to digits the method does not give.
    EXPECT_NEAR(GAMMQ(c.a, c.x), c.expected, 1e-6 * std::max(c.expected, 1e-3)) << c.a << " " << c.x;
    EXPECT_NEAR(gammap(c.a, c.x), 1 - c.expected, 1e-6) << c.a << " " << c.x;
  }
  // For a = 1 the upper incomplete gamma function is exp(-x), which gives a check that needs no
  // table.
  for (double x : {0.5, 3.0, 17.0}) EXPECT_NEAR(GAMMQ(1, x / 2), std::exp(-x / 2), 1e-7 * std::exp(-x / 2));
  for (const auto& c : kBeta) EXPECT_NEAR(incompletebeta(c.a, c.b, c.x), c.expected, 1e-6) << c.a << " " << c.b << " " << c.x;
  EXPECT_EQ(incompletebeta(2, 3, 0), 0);
  EXPECT_EQ(incompletebeta(2, 3, 1), 1);
}

TEST(SpecialFunctions, InvalidGammaArgumentsGiveOneMessageAndAMissingValue)
{
  // Nothing is printed or read: each invalid call goes once through the message hook.
  const struct {
    double a, x;
    const char* message;
  } invalid[] = {
      {-1, 2, "pause in GAMMQ - invalid arguments"},
      {0, 2, "pause in GAMMQ - invalid arguments"},
      {2.5, -0.3, "pause in GAMMQ - invalid arguments"}, // GAMMQ's own check: GSER adds nothing
  };
  for (const auto& c : invalid) {
    // Starts at a value that is not missing, so the check below shows that the call itself
    // returned the missing value.
    double q = 0;
    EXPECT_EQ(messagesOf([&] { q = GAMMQ(c.a, c.x); }), std::vector<std::string>{c.message}) << c.a << " " << c.x;
    EXPECT_TRUE(ismissing(q));
  }
  double g = -1, gln = 0;
  EXPECT_EQ(messagesOf([&] { GSER(2, -1, g, gln); }), std::vector<std::string>{"pause in GSER - x less than 0"});
  EXPECT_TRUE(ismissing(g));
  // x = 0 is valid: it gives no message, and g goes from missing, left by the call above, to 0.
  EXPECT_TRUE(messagesOf([&] { GSER(2, 0, g, gln); }).empty());
  EXPECT_EQ(g, 0);
}

TEST(SpecialFunctions, BetaContinuedFractionReportsNonConvergence)
{
  auto msgs = messagesOf([] { betacf(1e6, 1e6, 0.5); });
  EXPECT_EQ(msgs, std::vector<std::string>{"Error in betacf"});
}

TEST(SpecialFunctions, ErfcAndBessel)
{
  // A purely relative bound keeps the check meaningful far out, where erfc is tiny.
  for (const auto& c : kErfc) EXPECT_NEAR(erfcomp(c.x), c.expected, 1.2e-7 * c.expected) << c.x;
  for (const auto& c : kLnI0) EXPECT_NEAR(lnbesseli0(c.x), c.expected, 5e-7 * std::max(1.0, c.expected)) << c.x;
  for (const auto& c : kLnI1) EXPECT_NEAR(lnbesseli1(c.x), c.expected, 5e-7 * std::max(1.0, std::fabs(c.expected))) << c.x;
}

TEST(Distributions, NormalTailsAndCdf)
{
  for (const auto& c : kNormalUpper) {
    // AS 66 is good to about 1e-8 absolute near its switch point, far better in the tails.
    EXPECT_NEAR(normaltail(c.x, true), c.expected, 2e-8 * std::min(1.0, 1e3 * c.expected)) << c.x;
    EXPECT_NEAR(normaltail(c.x, false), 1 - c.expected, 2e-8) << c.x;
    EXPECT_NEAR(normalcdfas(c.x), 1 - c.expected, 7.5e-8) << c.x;
  }
  EXPECT_EQ(normaltail(0, true), 0.5);
  EXPECT_EQ(normaltail(0, false), 0.5);
  EXPECT_EQ(normaltail(19, true), 0);
  EXPECT_EQ(normaltail(-19, false), 0);
  // The upper tail at 8 is about 6e-16, still visible in a double next to 1, yet the result must
  // be exactly 1.
  EXPECT_EQ(normaltail(8, false), 1);
}

TEST(Distributions, NormalQuantilesMatchScipy)
{
  using M = NormalQuantileMethod;
  for (const auto& c : kNormalQuantile) {
    const double scale = std::max(1.0, std::fabs(c.expected));
    EXPECT_NEAR(normalquantile(c.x), c.expected, 1e-14 * scale) << c.x;
    EXPECT_NEAR(normalquantile(c.x, M::BeasleySpringer), c.expected, 4e-6 * scale) << c.x;
    EXPECT_NEAR(normalquantile(c.x, M::OdehEvans), c.expected, 1.5e-8 * scale * 10) << c.x;
    EXPECT_NEAR(normalquantile(c.x, M::AbramowitzStegun), c.expected, 4.5e-4 * scale) << c.x;
    // Bisection is compared only within these probabilities, and to 1e-3; the other methods are
    // checked on the whole table.
    if (c.x >= 1e-3 && c.x <= 0.999) {
      EXPECT_NEAR(normalquantile(c.x, M::Bisection), c.expected, 1e-3) << c.x;
    }
  }
  // Each method's values outside its domain, as its callers rely on them.
  EXPECT_EQ(normalquantile(0), -1e40);
  EXPECT_EQ(normalquantile(1), 1e40);
  EXPECT_EQ(normalquantile(0.5), 0);
  EXPECT_EQ(normalquantile(0, M::BeasleySpringer), 0);
  EXPECT_EQ(normalquantile(1, M::BeasleySpringer), 0);
  EXPECT_EQ(normalquantile(0, M::OdehEvans), -2147483647.0);
  EXPECT_TRUE(std::isnan(normalquantile(1, M::OdehEvans)));
  EXPECT_TRUE(std::isnan(normalquantile(-0.1, M::OdehEvans)));
  EXPECT_EQ(normalquantile(0.5, M::OdehEvans), 0);
  double bad = 0;
  // 1.5 is no probability, so the search cannot close in on a root; it must use up its iterations,
  // report once and return NaN.
  auto msgs = messagesOf([&] { bad = normalquantile(1.5, M::Bisection); });
  EXPECT_EQ(msgs, std::vector<std::string>{"Error in GETZ: Iter > ItMax"});
  EXPECT_TRUE(std::isnan(bad));
}

TEST(Distributions, TAndChiSquareQuantiles)
{
  for (const auto& c : kTQuantile) {
    // An arbitrary start value: if tquantile failed to write its output, 1234 would show up in the
    // comparison.
    double t = 1234;
    tquantile(c.p, c.df, t);
    // Exact for df 1 and 2, Newton-refined for 3 to 6, Cornish-Fisher from 7 on.
    const double tol = c.df <= 6 ? 1e-6 : 2e-4;
    EXPECT_NEAR(t, c.expected, tol * std::max(1.0, std::fabs(c.expected))) << c.p << " " << c.df;
  }
  double t = 7;
  tquantile(0.75, 1, t);
  // With one degree of freedom the quantile is tan(pi (p - 1/2)), which is 1 at p = 0.75.
  EXPECT_NEAR(t, 1, 1e-12);
  tquantile(0.75, 2, t);
  // With two degrees of freedom the closed form is (p - 1/2) / sqrt(2 p (1 - p)) times 2, here
  // about 0.8165.
  EXPECT_NEAR(t, 0.707106781 * 0.5 / std::sqrt(0.1875), 1e-12);
  t = 7;
  tquantile(0, 5, t);
  tquantile(1, 5, t);
  // Probabilities 0 and 1 have no finite quantile and leave t as it was, so callers must give it a
  // value beforehand.
  EXPECT_EQ(t, 7);

  for (const auto& c : kChi2Upper) {
    int err = 0;
    const double x = GETCHI2(c.a, c.x, err);
    EXPECT_EQ(err, 0);
    // Bisection to 0.1% of the tail probability; Wilson-Hilferty above 30 degrees of freedom.
    EXPECT_NEAR(x, c.expected, (c.a > 30 ? 3e-3 : 2e-3) * c.expected) << c.a << " " << c.x;
  }
  int err = 0;
  std::vector<std::string> msgs = messagesOf([&] { GETCHI2(40, 2.0, err); });
  EXPECT_EQ(err, 1) << "a failed quantile is reported as one";
}

TEST(Distributions, KolmogorovAndOrderMedians)
{
  for (const auto& c : kKsprob) EXPECT_NEAR(ksprob(c.x), c.expected, 1e-7) << c.x;
  // Small arguments must give exactly 1; at 0 the terms of the alternating series would not shrink
  // at all.
  EXPECT_EQ(ksprob(0.2), 1);
  EXPECT_EQ(ksprob(0), 1);
  EXPECT_EQ(ordermedian(1, 1), 0.5);
  // Inner ranks use (i - 0.3175) / (n + 0.365), here 0.5; the first and last rank use powers of
  // one half, 0.159 and 0.841 for n = 4.
  EXPECT_DOUBLE_EQ(ordermedian(2, 3), (2 - 0.3175) / 3.365);
  EXPECT_DOUBLE_EQ(ordermedian(1, 4), 1 - std::pow(0.5, 0.25));
  EXPECT_DOUBLE_EQ(ordermedian(4, 4), std::pow(0.5, 0.25));
}

TEST(Distributions, StudentizedRangeMatchesPtukey)
{
  for (const auto& c : kTukey) {
    EXPECT_NEAR(studrangecdf(c.q, c.rr, c.cc, c.df), c.expected, 2e-6) << c.q << " " << c.cc << " " << c.df;
    int ifault = -1;
    // studrangeprob takes no number of ranges, so rows of the table with rr other than 1 cannot be
    // compared with it.
    if (c.rr == 1 && c.df <= 120) {
      EXPECT_NEAR(studrangeprob(c.q, c.df, c.cc, ifault), c.expected, 1e-3) << c.q << " " << c.cc << " " << c.df;
      EXPECT_EQ(ifault, 0);
    } else if (c.rr == 1) {
      // Above 120 degrees of freedom AS 190 integrates the range of infinite degrees of freedom.
      EXPECT_NEAR(studrangeprob(c.q, c.df, c.cc, ifault), studrangewprob(c.q, 1, c.cc), 1e-3) << c.q << " " << c.cc;
    }
  }
  EXPECT_TRUE(std::isnan(studrangecdf(3, 1, 3, 1)));
  EXPECT_EQ(studrangecdf(0, 1, 3, 10), 0);
  int ifault = 0;
  EXPECT_EQ(studrangeprob(3, 0.5, 3, ifault), 0);
  EXPECT_EQ(ifault, 1);
  // q = 0 is valid although the probability is 0, and the call must clear the fault left by the
  // one above. A result of 0 is thus ambiguous until ifault is read.
  EXPECT_EQ(studrangeprob(0, 10, 3, ifault), 0);
  EXPECT_EQ(ifault, 0);
  EXPECT_EQ(studrangewprob(16, 1, 3), 1);
}

} // namespace
