// Intraclass correlation against psych::ICC on Shrout and Fleiss's ratings (anova/repmeas.R).
#include <gtest/gtest.h>

#include "analyses/anova/intraclass.h"
#include "shifts.h"

#include "anova/repmeas.inc"

namespace {

TarrayDD table(const std::vector<double>& v, int n, int k)
{
  TarrayDD x = newmatrix(n, k);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= k; ++j) x[i][j] = v[static_cast<std::size_t>((i - 1) * k + j - 1)];
  return x;
}

TEST(Intraclass, MatchesPsychOnShroutFleiss)
{
  intraclass::Result r;
  std::string error;
  ASSERT_TRUE(intraclass::compute(table(kSF, 6, 4), 6, 4, r, error));
  // psych's rows: ICC1, ICC2, ICC3, ICC1k, ICC2k, ICC3k.
  for (int row = 0; row < 6; ++row) {
    const int m = row % 3 + 1, which = row / 3;
    const std::size_t at = static_cast<std::size_t>(row) * 3;
    EXPECT_NEAR(r.icc[m][which], kSFICC[at], 1e-9) << row;
    ASSERT_TRUE(r.ci[m][which].computable);
    EXPECT_NEAR(r.ci[m][which].lower, kSFICC[at + 1], 1e-5) << row;
    EXPECT_NEAR(r.ci[m][which].upper, kSFICC[at + 2], 1e-5) << row;
  }
  const std::string rep = intraclass::report(r);
  EXPECT_NE(rep.find("<b>Between raters:</b><ind x=\"100\">"), std::string::npos);
  EXPECT_NE(rep.find("<b>Residual:</b><ind x=\"100\">"), std::string::npos);
  EXPECT_NE(rep.find("<ind x=\"200\">15<ind x=\"250\">"), std::string::npos);
  EXPECT_NE(rep.find("<font color=\"claBrown\"><b>Model 2<ind x=\"80\">Individual<ind x=\"160\">ICC(2,1)</b><ind x=\"250\">0.2898"
                     "<ind x=\"330\">[0.01879, 0.7611]</font><br>"),
            std::string::npos);
}

TEST(Intraclass, ShiftedRaterAndRefusals)
{
  // Adding a constant to one rater raises only the raters' sum of squares.
  std::vector<double> shifted = kSF;
  for (std::size_t i = 0; i < shifted.size(); i += 4) shifted[i] += 5;  // the most generous judge
  intraclass::Result a, b;
  std::string error;
  ASSERT_TRUE(intraclass::compute(table(kSF, 6, 4), 6, 4, a, error));
  ASSERT_TRUE(intraclass::compute(table(shifted, 6, 4), 6, 4, b, error));
  EXPECT_NEAR(a.sse, b.sse, 1e-9);
  EXPECT_NEAR(a.icc[3][0], b.icc[3][0], 1e-12);
  EXPECT_LT(b.icc[2][0], a.icc[2][0]);
  // Raters agreeing up to a constant each: no residual, refused.
  EXPECT_FALSE(intraclass::compute(table({0.1, 0.4, 0.3, 0.6, 0.7, 1.0}, 3, 2), 3, 2, a, error));
  EXPECT_EQ(error, "Zero error sum-of-squares, can not continue");
}

TEST(Intraclass, ModelTwoIntervalBelowOneDegreeOfFreedom)
{
  // Cases differing less than the error: Satterthwaite's df falls below 1.
  intraclass::Result r;
  std::string error;
  ASSERT_TRUE(intraclass::compute(table({1, 2, 3, 1}, 2, 2), 2, 2, r, error));
  EXPECT_FALSE(r.ci[2][0].computable);
  EXPECT_FALSE(r.ci[2][1].computable);
  EXPECT_TRUE(r.ci[3][0].computable);
  EXPECT_NE(intraclass::report(r).find("ICC(2,1)</b><ind x=\"250\">"), std::string::npos);
  EXPECT_NE(intraclass::report(r).find("<ind x=\"330\">not computable</font><br>"), std::string::npos);
}

// Shifted 1e15 from zero or scaled to the ends of the range: the mean squares follow the scale, the
// coefficients and their limits stay.
TEST(Intraclass, FarFromZeroAndAtTheEndsOfTheRange)
{
  const auto rel = [](double v, double want) { EXPECT_NEAR(v, want, 1e-9 * std::fabs(want)); };
  intraclass::Result r0, r;
  std::string error;
  ASSERT_TRUE(intraclass::compute(table(kSF, 6, 4), 6, 4, r0, error));
  for (const Shift& s : kShifts) {
    SCOPED_TRACE(testing::Message() << s.offset << " " << s.scale);
    ASSERT_TRUE(intraclass::compute(table(shifted(kSF, s), 6, 4), 6, 4, r, error)) << error;
    rel(r.mse, r0.mse * s.scale * s.scale);
    rel(r.msr, r0.msr * s.scale * s.scale);
    for (int m = 1; m <= 3; ++m)
      for (int which = 0; which < 2; ++which) {
        EXPECT_NEAR(r.icc[m][which], r0.icc[m][which], 1e-9);
        EXPECT_NEAR(r.ci[m][which].lower, r0.ci[m][which].lower, 1e-9);
      }
  }
}

} // namespace
