// Risk difference, risk ratio and odds ratio against statsmodels (association/riskodds.py); the
// refusals in their order; zero cells reported as not computable.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/association/riskodds.h"
#include "numerics/numbers.h"

#include "association/riskodds.inc"

namespace {

// The tests follow a 2 x 2 table through three steps: readtable checks a matrix and unpacks it
// into four counts, compute turns the counts into the statistics, and report writes these as
// marked-up text. Numbers are compared with reference values, while text is compared exactly, so
// the tests that read a report set the decimal separator first. Matrices are indexed from 1, with
// the counts given row by row.
TarrayDD table(double a, double b, double c, double d)
{
  TarrayDD m = newmatrix(2, 2);
  m[1][1] = a;
  m[1][2] = b;
  m[2][1] = c;
  m[2][2] = d;
  return m;
}

TEST(RiskOdds, MatchStatsmodels)
{
  for (const RiskOddsCase& k : kRiskOdds) {
    const auto& c = k.cells;
    SCOPED_TRACE(testing::PrintToString(c));
    const riskodds::Result r = riskodds::compute(c[0], c[1], c[2], c[3]);
    // The order has to match the order of k.values, and the tolerance below picks out the p values
    // by their position here: 4, 6, 11 and 16.
    const double got[17] = {r.rd.value, r.rd.lower, r.rd.upper, r.rd.z, r.rd.p, r.zunpooled, r.punpooled,
                            r.rr.value, r.rr.lower, r.rr.upper, r.rr.z, r.rr.p,
                            r.odds.value, r.odds.lower, r.odds.upper, r.odds.z, r.odds.p};
    for (int i = 0; i < 17; ++i) {
      // p values through erfcomp (fractional error below 1.2e-7).
      const double tol = (i == 4 || i == 6 || i == 11 || i == 16) ? 2e-7 : 1e-10;
      // The tolerance is absolute for expected values up to 1 and relative above that: an expected
      // 50 may be off by 5e-9 at the 1e-10 level.
      EXPECT_NEAR(got[i], k.values[static_cast<std::size_t>(i)], tol * std::max(1.0, std::fabs(k.values[static_cast<std::size_t>(i)]))) << i;
    }
  }
}

TEST(RiskOdds, ReportOfTheWorkedTable)
{
  numberSettings().decimalSeparator = '.';
  // The pooled z uses the common risk 40/100: -0.095238 / sqrt(0.24 * (1/30 + 1/70)) = -0.89087.
  // The unpooled z uses each row's own variance, giving a standard error of 0.10443 and z =
  // -0.91197; the confidence interval is built on that same error.
  const std::string s = riskodds::report(riskodds::compute(10, 20, 30, 40));
  EXPECT_EQ(s,
            "<b>Risk difference:</b><ind x=\"150\">-0.095238<br>"
            "<b>95% confidence:</b><ind x=\"150\">[-0.2999 .. 0.1094]<br>"
            "<b><i>z pooled:</i></b><ind x=\"150\">-0.89087<br>"
            "<b><i>p</i> (same):</b><ind x=\"150\">0.373<br>"
            "<b><i>z unpooled:</i></b><ind x=\"150\">-0.91197<br>"
            "<b><i>p</i> (same):</b><ind x=\"150\">0.36179<br>"
            "<hr><br>"
            "<b>Risk ratio:</b><ind x=\"150\">0.77778<br>"
            "<b>95% confidence:</b><ind x=\"150\">[0.4382 .. 1.381]<br>"
            "<b><i>z:</i></b><ind x=\"150\">-0.8584<br>"
            "<b><i>p</i> (ratio=1):</b><ind x=\"150\">0.39067<br><hr><br>"
            "<b>Odds ratio:</b><ind x=\"150\">0.66667<br>"
            "<b>95% confidence:</b><ind x=\"150\">[0.2725 .. 1.631]<br>"
            "<b><i>z:</i></b><ind x=\"150\">-0.88833<br>"
            "<b><i>p</i> (ratio=1):</b><ind x=\"150\">0.37436<br>");
}

TEST(RiskOdds, ZeroCellsAreNotComputable)
{
  numberSettings().decimalSeparator = '.';
  struct Case {
    double a, b, c, d;
    std::vector<std::string> lines; // the value of each line that has one, in order
  };
  // The fourteen values run in report order: six for the risk difference (value, interval, pooled
  // z and p, unpooled z and p), then value, interval, z and p for the risk ratio and again for the
  // odds ratio.
  const Case cases[] = {
      // a = 0: both ratios 0, their intervals, z and p undefined; the risk difference stands.
      {0, 10, 5, 5, {"-0.5", "[-0.8099 .. -0.1901]", "-2.582", "0.0098233", "-3.1623", "0.0015654", "0",
                     "not computable", "not computable", "not computable", "0", "not computable", "not computable", "not computable"}},
      // b = 0: the odds ratio itself is infinite.
      {5, 0, 3, 7, {"0.7", "[0.416 .. 0.984]", "2.5617", "0.010415", "4.8305", "1.3622E-6", "3.3333", "[1.293 .. 8.591]", "2.4925", "0.012686",
                    "not computable", "not computable", "not computable", "not computable"}},
      // p1 = 1, p2 = 0: no unpooled spread, an infinite risk ratio.
      {5, 0, 0, 5, {"1", "[1 .. 1]", "3.1623", "0.0015654", "not computable", "not computable", "not computable",
                    "not computable", "not computable", "not computable", "not computable", "not computable",
                    "not computable", "not computable"}},
  };
  for (const Case& k : cases) {
    const std::string s = riskodds::report(riskodds::compute(k.a, k.b, k.c, k.d));
    SCOPED_TRACE(s);
    // An undefined or infinite result must be caught before formatting, or its printed form would
    // show up in the text.
    EXPECT_EQ(s.find("nan"), std::string::npos);
    EXPECT_EQ(s.find("inf"), std::string::npos);
    // The value after each <ind x="150">.
    std::vector<std::string> values;
    for (std::size_t at = s.find("<ind x=\"150\">"); at != std::string::npos; at = s.find("<ind x=\"150\">", at + 1)) {
      // The marker is 13 characters long, so the value starts right after it and runs to the next
      // line break tag.
      const std::size_t from = at + 13;
      values.push_back(s.substr(from, s.find("<br>", from) - from));
    }
    // This has to stop the test on a mismatch, since the loop below indexes values by the expected
    // count.
    ASSERT_EQ(values.size(), k.lines.size());
    for (std::size_t i = 0; i < k.lines.size(); ++i) EXPECT_EQ(values[i], k.lines[i]) << i;
  }
}

TEST(RiskOdds, RefusalsInTheirOrder)
{
  const double M = MISSING_VALUE;
  struct Case {
    int rows, cols;
    TarrayDD m;
    const char* message;
  };
  // Where a table breaks two rules, the message shows which check comes first: table(0, 0, M, 4)
  // has an all-zero row as well as a missing cell, and the missing cell is reported. Each zero and
  // negative rule is tried in both rows or both columns.
  const Case cases[] = {
      {3, 2, newmatrix(3, 2), "Exactly 2 rows and 2 columns required"},
      {2, 1, newmatrix(2, 1), "Exactly 2 rows and 2 columns required"},
      {2, 2, table(0, 0, M, 4), "Missing values not allowed for risk/odds analysis"},
      {2, 2, table(3, -1, 2, 4), "Negative counts not allowed"},
      {2, 2, table(-3, 1, 2, 4), "Negative counts not allowed"},
      {2, 2, table(0, 0, 2, 4), "All-zero rows not allowed"},
      {2, 2, table(3, 4, 0, 0), "All-zero rows not allowed"},
      {2, 2, table(0, 4, 0, 5), "All-zero columns not allowed"},
      {2, 2, table(3, 0, 2, 0), "All-zero columns not allowed"},
  };
  for (const Case& k : cases) {
    double cells[4];
    std::string error;
    // The dimensions are passed separately from the matrix, so they have to agree with the size it
    // was created with.
    EXPECT_FALSE(riskodds::readtable(k.m, k.rows, k.cols, cells, error));
    EXPECT_EQ(error, k.message);
  }
  double cells[4];
  std::string error;
  ASSERT_TRUE(riskodds::readtable(table(1, 2, 3, 4), 2, 2, cells, error));
  // The bottom right count, m[2][2], ends up as the last of the four cells.
  EXPECT_EQ(cells[3], 4);
}

} // namespace
