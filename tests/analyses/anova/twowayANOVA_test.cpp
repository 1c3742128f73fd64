// The two-way designs against R (anova/twoway.R): aov for the fixed and nested models, the
// random-model ratios and variance components, TukeyHSD and ptukey for the post-hoc grids; the
// unbalanced sums of squares by their definitions; and the refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/anova/twowayANOVA.h"
#include "shifts.h"
#include "workbench/cellgrid.h"

#include "anova/twoway.inc"

namespace {

// Runs the two-way ANOVA computation in its fixed, random and nested forms and compares sums of
// squares, F, p, variance components, report text and post-hoc grids with reference values. Data
// and level codes arrive as plain vectors and are copied into 1-based arrays, whose element 0 is
// only a filler. A shared helper calls the computation and hands back the result, which then feeds
// the report and the grid filler. Tests of refusals and of missing values call the computation
// directly, because they need the error text or altered arrays.
TarrayD values(const std::vector<double>& v)
{
  TarrayD out(1, 0.0);
  out.insert(out.end(), v.begin(), v.end());
  return out;
}

TarrayI levels(const std::vector<double>& v)
{
  TarrayI out(1, 0);
  for (double x : v) out.push_back(static_cast<int>(x));
  return out;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failure
// the caller still gets a result, so later mismatches in the same test may only follow from this
// one.
twoway::Result run(twoway::Model model, const std::vector<double>& y, const std::vector<double>& a,
                   const std::vector<double>& b)
{
  twoway::Result r;
  std::string error;
  EXPECT_TRUE(twoway::compute(values(y), levels(a), levels(b), model, r, error)) << error;
  return r;
}

// Relative to 1e-9 for values above 1 in size and absolute below that, so that references near
// zero do not demand an impossible precision.
void near(double ours, double peer) { EXPECT_NEAR(ours, peer, 1e-9 * std::max(1.0, std::fabs(peer))); }

TEST(TwoWay, FixedAndRandomMatchAovOnWarpbreaks)
{
  for (auto model : {twoway::Model::Fixed, twoway::Model::Random}) {
    const twoway::Result r = run(model, kWarpBreaks, kWarpWool, kWarpTension);
    near(r.ssA, kWarpSS[0]);
    near(r.ssB, kWarpSS[1]);
    near(r.ssAB, kWarpSS[2]);
    near(r.ssW, kWarpSS[3]);
    EXPECT_EQ(r.dfA, kWarpDf[0]);
    EXPECT_EQ(r.dfB, kWarpDf[1]);
    EXPECT_EQ(r.dfAB, kWarpDf[2]);
    EXPECT_EQ(r.dfW, kWarpDf[3]);
    // The models share their sums of squares and differ in the denominators: the fixed model tests
    // the main effects against the within mean square, the random model against the interaction.
    const auto& F = model == twoway::Model::Fixed ? kWarpFixedF : kWarpRandomF;
    const auto& p = model == twoway::Model::Fixed ? kWarpFixedP : kWarpRandomP;
    near(r.FA, F[0]);
    near(r.FB, F[1]);
    near(r.FAB, F[2]);
    EXPECT_NEAR(r.pA, p[0], 1e-7);
    EXPECT_NEAR(r.pB, p[1], 1e-7);
    EXPECT_NEAR(r.pAB, p[2], 1e-7);
    EXPECT_TRUE(r.balanced);
    // Components may be negative and are not cut off at zero: wool gives (450.667 - 501.39) / 27 =
    // -1.8786. They are filled in for the fixed model too, though its report leaves them out.
    near(r.varA, kWarpVarComp[0]);
    near(r.varB, kWarpVarComp[1]);
    near(r.varAB, kWarpVarComp[2]);
    near(r.varE, kWarpVarComp[3]);
  }
  const twoway::Result fixed = run(twoway::Model::Fixed, kWarpBreaks, kWarpWool, kWarpTension);
  EXPECT_EQ(twoway::report(fixed, "wool", "tension").find("Components"), std::string::npos);
  const std::string random = twoway::report(run(twoway::Model::Random, kWarpBreaks, kWarpWool, kWarpTension), "wool", "tension");
  // The interaction component is (501.39 - 119.69) / 9 = 42.411, from the interaction and within
  // mean squares and nine values per cell.
  EXPECT_NE(random.find("<b>Var(wool x tension):</b><ind x=\"150\">42.411<br>"), std::string::npos) << random;
}

// Dose labels 1..3 under OJ and 4..6 under VC: each A level holds its own three B levels.
TEST(TwoWay, NestedMatchesAovWithDistinctLabels)
{
  const twoway::Result r = run(twoway::Model::Nested, kToothLen, kToothSupp, kToothDose);
  // In the nested model c counts the B levels inside one A level, not the six distinct labels.
  // That gives dfB = 2 * (3 - 1) = 4.
  EXPECT_EQ(r.c, 3);
  near(r.ssA, kToothNestedSS[0]);
  near(r.ssB, kToothNestedSS[1]);
  near(r.ssW, kToothNestedSS[2]);
  EXPECT_EQ(r.dfB, 4);
  EXPECT_EQ(r.dfW, kToothNestedDf[2]);
  near(r.FA, kToothNestedF[0]);
  near(r.FB, kToothNestedF[1]);
  EXPECT_NEAR(r.pA, kToothNestedP[0], 1e-7);
  EXPECT_NEAR(r.pB, kToothNestedP[1], 1e-7);
  const std::string rep = twoway::report(r, "supp", "dose");
  EXPECT_NE(rep.find("<b>dose(supp):</b>"), std::string::npos);
  EXPECT_EQ(rep.find("Interaction"), std::string::npos);
  // Shared labels (1..3 under both) and labels in any order give the same table.
  std::vector<double> shared(kToothDose), shuffled(kToothDose);
  // Turns 4, 5, 6 into 1, 2, 3, so both supplements use the same labels. In the nested model a
  // label has meaning only within its own A level, and the table must not change.
  for (double& b : shared) b = b > 3 ? b - 3 : b;
  // Reverses the six labels, 1 becoming 6, so the first group now holds the higher codes; the
  // order of labels must not matter either.
  for (double& b : shuffled) b = 7 - b;
  for (const auto* labels : {&shared, &shuffled}) {
    const twoway::Result s = run(twoway::Model::Nested, kToothLen, kToothSupp, *labels);
    near(s.ssB, kToothNestedSS[1]);
    near(s.FA, kToothNestedF[0]);
  }
}

TEST(TwoWay, UnbalancedSumsOfSquaresByDefinition)
{
  const twoway::Result r = run(twoway::Model::Random, kUnbalancedBreaks, kUnbalancedWool, kUnbalancedTension);
  EXPECT_FALSE(r.balanced);
  near(r.ssA, kUnbalancedSS[0]);
  near(r.ssB, kUnbalancedSS[1]);
  near(r.ssAB, kUnbalancedSS[2]);
  near(r.ssW, kUnbalancedSS[3]);
  near(r.ssT, kUnbalancedSS[4]);
  // 51 values less 6 cell means leave 45.
  EXPECT_EQ(r.dfW, 45);
  const std::string rep = twoway::report(r, "wool", "tension");
  EXPECT_NE(rep.find("<br>Unbalanced design (unequal N), components of variance not available<br>"), std::string::npos);
}

// One missing value in a balanced design makes it unbalanced: its sums of squares no longer add
// up, and every model's report says so; the balanced design's says nothing.
TEST(TwoWay, EveryModelSaysWhenTheDesignIsUnbalanced)
{
  const std::string unbalanced = "Unbalanced design (unequal N): each sum of squares";
  for (auto model : {twoway::Model::Fixed, twoway::Model::Random, twoway::Model::Nested})
    for (bool gap : {false, true}) {
      SCOPED_TRACE(static_cast<int>(model) * 2 + gap);
      TarrayD y = values(kWarpBreaks);
      // Drops a single value from one cell, the smallest step away from a balanced design.
      if (gap) y[5] = MISSING_VALUE;
      twoway::Result r;
      std::string error;
      ASSERT_TRUE(twoway::compute(y, levels(kWarpWool), levels(kWarpTension), model, r, error)) << error;
      EXPECT_EQ(r.balanced, !gap);
      // The nested sums of squares split the total exactly even with unequal cell sizes, so only
      // the crossed models can show a gap between the parts and the total.
      if (gap && model != twoway::Model::Nested) {
        EXPECT_GT(std::fabs(r.ssA + r.ssB + r.ssAB + r.ssW - r.ssT), 1e-6 * r.ssT);
      }
      EXPECT_EQ(twoway::report(r, "wool", "tension").find(unbalanced) != std::string::npos, gap);
    }
}

TEST(TwoWay, MissingValuesLeaveTheirRowsOut)
{
  std::vector<double> y(kUnbalancedBreaks);
  TarrayD withgaps = values(kWarpBreaks);
  for (int i : {1, 2, 30}) withgaps[static_cast<std::size_t>(i)] = MISSING_VALUE;
  TarrayI a = levels(kWarpWool), b = levels(kWarpTension);
  // The largest int is the code for an unknown level, which is refused when its row has a value.
  // Setting it on the rows with missing data shows that those rows are dropped before the level
  // codes are checked.
  for (int i : {1, 2, 30}) a[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i)] = 2147483647;
  twoway::Result r;
  std::string error;
  ASSERT_TRUE(twoway::compute(withgaps, a, b, twoway::Model::Fixed, r, error)) << error;
  // 54 rows less the three with missing values. The within sum of squares below must then equal
  // that of the unbalanced data set.
  EXPECT_EQ(r.M, 51);
  near(r.ssW, kUnbalancedSS[3]);
}

TEST(TwoWay, Refusals)
{
  struct Case {
    const char* what;
    twoway::Model model;
    std::vector<double> y, a, b;
    const char* error;
  };
  // Each case fails for one reason where possible. In the rounding case 0.1 + 0.2 and 0.3 differ
  // by about 5.6e-17, so a plain comparison with zero would let it through. The nested case with
  // one B level per A has two B labels overall, so levels must be counted within each A. The
  // unknown level comes with cells of a single value, and its own message must win. In the unequal
  // nesting A level 1 holds two B levels and A level 2 holds three.
  const Case cases[] = {
      {"one value per cell", twoway::Model::Fixed, {1, 2, 3, 5}, {1, 1, 2, 2}, {1, 2, 1, 2},
       "Need more than one value for each level combination (use 2-way ANOVA without replication)"},
      {"identical values within cells", twoway::Model::Fixed, {1, 1, 2, 2, 3, 3, 4, 4}, {1, 1, 1, 1, 2, 2, 2, 2},
       {1, 1, 2, 2, 1, 1, 2, 2}, "Zero variance - ANOVA failed"},
      {"near-identical after rounding", twoway::Model::Fixed, {0.1 + 0.2, 0.3, 2, 2, 3, 3, 4, 4}, {1, 1, 1, 1, 2, 2, 2, 2},
       {1, 1, 2, 2, 1, 1, 2, 2}, "Zero variance - ANOVA failed"},
      {"empty cell", twoway::Model::Random, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 1, 1, 1, 2, 2, 2, 2}, {1, 1, 2, 2, 1, 1, 1, 1},
       "One or more groups is empty, perhaps try nested ANOVA"},
      {"one level of A", twoway::Model::Fixed, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}, {1, 1, 2, 2, 3, 3},
       "Each factor must have at least two levels"},
      {"one B level per A", twoway::Model::Nested, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 2, 2, 2}, {1, 1, 1, 2, 2, 2},
       "Each factor must have at least two levels"},
      {"unknown level", twoway::Model::Fixed, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 2, 2, 2147483647}, {1, 2, 1, 2, 1, 2},
       "Group column can not contain unknown values"},
      {"unequal nesting", twoway::Model::Nested, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 1, 1, 1, 2, 2, 2, 2, 2, 2},
       {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}, "Every level of factor A must hold the same number of levels of factor B"},
  };
  for (const Case& c : cases) {
    twoway::Result r;
    std::string error;
    EXPECT_FALSE(twoway::compute(values(c.y), levels(c.a), levels(c.b), c.model, r, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
}

TEST(TwoWay, CorrectedNumberOfMeans)
{
  // The expected count is the number of means whose pairs come nearest to the number of cell pairs
  // that differ in one factor only. For 2 x 3 there are 9 such pairs and 5 means make 10; for 4 x
  // 6 there are 96 and 14 means make 91. The two cases with 8 levels expect the plain product, 24
  // and 16.
  const int cases[][3] = {{2, 2, 3}, {2, 3, 5}, {3, 2, 5}, {3, 3, 7}, {4, 6, 14}, {7, 7, 25}, {6, 7, 22}, {3, 8, 24}, {2, 8, 16}};
  for (const auto& c : cases) EXPECT_EQ(twoway::correctedmeans(c[0], c[1]), c[2]) << c[0] << " x " << c[1];
}

TEST(TwoWay, PostHocGridsMatchTukeyHSDAndPtukey)
{
  const twoway::Result r = run(twoway::Model::Fixed, kWarpBreaks, kWarpWool, kWarpTension);
  const QStringList wool{"A", "B"}, tension{"L", "M", "H"};
  CellGrid grid;
  // The last argument picks the view. Row 0 and column 0 hold the level names, so two wools give
  // three rows, and the values are symmetric about the diagonal.
  twoway::fillposthoc(grid, r, wool, tension, 0);
  ASSERT_EQ(grid.rows(), 3);
  EXPECT_NEAR(grid.cell(1, 2).toDouble(), kWarpTukeyWoolP[0], 5e-4);
  EXPECT_EQ(grid.cell(2, 1), grid.cell(1, 2));
  twoway::fillposthoc(grid, r, wool, tension, 2);
  ASSERT_EQ(grid.rows(), 4);
  EXPECT_EQ(grid.cell(0, 3), "H");
  const int pairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
  for (int k = 0; k < 3; ++k) {
    const double p = grid.cell(pairs[k][1], pairs[k][0]).toDouble();
    // The tolerance is 5e-4 up to p = 0.1 and then grows with p, to 0.0025 at p = 0.5.
    EXPECT_NEAR(p, kWarpTukeyTensionP[static_cast<std::size_t>(k)], 5e-4 * std::max(1.0, p * 10));
    EXPECT_EQ(grid.background(pairs[k][1], pairs[k][0]).rgba(), p < 0.05 ? significantcolor : plaincolor);
  }
  // The Q table is coloured by p: L against M and H differ, M and H do not.
  twoway::fillposthoc(grid, r, wool, tension, 3);
  EXPECT_EQ(grid.background(1, 2).rgba(), significantcolor);
  EXPECT_EQ(grid.background(2, 3).rgba(), plaincolor);
  // This view shows Q, not p, so the cell is a statistic above 3 while its colour still follows
  // the p value.
  EXPECT_GT(grid.cell(1, 2).toDouble(), 3);

  twoway::fillposthoc(grid, r, wool, tension, 4);
  // One header row and nine comparisons: only cells that share a level are paired, three tension
  // pairs within each of two wools and one wool pair at each of three tensions. The columns are
  // the two cell names, Q and p.
  ASSERT_EQ(grid.rows(), 10);
  ASSERT_EQ(grid.cols(), 4);
  EXPECT_EQ(grid.cell(0, 2), "Q");
  EXPECT_EQ(grid.cell(0, 3), "p");
  EXPECT_EQ(grid.cell(1, 0), "A-L");
  EXPECT_EQ(grid.cell(1, 1), "A-M");
  EXPECT_EQ(grid.cell(3, 1), "B-L");
  EXPECT_EQ(grid.cell(9, 1), "B-H");
  for (int i = 1; i <= 9; ++i) {
    // The grid holds text of four significant digits, whose rounding error is at most 5e-4 of the
    // value. Grid rows start at 1 and the reference vector at 0, in the same order.
    EXPECT_NEAR(grid.cell(i, 2).toDouble(), kWarpCellQ[static_cast<std::size_t>(i - 1)], 5e-4 * kWarpCellQ[static_cast<std::size_t>(i - 1)]);
    const double p = kWarpCellP[static_cast<std::size_t>(i - 1)];
    // The floor of 1e-6 keeps very small p values from being held to a relative limit.
    EXPECT_NEAR(grid.cell(i, 3).toDouble(), p, std::max(5e-4 * p, 1e-6)) << i;
    EXPECT_EQ(grid.background(i, 3).rgba(), p < 0.05 ? significantcolor : plaincolor);
  }
}

// Shifted 1e15 from zero or scaled to the ends of the range: the sums of squares follow the scale,
// F and p stay, the means follow the values (to their rounding 1e15 from zero).
TEST(TwoWay, FarFromZeroAndAtTheEndsOfTheRange)
{
  const auto rel = [](double v, double want) { EXPECT_NEAR(v, want, 1e-9 * std::fabs(want)); };
  const twoway::Result r0 = run(twoway::Model::Fixed, kWarpBreaks, kWarpWool, kWarpTension);
  for (const Shift& s : kShifts) {
    SCOPED_TRACE(testing::Message() << s.offset << " " << s.scale);
    // Only the data are shifted or scaled; the level codes stay as they are.
    const twoway::Result r = run(twoway::Model::Fixed, shifted(kWarpBreaks, s), kWarpWool, kWarpTension);
    // Sums of squares carry the square of the data's unit, while F and p are free of it and are
    // compared with the baseline unscaled.
    const double s2 = s.scale * s.scale;
    rel(r.ssA, r0.ssA * s2);
    rel(r.ssB, r0.ssB * s2);
    rel(r.ssAB, r0.ssAB * s2);
    rel(r.ssW, r0.ssW * s2);
    rel(r.FA, r0.FA);
    rel(r.FAB, r0.FAB);
    rel(r.pB, r0.pB);
    for (int i = 1; i <= 2; ++i) EXPECT_NEAR(r.meana[i], shifted(r0.meana[i], s), s.scale * (0.5 + 1e-12 * std::fabs(r0.meana[i])));
    // Checks a single cell mean, indexed by A level and then B level. Like the means above it gets
    // half a unit times the scale, since doubles near 1e15 are 0.125 apart.
    EXPECT_NEAR(r.meang[2][3], shifted(r0.meang[2][3], s), s.scale * (0.5 + 1e-12 * std::fabs(r0.meang[2][3])));
  }
}

} // namespace
