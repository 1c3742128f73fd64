// The two-way repeated-measures ANOVA against aov(y ~ A * B + Error(subject / (A * B)))
// (anova/repmeas.R), its design check and its untestable effects.
#include <gtest/gtest.h>

#include "analyses/anova/twowayrepmeas.h"
#include "shifts.h"

#include "anova/repmeas.inc"

namespace {

TarrayD vec(const std::vector<double>& v)
{
  TarrayD x(1, 0.0);
  x.insert(x.end(), v.begin(), v.end());
  return x;
}
TarrayI ivec(const std::vector<double>& v)
{
  TarrayI x(1, 0);
  for (double d : v) x.push_back(static_cast<int>(d));
  return x;
}

TEST(TwoWayRepeatedMeasures, MatchesAov)
{
  twowayrepmeas::Result r;
  std::string error;
  ASSERT_TRUE(twowayrepmeas::compute(vec(kTW), ivec(kTWA), ivec(kTWB), ivec(kTWS), 2, 3, 5, r, error));
  const twowayrepmeas::Effect* effects[] = {&r.A, &r.B, &r.AB, &r.AS, &r.BS, &r.ABS};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(effects[i]->ss, kTWSS[static_cast<std::size_t>(i)], 1e-9) << i;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(effects[i]->computable);
    EXPECT_NEAR(effects[i]->F, kTWF[static_cast<std::size_t>(i)], 1e-9) << i;
    EXPECT_NEAR(effects[i]->p, kTWP[static_cast<std::size_t>(i)], 1e-9) << i;
  }
  EXPECT_NEAR(r.meang[2][3], (16.4 + 14.5 + 14.4 + 14.5 + 13.6) / 5, 1e-12);
  const std::string rep = twowayrepmeas::report(r);
  EXPECT_NE(rep.find("<b>A x B x sub:</b><ind x=\"100\">"), std::string::npos);
  EXPECT_NE(rep.find("<ind x=\"200\">8<ind x=\"250\">"), std::string::npos);
  EXPECT_TRUE(rep.size() > 4 && rep.substr(rep.size() - 4) == "\">29");
  // The printed df leave out the subjects' n - 1.
  EXPECT_EQ(r.A.df + r.B.df + r.AB.df + r.AS.df + r.BS.df + r.ABS.df, 29 - 4);
}

TEST(TwoWayRepeatedMeasures, DesignChecksAndUntestableEffects)
{
  twowayrepmeas::Result r;
  std::string error;
  // One subject: every error term has 0 df.
  ASSERT_TRUE(twowayrepmeas::compute(vec({1, 2, 4, 3}), ivec({1, 1, 2, 2}), ivec({1, 2, 1, 2}), ivec({1, 1, 1, 1}), 2, 2, 1, r,
                                     error));
  EXPECT_FALSE(r.A.computable);
  EXPECT_FALSE(r.AB.computable);
  EXPECT_NE(twowayrepmeas::report(r).find("<b>Factor A:</b><ind x=\"100\">4<ind x=\"200\">1<ind x=\"250\">4<ind x=\"350\">"
                                          "not computable<ind x=\"450\">not computable<br>"),
            std::string::npos);
  EXPECT_NE(twowayrepmeas::report(r).find("No error variance"), std::string::npos);
  // Additive in A and subjects: the A x subjects error vanishes while A has an effect.
  ASSERT_TRUE(twowayrepmeas::compute(vec({0.1, 0.7, 1.2, 0.5, 0.3, 0.9, 1.4, 0.7}), ivec({1, 1, 2, 2, 1, 1, 2, 2}),
                                     ivec({1, 2, 1, 2, 1, 2, 1, 2}), ivec({1, 1, 1, 1, 2, 2, 2, 2}), 2, 2, 2, r, error));
  EXPECT_FALSE(r.A.computable);
  const struct {
    std::vector<double> a, b, s;
    int n;
  } refused[] = {
      {{1, 1, 2, 2, 2}, {1, 2, 1, 2, 2}, {1, 1, 1, 1, 1}, 1},
      {{1, 1, 2, 2, 1, 1, 2, 2}, {1, 2, 1, 2, 1, 1, 1, 2}, {1, 1, 1, 1, 2, 2, 2, 2}, 2},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(twowayrepmeas::compute(vec(std::vector<double>(c.a.size(), 1.0)), ivec(c.a), ivec(c.b), ivec(c.s), 2, 2, c.n, r,
                                        error));
    EXPECT_EQ(error, "Each subject must have exactly one entry for each combination of levels");
  }
}

// Shifted 1e15 from zero (the data in whole tenths, exact there) or scaled to the ends of the range:
// the sums of squares follow the scale, F and p stay, the cell means follow the values.
TEST(TwoWayRepeatedMeasures, FarFromZeroAndAtTheEndsOfTheRange)
{
  const auto rel = [](double v, double want) { EXPECT_NEAR(v, want, 1e-9 * std::fabs(want)); };
  const std::vector<double> v = whole(kTW, 10);
  twowayrepmeas::Result r0, r;
  std::string error;
  ASSERT_TRUE(twowayrepmeas::compute(vec(v), ivec(kTWA), ivec(kTWB), ivec(kTWS), 2, 3, 5, r0, error));
  for (const Shift& s : kShifts) {
    SCOPED_TRACE(testing::Message() << s.offset << " " << s.scale);
    ASSERT_TRUE(twowayrepmeas::compute(vec(shifted(v, s)), ivec(kTWA), ivec(kTWB), ivec(kTWS), 2, 3, 5, r, error)) << error;
    rel(r.A.ss, r0.A.ss * s.scale * s.scale);
    rel(r.ABS.ss, r0.ABS.ss * s.scale * s.scale);
    rel(r.B.F, r0.B.F);
    rel(r.AB.p, r0.AB.p);
    EXPECT_NEAR(r.meang[2][3], shifted(r0.meang[2][3], s), s.scale * (0.5 + 1e-12 * std::fabs(r0.meang[2][3])));
  }
}

} // namespace
