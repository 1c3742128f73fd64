// The two-way ANOVA without replication against aov(y ~ rows + cols) on R's VADeaths (anova/
// twoway.R), and the additive tables it refuses.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/anova/twowaynorep.h"
#include "shifts.h"

#include "anova/twoway.inc"

namespace {

TarrayDD table(const std::vector<double>& v, int R, int C)
{
  TarrayDD x = newmatrix(R, C);
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= C; ++j) x[i][j] = v[static_cast<std::size_t>((i - 1) * C + j - 1)];
  return x;
}

TEST(TwoWayNoRep, MatchesAovOnVADeaths)
{
  twowaynorep::Result r;
  std::string error;
  ASSERT_TRUE(twowaynorep::compute(table(kVADeaths, 5, 4), 5, 4, r, error));
  EXPECT_NEAR(r.ssRows, kVADeathsSS[0], 1e-9 * kVADeathsSS[0]);
  EXPECT_NEAR(r.ssCols, kVADeathsSS[1], 1e-9 * kVADeathsSS[1]);
  EXPECT_NEAR(r.ssError, kVADeathsSS[2], 1e-9 * kVADeathsSS[2]);
  EXPECT_NEAR(r.FRows, kVADeathsF[0], 1e-9 * kVADeathsF[0]);
  EXPECT_NEAR(r.FCols, kVADeathsF[1], 1e-9 * kVADeathsF[1]);
  EXPECT_NEAR(r.pRows, kVADeathsP[0], 1e-12);
  EXPECT_NEAR(r.pCols, kVADeathsP[1], 1e-10);
  const std::string rep = twowaynorep::report(r);
  EXPECT_NE(rep.find("<b>Error:</b><ind x=\"100\">"), std::string::npos);
  EXPECT_NE(rep.find("<ind x=\"200\">12<ind x=\"250\">"), std::string::npos);
  EXPECT_NE(rep.find("<b>Total:</b><ind x=\"100\">"), std::string::npos);
  EXPECT_NE(rep.find("<ind x=\"200\">19<br><br>"), std::string::npos);
}

TEST(TwoWayNoRep, SmallestTableAndAdditiveTables)
{
  twowaynorep::Result r;
  std::string error;
  ASSERT_TRUE(twowaynorep::compute(table({1, 2, 4, 3}, 2, 2), 2, 2, r, error));
  EXPECT_NE(twowaynorep::report(r).find("<b>Rows:</b><ind x=\"100\">4<ind x=\"200\">1<"), std::string::npos);
  EXPECT_DOUBLE_EQ(r.ssError, 1);
  // Exactly additive, and additive on a large level where rounding alone remains.
  const std::vector<std::vector<double>> additive = {{1, 2, 3, 11, 12, 13}, {1e6 + 0.1, 1e6 + 0.3, 1e6 + 0.7, 1e6 + 0.2, 1e6 + 0.4, 1e6 + 0.8}};
  for (const auto& v : additive) {
    EXPECT_FALSE(twowaynorep::compute(table(v, 2, 3), 2, 3, r, error));
    EXPECT_EQ(error, "Zero error sum-of-squares, can not continue");
  }
  // A small but real error on a large level is kept.
  EXPECT_TRUE(twowaynorep::compute(table({1e6 + 0.1, 1e6 + 0.3, 1e6 + 0.7, 1e6 + 0.2, 1e6 + 0.4, 1e6 + 0.9}, 2, 3), 2, 3, r, error));
}

// Shifted 1e15 from zero (the data in whole tenths, exact there) or scaled to the ends of the range:
// the sums of squares follow the scale, F and p stay; a real error far below the values' size is
// not taken for rounding.
TEST(TwoWayNoRep, FarFromZeroAndAtTheEndsOfTheRange)
{
  const auto rel = [](double v, double want) { EXPECT_NEAR(v, want, 1e-9 * std::fabs(want)); };
  const std::vector<double> v = whole(kVADeaths, 10);
  twowaynorep::Result r0, r;
  std::string error;
  ASSERT_TRUE(twowaynorep::compute(table(v, 5, 4), 5, 4, r0, error));
  for (const Shift& s : kShifts) {
    SCOPED_TRACE(testing::Message() << s.offset << " " << s.scale);
    ASSERT_TRUE(twowaynorep::compute(table(shifted(v, s), 5, 4), 5, 4, r, error)) << error;
    rel(r.ssRows, r0.ssRows * s.scale * s.scale);
    rel(r.ssError, r0.ssError * s.scale * s.scale);
    rel(r.FRows, r0.FRows);
    rel(r.FCols, r0.FCols);
    rel(r.pCols, r0.pCols);
  }
  // Values near the largest number: the sums of squares are beyond the range, F and p are not.
  std::vector<double> top;
  for (double x : v) top.push_back(x * 1e305);
  ASSERT_TRUE(twowaynorep::compute(table(top, 5, 4), 5, 4, r, error)) << error;
  EXPECT_FALSE(std::isfinite(r.ssTotal));
  rel(r.FRows, r0.FRows);
  rel(r.pCols, r0.pCols);
}

} // namespace
