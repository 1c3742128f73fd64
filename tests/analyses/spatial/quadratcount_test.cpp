// Quadrat counts: Morisita's indices against vegan::dispindmorisita, the two-sided F p against
// R's pf (vegan reports a chi-square tail instead), the permutation p against its exact value,
// and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analyses/spatial/quadratcount.h"
#include "numerics/random.h"

namespace {

struct Case {
  std::string name;
  std::vector<double> counts;
  double Id, chi, pchisq, Mu, Mc, Ip, pf2;
};
const Case cases[] = {
#include "spatial/quadratcount.inc"
};

TEST(QuadratCount, MatchesVegan)
{
  seedPlatformRandom(67);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quadratcount::Result r;
    QString message;
    ASSERT_TRUE(quadratcount::compute(c.counts, r, message, 99));
    const double n = static_cast<double>(c.counts.size());
    EXPECT_NEAR(r.Id, c.Id, 1e-12 * c.Id);
    EXPECT_NEAR(r.F * (n - 1), c.chi, 1e-10 * std::max(c.chi, 1.0));
    // The uniform and clumped indices take the library's chi-square quantile, good to 0.1 % of
    // the tail probability (Wilson-Hilferty above 30 degrees of freedom).
    EXPECT_NEAR(r.Mu, c.Mu, 1e-3 * c.Mu);
    EXPECT_NEAR(r.Mc, c.Mc, 1e-3 * c.Mc);
    EXPECT_NEAR(r.Ip, c.Ip, 1e-3);
    EXPECT_NEAR(r.prandom, c.pf2, 1e-7 * std::max(c.pf2, 1e-10));
    // The F tail with 99999 denominator degrees of freedom is close to, not equal to, twice the
    // smaller chi-square tail.
    const double chi2 = 2 * std::min(c.pchisq, 1 - c.pchisq);
    EXPECT_NEAR(r.prandom, chi2, 0.02 * std::max(chi2, 1e-12) + 1e-12);
    EXPECT_GT(r.ppermut, 0);
    EXPECT_LE(r.ppermut, 1);
  }
}

TEST(QuadratCount, PermutationAgainstExactDistribution)
{
  // 8 individuals in 4 quadrats: the exact chance that |Id* - 1| exceeds |Id - 1| of the even
  // pattern 2, 2, 2, 2, summed over all placements.
  double exact = 0;
  double total = 0;
  for (int a = 0; a <= 8; ++a)
    for (int b = 0; a + b <= 8; ++b)
      for (int c = 0; a + b + c <= 8; ++c) {
        const int d = 8 - a - b - c;
        const double ways = std::tgamma(9) / (std::tgamma(a + 1) * std::tgamma(b + 1) * std::tgamma(c + 1) *
                                              std::tgamma(d + 1));
        total += ways;
        const double Q = a * a + b * b + c * c + d * d;
        if (std::fabs(quadratcount::morisita(4, 8, Q) - 1) > std::fabs(4.0 * 8 / 56 - 1)) exact += ways;
      }
  exact /= total;
  seedPlatformRandom(11);
  const int B = 9999;
  const double p = quadratcount::permutationp(4, 8, 4.0 * 8 / 56, B);
  const double se = std::sqrt(exact * (1 - exact) / B);
  EXPECT_NEAR(p, (exact * B + 1) / (B + 1), 4 * se);
  // All individuals in one quadrat: no placement lies farther from 1.
  EXPECT_DOUBLE_EQ(quadratcount::permutationp(5, 9, 5, B), 1.0 / (B + 1));
}

// Many individuals per quadrat: the counts are drawn as a multinomial, with the distribution of
// placing them one by one, and a total of billions costs no more than a small one.
TEST(QuadratCount, ManyIndividualsDrawTheSameDistributionAtABoundedCost)
{
  const int T = 40;
  const double Id = 3.0 * (600 - T) / (T * T - T); // counts 10, 10, 20
  double exact = 0, total = 0;
  for (int a = 0; a <= T; ++a)
    for (int b = 0; a + b <= T; ++b) {
      const int c = T - a - b;
      const double ways = std::exp(std::lgamma(T + 1) - std::lgamma(a + 1) - std::lgamma(b + 1) - std::lgamma(c + 1));
      total += ways;
      if (std::fabs(quadratcount::morisita(3, T, a * a + b * b + c * c) - 1) > std::fabs(Id - 1)) exact += ways;
    }
  exact /= total;
  seedPlatformRandom(5);
  const int B = 9999;
  const double p = quadratcount::permutationp(3, T, Id, B);
  EXPECT_NEAR(p, (exact * B + 1) / (B + 1), 4 * std::sqrt(exact * (1 - exact) / B));

  // Three billion individuals in five quadrats, evenly: every replicate lies about as far from 1.
  const double even = quadratcount::permutationp(5, 3000000000LL, 1.0, 999);
  EXPECT_GT(even, 0.0);
  EXPECT_LE(even, 1.0);
  // A stop asked for ends it at once.
  EXPECT_EQ(quadratcount::permutationp(5, 3000000000LL, 1.0, 999, [](double) { return false; }), -1);
}

TEST(QuadratCount, RefusalsAndReport)
{
  struct {
    std::vector<double> counts;
    const char* message;
  } refused[] = {{{1, 2}, "At least 3 values required"},
                 {{0, 0, 0}, "The total count must be larger than 1"},
                 {{0, 1, 0, 0}, "The total count must be larger than 1"},
                 {{0.2, 0.3, 0.1}, "The total count must be larger than 1"},
                 {{1e16, 1, 1}, "The total count is too large"},
                 {{1e308, 1e308, 1}, "The total count is too large"}};
  for (const auto& c : refused) {
    quadratcount::Result r;
    QString message;
    EXPECT_FALSE(quadratcount::compute(c.counts, r, message, 9));
    EXPECT_EQ(message, QString::fromLatin1(c.message));
  }
  quadratcount::Result r;
  QString message;
  ASSERT_TRUE(quadratcount::compute({2, 2, 2, 2}, r, message, 9));
  const QString report = quadratcount::report(r);
  EXPECT_TRUE(report.startsWith("<b>Morisita index:</b><ind x=\"150\">0.571429<br><b><i>F</i>:</b><ind x=\"150\">0<br>"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("<br><br><b>Uniform index:</b>"));
  EXPECT_TRUE(report.contains("<b>Standardized Morisita:</b><ind x=\"150\">-0.5255"));
  EXPECT_TRUE(report.endsWith("<br>"));
}

} // namespace
