// One-way ANCOVA against R on mtcars (mpg against wt in the three cyl groups; anova/twoway.R):
// anova(lm(mpg ~ wt + g)), the slopes test against lm(mpg ~ wt * g), adjusted means and slopes;
// and the degenerate groups.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/anova/ancova.h"
#include "shifts.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

#include "anova/twoway.inc"

namespace {

std::vector<ancova::Group> cars()
{
  std::vector<ancova::Group> gs(3);
  for (std::size_t i = 0; i < kCarsMpg.size(); ++i) {
    ancova::Group& g = gs[static_cast<std::size_t>(kCarsCyl[i]) - 1];
    if (g.x.empty()) g.x = g.y = TarrayD(1, 0.0);
    g.x.push_back(kCarsWt[i]);
    g.y.push_back(kCarsMpg[i]);
    g.attr.push_back(static_cast<int>(i));
  }
  gs[0].name = "cyl4";
  gs[1].name = "cyl6";
  gs[2].name = "cyl8";
  return gs;
}

ancova::Group group(std::vector<double> x, std::vector<double> y)
{
  ancova::Group g;
  g.x = g.y = TarrayD(1, 0.0);
  g.x.insert(g.x.end(), x.begin(), x.end());
  g.y.insert(g.y.end(), y.begin(), y.end());
  for (std::size_t i = 0; i < x.size(); ++i) g.attr.push_back(static_cast<int>(i));
  return g;
}

TEST(Ancova, MatchesLmOnMtcars)
{
  const auto gs = cars();
  ancova::Result r;
  std::string error;
  ASSERT_TRUE(ancova::compute(gs, r, error)) << error;
  EXPECT_NEAR(r.ssM, kCarsAncova[0], 1e-9 * kCarsAncova[0]);
  EXPECT_NEAR(r.ssE, kCarsAncova[1], 1e-9 * kCarsAncova[1]);
  EXPECT_NEAR(r.F, kCarsAncova[2], 1e-9 * kCarsAncova[2]);
  EXPECT_NEAR(r.p, kCarsAncova[3], 1e-9);
  EXPECT_EQ(r.dfM, 2);
  EXPECT_EQ(r.dfE, 28);
  EXPECT_EQ(r.dfT, 30);
  EXPECT_EQ(r.dfslopes2, 26);
  EXPECT_NEAR(r.Fslopes, kCarsSlopes[0], 1e-9 * kCarsSlopes[0]);
  EXPECT_NEAR(r.pslopes, kCarsSlopes[1], 1e-9);
  for (int g = 1; g <= 3; ++g) {
    EXPECT_NEAR(r.adjmean[g], kCarsAdjMeans[static_cast<std::size_t>(g - 1)], 1e-9);
    EXPECT_NEAR(r.slope[g], kCarsSlopesByGroup[static_cast<std::size_t>(g - 1)], 1e-9);
  }
  const std::string rep = ancova::report(r);
  EXPECT_NE(rep.find("<ind x=\"200\">28<ind x=\"250\">"), std::string::npos);
  EXPECT_NE(rep.find("<b>Adj. total:</b>"), std::string::npos);
  CellGrid grid;
  ancova::fillgroups(grid, gs, r);
  ASSERT_EQ(grid.rows(), 4);
  EXPECT_EQ(grid.cell(0, 2), "Adjusted mean");
  EXPECT_EQ(grid.cell(3, 0), "cyl8");
  EXPECT_NEAR(grid.cell(3, 2).toDouble(), kCarsAdjMeans[2], 1e-3);
}

TEST(Ancova, DegenerateGroups)
{
  struct Case {
    const char* what;
    std::vector<ancova::Group> groups;
    const char* error; // null: computed
  };
  const Case cases[] = {
      {"constant x", {group({1, 2, 3, 4}, {2, 1, 4, 3}), group({0.1, 0.1, 0.1}, {1, 2, 3})}, "Group contains all equal x values"},
      {"no complete pair", {group({1, 2, 3, 4}, {2, 1, 4, 3}), group({}, {})}, "Group contains no complete x/y pair"},
      {"every group on a common-slope line", {group({1, 2, 3}, {2, 4, 6}), group({1, 2, 4}, {3, 5, 9})}, "Group contains all equal y values"},
      {"first group on a line, the pool not", {group({1, 2, 3}, {2, 4, 6}), group({1, 2, 3, 4}, {1, 3, 2, 5})}, nullptr},
      {"later group with constant y", {group({1, 2, 3, 4}, {1, 3, 2, 5}), group({1, 2, 3}, {7, 7, 7})}, nullptr},
  };
  for (const Case& c : cases) {
    ancova::Result r;
    std::string error;
    EXPECT_EQ(ancova::compute(c.groups, r, error), c.error == nullptr) << c.what;
    if (c.error) {
      EXPECT_EQ(error, c.error) << c.what;
    }
  }
}

// Identical groups: the adjusted means' sum of squares and F are 0 or above, never rounded below.
TEST(Ancova, IdenticalGroupsGiveNoNegativeSumOfSquares)
{
  const std::vector<double> x = {4.3, 5.8, 5.1, 6.7, 4.9, 6.1, 5.5, 7.2, 5.0, 6.4, 4.6, 5.3, 6.9, 5.7, 6.2, 4.8, 7.7, 5.9, 6.5, 5.2};
  std::vector<double> y;
  for (std::size_t i = 0; i < x.size(); ++i) y.push_back(2 * x[i] + x[(3 * i + 1) % x.size()]);
  ancova::Result r;
  std::string error;
  ASSERT_TRUE(ancova::compute({group(x, y), group(x, y)}, r, error)) << error;
  EXPECT_GE(r.ssM, 0);
  EXPECT_GE(r.F, 0);
  EXPECT_NEAR(r.p, 1, 1e-9);
}

// With two pairs in every group each group's own line fits exactly: the common-slope test still
// runs, the test of equal slopes has no residual and reads "not computable" (never NaN or p = 1).
TEST(Ancova, SlopesTestWithoutResidualIsNotComputable)
{
  const std::vector<ancova::Group> pairs = {group({1, 2}, {1, 3}), group({1, 3}, {2, 3}), group({0, 2}, {4, 7})};
  ancova::Result r;
  std::string error;
  ASSERT_TRUE(ancova::compute(pairs, r, error)) << error;
  EXPECT_TRUE(std::isfinite(r.F));
  EXPECT_TRUE(std::isnan(r.Fslopes));
  EXPECT_TRUE(std::isnan(r.pslopes));
  const std::string rep = ancova::report(r);
  EXPECT_NE(rep.find("<b><i>F</i> :</b><ind x=\"100\">not computable<br><b><i>p</i> (same)</b><ind x=\"100\">not computable"),
            std::string::npos)
      << rep;

  // One group with more pairs gives the test its residual.
  auto more = pairs;
  more[0] = group({1, 2, 3, 4}, {1, 3, 2, 5});
  ASSERT_TRUE(ancova::compute(more, r, error)) << error;
  EXPECT_GT(r.Fslopes, 0);
  EXPECT_LT(r.pslopes, 1);
}

// x and y shifted 1e15 from zero (the data in whole units of their last decimal, exact there) or
// scaled to the ends of the range: the sums of squares follow the scale, F, p and the slopes stay,
// the adjusted means follow the values.
TEST(Ancova, FarFromZeroAndAtTheEndsOfTheRange)
{
  const auto rel = [](double v, double want) { EXPECT_NEAR(v, want, 1e-9 * std::fabs(want)); };
  const auto build = [](const Shift& s) {
    auto gs = cars();
    for (ancova::Group& g : gs)
      for (int i = 1; i <= highindex(g.x); ++i) {
        g.x[i] = shifted(std::round(g.x[i] * 1000), s);
        g.y[i] = shifted(std::round(g.y[i] * 10), s);
      }
    return gs;
  };
  ancova::Result r0, r;
  std::string error;
  ASSERT_TRUE(ancova::compute(build(Shift{0, 1}), r0, error)) << error;
  for (const Shift& s : kShifts) {
    SCOPED_TRACE(testing::Message() << s.offset << " " << s.scale);
    ASSERT_TRUE(ancova::compute(build(s), r, error)) << error;
    rel(r.ssM, r0.ssM * s.scale * s.scale);
    rel(r.ssE, r0.ssE * s.scale * s.scale);
    rel(r.F, r0.F);
    rel(r.Fslopes, r0.Fslopes);
    for (int g = 1; g <= 3; ++g) {
      EXPECT_NEAR(r.slope[g], r0.slope[g], 1e-9 * std::fabs(r0.slope[g]));
      EXPECT_NEAR(r.adjmean[g], shifted(r0.adjmean[g], s), s.scale * (2 + 1e-9 * std::fabs(r0.adjmean[g])));
    }
  }
}

// Groups about 1e7 whose means differ by about 1: the grid's means and adjusted means read apart
// and to their standard error ("1E7" for every group before).
TEST(Ancova, MeansFarFromZeroReadApart)
{
  const double o = 1e7;
  const std::vector<ancova::Group> gs = {group({1, 2, 3, 4, 5}, {o + 1.1, o + 2.3, o + 2.9, o + 4.2, o + 5.0}),
                                         group({1, 2, 3, 4, 5}, {o + 2.2, o + 3.1, o + 4.3, o + 4.9, o + 6.2})};
  ancova::Result r;
  std::string error;
  ASSERT_TRUE(ancova::compute(gs, r, error)) << error;
  CellGrid grid;
  ancova::fillgroups(grid, gs, r);
  for (int c : {1, 2}) {
    EXPECT_NE(grid.cell(1, c), grid.cell(2, c));
    for (int gi = 1; gi <= 2; ++gi) {
      double v = 0;
      ASSERT_TRUE(parsenumber(grid.cell(gi, c).toStdString(), '.', v));
      EXPECT_NEAR(v, c == 1 ? r.meany[gi] : r.adjmean[gi], 0.05) << grid.cell(gi, c).toStdString();
    }
  }
}

} // namespace
