// The tests from parameters against scipy (fixtures by onesample.py) and the order of refusals.
#include <gtest/gtest.h>

#include "analyses/univariate/Fandt.h"
#include "numerics/numbers.h"

#include "univariate/onesample.inc"

namespace {

// Compares the complete report text of Fandt::report with scipy's results and pins the order in
// which bad input is refused. The inputs are texts, as a user would type them, so each fixture
// number is written out first, and expected results are rounded to the report's five digits.
std::string g5(double x) { return formatgeneral(x, 5); }
// Seventeen significant digits bring a double back unchanged from text, so the report computes
// with exactly the fixture's value.
std::string num(double x) { return formatgeneral(x, 17); }

TEST(Fandt, MatchesScipy)
{
  numberSettings().decimalSeparator = '.';
  for (const auto& c : kFandt) {
    const std::string r = Fandt::report(num(c.m1), num(c.v1), std::to_string(c.n1), num(c.m2), num(c.v2), std::to_string(c.n2));
    EXPECT_EQ(r, "<b><i>F</i> :</b><ind x=\"100\">" + g5(c.F) + "<ind x=\"200\"><b><i>p</i> (same var.)</b>:<ind x=\"310\">" +
                     g5(c.pF) + "<br><b><i>t</i> :</b><ind x=\"100\">" + g5(c.t) +
                     "<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">" + g5(c.pt) +
                     "<br><b>Uneq. var. <i>t</i> :</b><ind x=\"100\">" + g5(c.tw) +
                     "<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">" + g5(c.pw) + "<br>");
  }
  // The values as the report shows them for the first case.
  const std::string r = Fandt::report("10", "4", "10", "12", "9", "15");
  // The larger variance goes on top: 9 / 4 = 2.25.
  EXPECT_NE(r.find(">2.25<"), std::string::npos);
  EXPECT_NE(r.find(">0.22367<"), std::string::npos);
  // The pooled variance is (9 x 4 + 14 x 9) / 23 = 7.0435, so t = -2 / sqrt(7.0435 x (1/10 +
  // 1/15)) = -1.8459.
  EXPECT_NE(r.find(">-1.8459<"), std::string::npos);
  EXPECT_NE(r.find(">0.077816<"), std::string::npos);
  // With unequal variances the squared error is 4/10 + 9/15 = 1, so t is just the difference of
  // the means, 10 - 12.
  EXPECT_NE(r.find(">-2<"), std::string::npos);
  EXPECT_NE(r.find(">0.057448<"), std::string::npos);
}

TEST(Fandt, RefusalsInTheirOrder)
{
  numberSettings().decimalSeparator = '.';
  // Only the first fault found is reported: the first case has no usable field, yet names mean 1
  // alone. A size of 1 is a valid number but too small for a variance.
  const struct {
    const char *m1, *v1, *n1, *m2, *v2, *n2, *message;
  } cases[] = {
      {"x", "y", "z", "", "", "", "Invalid value for mean 1<br>"},
      {"1", "", "3", "1", "1", "3", "Invalid value for variance 1<br>"},
      {"1", "1", "10.0", "1", "1", "3", "Invalid value for sample 1 size N<br>"},
      {"1", "1", "3", "one", "1", "3", "Invalid value for mean 2<br>"},
      {"1", "1", "3", "1", "1e", "3", "Invalid value for variance 2<br>"},
      {"1", "1", "3", "1", "1", "3.5", "Invalid value for sample 2 size<br>"},
      // A variance of 0 or less is refused before the sizes are looked at.
      {"1", "0", "1", "1", "1", "3", "Invalid value (negative or zero) for variance<br>"},
      {"1", "1", "3", "1", "-2", "3", "Invalid value (negative or zero) for variance<br>"},
      {"1", "1", "1", "1", "1", "3", "Invalid value for sample size N<br>"},
      {"1", "1", "5", "1", "1", "-4", "Invalid value for sample size N<br>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fandt::report(c.m1, c.v1, c.n1, c.m2, c.v2, c.n2), c.message) << c.message;
}

} // namespace
