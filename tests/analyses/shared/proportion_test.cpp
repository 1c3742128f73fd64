// The exact interval against statsmodels and the single proportion report against R (fixtures by
// proportion.py); rounding of the count and the refusals.
#include <gtest/gtest.h>

#include "analyses/shared/proportion.h"
#include "numerics/numbers.h"

#include "association/proportion.inc"

namespace {

// Four significant digits is the precision the report uses for interval limits, five the one for
// p, so expected text built with g4 and g5 matches it character for character.
std::string g4(double x) { return formatgeneral(x, 4); }
std::string g5(double x) { return formatgeneral(x, 5); }
bool has(const std::string& report, const std::string& part) { return report.find(part) != std::string::npos; }

class Proportion : public ::testing::Test {
protected:
  // The separator is a shared setting, and the inputs and expected strings below are written with
  // a point, so it is set before each test.
  void SetUp() override { numberSettings().decimalSeparator = '.'; }
};

TEST_F(Proportion, ExactIntervalMatchesStatsmodels)
{
  for (const auto& c : kExact) {
    // Starting at -1, which no proportion can be, makes a limit that was never written fail the
    // comparison.
    double lo = -1, hi = -1;
    proportion::exactinterval(c.x, c.n, lo, hi);
    EXPECT_NEAR(lo, c.lo, 1e-9) << c.x << " of " << c.n;
    EXPECT_NEAR(hi, c.hi, 1e-9) << c.x << " of " << c.n;
  }
}

TEST_F(Proportion, SuccessesRoundHalvesToEven)
{
  // The products 0.125 * 20 = 2.5 and 0.5 * 5 = 2.5 go down to 2, while 0.375 * 20 = 7.5 goes up
  // to 8 and 0.5 * 3 = 1.5 up to 2. These fractions are exact in binary, so they are true ties.
  const struct {
    double p;
    int n, x;
  } cases[] = {{0.3, 50, 15}, {0.125, 20, 2}, {0.375, 20, 8}, {0.5, 3, 2}, {0.5, 5, 2}, {0, 9, 0}, {1, 9, 9}, {0.31, 10, 3}};
  for (const auto& c : cases) EXPECT_EQ(proportion::successes(c.p, c.n), c.x) << c.p << " of " << c.n;
}

TEST_F(Proportion, ReportOfTheWorkedExample)
{
  // Z takes its standard error from the hypothetical proportion: (0.3 - 0.5) / sqrt(0.5 * 0.5 /
  // 50) = -2.8284. The normal interval takes it from the observed one: 0.3 ± 1.96 * sqrt(0.3 * 0.7
  // / 50) = 0.173 to 0.427.
  EXPECT_EQ(proportion::report("0.3", "50", "0.5"),
            "<b>Observed proportion:</b><ind x=\"170\">0.3<br><b><i>N</i> </b>:<ind x=\"170\">50<br>"
            "<b>95% conf. interval (exact):</b><ind x=\"170\">(0.1786 0.4461)<br>"
            "<b>95% conf. interval (normal):</b><ind x=\"170\">(0.173 0.427)<br><br>"
            "<b>Hypothetical proportion:</b><ind x=\"170\">0.5<br><br>"
            "<b><i>Z</i> </b>:<ind x=\"170\">-2.8284<br><b><i>p</i> (same)</b>:<ind x=\"170\">0.0046777<br><br>");
  for (const auto& c : kZ) {
    const std::string r = proportion::report(g5(c.p), std::to_string(c.n), g5(c.p0));
    EXPECT_TRUE(has(r, "<b><i>p</i> (same)</b>:<ind x=\"170\">" + g5(c.pz) + "<br><br>")) << r;
  }
  // The ends of the exact interval, and the normal interval of a proportion 0.
  std::string r = proportion::report("0", "20", "0.5");
  EXPECT_TRUE(has(r, "(exact):</b><ind x=\"170\">(0 " + g4(kExact[1].hi) + ")<br>")) << r;
  // At a proportion of 0 the estimated standard error is 0, so the normal interval shrinks to a
  // point while the exact one keeps its width.
  EXPECT_TRUE(has(r, "(normal):</b><ind x=\"170\">(0 0)<br>")) << r;
  r = proportion::report("1", "20", "0.5");
  EXPECT_TRUE(has(r, "(exact):</b><ind x=\"170\">(" + g4(kExact[2].lo) + " 1)<br>")) << r;
  // The count 2.5 rounds to 2, so the exact limits expected are those of a whole count; the kExact
  // entries are picked by position, so their order matters.
  r = proportion::report("0.125", "20", "0.5");
  EXPECT_TRUE(has(r, "(exact):</b><ind x=\"170\">(" + g4(kExact[3].lo) + " " + g4(kExact[3].hi) + ")<br>")) << r;
}

TEST_F(Proportion, RefusalsInTheirOrder)
{
  // With both other fields empty, the hypothetical proportion is reported before N. An observed 0
  // or 1 is accepted, a hypothetical one is not, as it would make the standard error of Z zero.
  const struct {
    const char *obs, *n, *hyp, *message;
  } cases[] = {
      {"x", "", "", "Invalid value for observed proportion<br>"},
      {"0.3", "", "", "Invalid value for hypothetical proportion<br>"},
      {"0.3", "", "0.5", "Invalid value for sample size N<br>"},
      {"0.3", "12.0", "0.5", "Invalid value for sample size N<br>"},
      {"1.5", "10", "0.5", "Invalid value for observed proportion<br>"},
      {"-0.1", "10", "0.5", "Invalid value for observed proportion<br>"},
      {"0.5", "10", "0", "Invalid value for hypothetical proportion<br>"},
      {"0.5", "10", "1", "Invalid value for hypothetical proportion<br>"},
      {"0.5", "1", "0.5", "Invalid value for sample size N<br>"},
      {"0", "0", "0.5", "Invalid value for sample size N<br>"},   // the defaults
  };
  for (const auto& c : cases) EXPECT_EQ(proportion::report(c.obs, c.n, c.hyp), c.message) << c.obs << " " << c.n << " " << c.hyp;
}

} // namespace
