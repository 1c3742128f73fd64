// The Mantel-Cochran-Haenszel test against R's mantelhaen.test and statsmodels
// (association/mantelhaenszel.py), the continuity correction below |S| = 0.5, degenerate strata
// reported as not computable, and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/association/mantelhaenszel.h"
#include "numerics/numbers.h"

#include "association/mantelhaenszel.inc"

namespace {

// Strata as a, b, c, d in turn, into rows 2k-1 and 2k of a two-column matrix.
TarrayDD strata(const std::vector<double>& cells)
{
  // Two cells make a row and two rows a stratum, so the number of cells should be a multiple of 4
  // for whole strata.
  const int rows = static_cast<int>(cells.size()) / 2;
  TarrayDD m = newmatrix(rows, 2);
  // The matrix counts from 1 and the vector from 0. For i = 3, j = 2 the index is 2 * 2 + 2 - 1 =
  // 5, the sixth value, which is b of the second stratum.
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= 2; ++j) m[i][j] = cells[static_cast<std::size_t>(2 * (i - 1) + j - 1)];
  return m;
}

mantelhaenszel::Result run(const std::vector<double>& cells)
{
  // Goes straight to compute without check, so degenerate strata reach the arithmetic.
  return mantelhaenszel::compute(strata(cells), static_cast<int>(cells.size()) / 2);
}

TEST(MantelHaenszel, MatchesMantelhaenTestAndStatsmodels)
{
  for (const MhCase& k : kMantelHaenszel) {
    SCOPED_TRACE(testing::PrintToString(k.cells));
    const mantelhaenszel::Result r = run(k.cells);
    ASSERT_TRUE(r.testok);
    ASSERT_TRUE(r.ratiook);
    EXPECT_NEAR(r.S, k.S, 1e-12);
    // The tolerance is absolute for chi2 below 1 and relative above it, so a chi2 near 0 does not
    // demand an impossible precision.
    EXPECT_NEAR(r.chi2, k.chi2, 1e-10 * std::max(1.0, k.chi2));
    EXPECT_NEAR(r.p, k.p, 1e-7);
    EXPECT_NEAR(r.oddsratio, k.oddsratio, 1e-12 * k.oddsratio);
  }
  numberSettings().decimalSeparator = '.';
  // This text belongs to the first fixture, so that entry has to stay in front when fixtures are
  // added. The separator is set before it because the report is compared literally.
  EXPECT_EQ(mantelhaenszel::report(run(kMantelHaenszel[0].cells)),
            "<b>chi<sup>2</sup><sub>MH</sub></b>:<ind x=\"150\">0.76667<br>"
            "<b><i>p</i> (same)</b>:<ind x=\"150\">0.38125<br>"
            "<b>Common odds ratio</b>:<ind x=\"150\">1.4286<br>");
}

TEST(MantelHaenszel, DegenerateStrataAreNotComputable)
{
  struct Case {
    std::vector<double> cells;
    bool testok, ratiook;
  };
  // The sums behind the two results fail separately. A stratum with n = 1 breaks only the
  // variance, through n - 1 = 0, and adds 0 to both sums of the ratio. With n = 0 the division by
  // n breaks both results. With c = 0 throughout, the sum of b c / n is 0, so the ratio has no
  // denominator while the variance stays positive.
  const Case cases[] = {
      {{10, 20, 30, 40, 1, 0, 0, 0}, false, true},  // a stratum of one case
      {{10, 20, 30, 40, 0, 0, 0, 0}, false, false}, // an empty stratum
      {{5, 0, 3, 0, 0, 4, 0, 6}, false, false},     // an empty column in every stratum: V = 0, b c = 0
      {{5, 2, 0, 3, 4, 1, 0, 6}, true, false},      // c = 0 in every stratum
  };
  numberSettings().decimalSeparator = '.';
  for (const Case& k : cases) {
    const mantelhaenszel::Result r = run(k.cells);
    EXPECT_EQ(r.testok, k.testok);
    EXPECT_EQ(r.ratiook, k.ratiook);
    const std::string s = mantelhaenszel::report(r);
    // The whole report is searched, explanations included, so even a word such as "infinite" in
    // the wording would fail here.
    EXPECT_EQ(s.find("nan"), std::string::npos) << s;
    EXPECT_EQ(s.find("inf"), std::string::npos) << s;
    if (!k.testok) {
      // Searching backwards from position 0 can match only at the very start, so 0 means the
      // report begins with this text.
      EXPECT_EQ(s.rfind("<b>chi<sup>2</sup><sub>MH</sub></b>:<ind x=\"150\">not computable<br>"
                        "<b><i>p</i> (same)</b>:<ind x=\"150\">not computable<br>", 0), 0u);
      EXPECT_NE(s.find("<sup>2</sup> not computable: "), std::string::npos);
    }
    // Checked apart from the test above, since the last case has a computable chi2 but no ratio.
    if (!k.ratiook) {
      EXPECT_NE(s.find("Common odds ratio</b>:<ind x=\"150\">not computable<br>"), std::string::npos);
      EXPECT_NE(s.find("Odds ratio not computable: "), std::string::npos);
    }
  }
}

TEST(MantelHaenszel, Refusals)
{
  const double M = MISSING_VALUE;
  struct Case {
    TarrayDD m;
    int rows, cols;
    const char* message;
  };
  // The size is passed beside the matrix, and in the first three cases the size alone is refused:
  // an odd number of rows, then three columns, then one. The next has its gap at b of the second
  // stratum.
  const Case cases[] = {
      {newmatrix(3, 2), 3, 2, "Two columns, and even number of rows required"},
      {newmatrix(4, 3), 4, 3, "Two columns, and even number of rows required"},
      {newmatrix(4, 1), 4, 1, "Two columns, and even number of rows required"},
      {strata({1, 2, 3, 4, 5, M, 7, 8}), 4, 2, "Missing values not allowed for Mantel-Cochran-Haenszel test"},
      {strata({1, 2, 3, -4}), 2, 2, "Negative counts not allowed"},
  };
  for (const Case& k : cases) {
    // A new string for each case, so a message left by the previous one cannot satisfy the
    // comparison.
    std::string error;
    EXPECT_FALSE(mantelhaenszel::check(k.m, k.rows, k.cols, error));
    EXPECT_EQ(error, k.message);
  }
  std::string error;
  // One stratum is the smallest table accepted.
  EXPECT_TRUE(mantelhaenszel::check(strata({1, 2, 3, 4}), 2, 2, error));
}

} // namespace
