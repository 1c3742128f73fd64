// The count ratio: the estimate, repetition from the library stream, coverage of the intervals
// checked loosely by simulation, the degenerate bootstrap and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/association/countratio.h"
#include "numerics/numbers.h"
#include "numerics/random.h"

namespace {

using countratio::compute;

class CountRatio : public ::testing::Test {
protected:
  void SetUp() override
  {
    numberSettings().decimalSeparator = '.';
    setrandomseed(-2);
  }
};

TEST_F(CountRatio, EstimateAndRepetitionFromTheStream)
{
  const auto first = compute(50, 50, 50);
  EXPECT_EQ(first.r, 1);
  EXPECT_EQ(first.N, 150);
  ASSERT_TRUE(first.bootstrap);
  EXPECT_LT(first.paramlo, 1);
  EXPECT_GT(first.paramhi, 1);
  EXPECT_LT(first.percentlo, 1);
  EXPECT_GT(first.percenthi, 1);
  // Simple and percentile limits mirror each other about r.
  EXPECT_DOUBLE_EQ(first.simplelo, 2 * first.r - first.percenthi);
  EXPECT_DOUBLE_EQ(first.simplehi, 2 * first.r - first.percentlo);

  // The stream goes on: a second computation differs slightly; the same seed repeats it exactly.
  const auto second = compute(50, 50, 50);
  EXPECT_NE(second.paramlo, first.paramlo);
  EXPECT_NEAR(second.paramlo, first.paramlo, 0.02);
  setrandomseed(-2);
  const auto again = compute(50, 50, 50);
  EXPECT_EQ(again.paramlo, first.paramlo);
  EXPECT_EQ(again.paramhi, first.paramhi);
  EXPECT_EQ(again.percentlo, first.percentlo);
  EXPECT_EQ(again.percenthi, first.percenthi);
}

TEST_F(CountRatio, IntervalsCoverTheTrueRatioLoosely)
{
  // Counts drawn from a multinomial with shares 0.3, 0.5, 0.2 of N = 200: true ratio 0.5 / 0.7.
  const double truth = 0.5 / 0.7;
  const int datasets = 300;
  int param = 0, simple = 0, percent = 0;
  for (int k = 0; k < datasets; ++k) {
    const std::int64_t a = randombinomial(200, 0.3);
    const std::int64_t b = randombinomial(200 - a, 0.5 / 0.7);
    const std::int64_t c = 200 - a - b;
    const auto res = compute(a, b, c, 1999);
    param += res.paramlo <= truth && truth <= res.paramhi;
    simple += res.simplelo <= truth && truth <= res.simplehi;
    percent += res.percentlo <= truth && truth <= res.percenthi;
  }
  for (int covered : {param, simple, percent}) {
    EXPECT_GT(covered, 0.89 * datasets);
    EXPECT_LT(covered, 0.99 * datasets);
  }
}

TEST_F(CountRatio, EdgeCounts)
{
  auto res = compute(0, 30, 10);   // a = 0: every resample has xa = 0
  EXPECT_DOUBLE_EQ(res.r, 0.25);
  EXPECT_TRUE(res.bootstrap);
  res = compute(12, 8, 0);          // c = 0: r = a / b
  EXPECT_DOUBLE_EQ(res.r, 1.5);
  res = compute(12, 0, 3);          // b = 0 with c > 0
  EXPECT_DOUBLE_EQ(res.r, 5);
  EXPECT_TRUE(res.bootstrap);
  // a / N of 0.9999999: the generator gives N for every first draw and no resample completes.
  res = compute(9999999, 1, 0);
  EXPECT_FALSE(res.bootstrap);
  EXPECT_TRUE(std::isfinite(res.paramlo));
}

TEST_F(CountRatio, ReportAndRefusals)
{
  std::string r = countratio::report("50", "50", "50");
  EXPECT_EQ(r.rfind("<b><i>r</i> :</b><ind x=\"40\">1<ind x=\"150\"><b><i>N</i> :</b><ind x=\"190\">150<br><br>"
                    "<b>95% CI, parametric:</b><ind x=\"200\">0.",
                    0),
            0u)
      << r;
  EXPECT_NE(r.find("<b>95% CI, bootstrap (percentile):</b><ind x=\"200\">0."), std::string::npos) << r;
  r = countratio::report("9999999", "1", "0");
  EXPECT_NE(r.find("<b>95% CI, bootstrap (simple):</b><ind x=\"200\">not computable<br>"), std::string::npos) << r;
  EXPECT_NE(r.find("<b>95% CI, bootstrap (percentile):</b><ind x=\"200\">not computable<br>"), std::string::npos) << r;

  const struct {
    const char *a, *b, *c, *message;
  } cases[] = {
      {"2.5", "1", "1", "Invalid value for a<br>"},
      {"", "1", "1", "Invalid value for a<br>"},
      {"-3", "10", "10", "Invalid value for a<br>"},
      {"3", "x", "1", "Invalid value for b<br>"},
      {"3", "-1", "5", "Invalid value for b<br>"},
      {"3", "1", "1e2", "Invalid value for c<br>"},
      {"3", "4", "-2", "Invalid value for c<br>"},
      {"3", "0", "0", "b+c must be > 0<br>"},
  };
  for (const auto& c : cases) EXPECT_EQ(countratio::report(c.a, c.b, c.c), c.message) << c.a << " " << c.b << " " << c.c;
}

} // namespace
