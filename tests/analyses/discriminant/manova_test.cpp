// MANOVA against R's summary.manova (Wilks and Pillai) and pairwise Hotelling tests by hand.
#include <gtest/gtest.h>

#include "analyses/discriminant/manova.h"
#include "makeselection.h"
#include "workbench/cellgrid.h"

#include "discriminant/discriminant.inc"

namespace {

manova::Model prepared(const Tmyarray& a)
{
  manova::Model m;
  QString error;
  EXPECT_TRUE(manova::refusal(a).isEmpty());
  EXPECT_TRUE(manova::prepare(a, m, error)) << error.toStdString();
  return m;
}

TEST(Manova, WilksPillaiAndPairsAgreeWithR)
{
  const manova::Model m = prepared(makeselection(kLdaData, 3, kLdaGroups));
  const manova::Tests t = manova::tests(m, 0);
  const std::vector<double> wilks = {t.wilks, t.F, t.df1, t.df2, t.pW};
  const std::vector<double> pillai = {t.pillai, t.pF, t.pdf1, t.pdf2, t.pP};
  for (int k = 0; k < 5; ++k) {
    EXPECT_NEAR(wilks[k], kWilks[k], 1e-8 * std::max(1.0, kWilks[k])) << k;
    EXPECT_NEAR(pillai[k], kPillai[k], 1e-8 * std::max(1.0, kPillai[k])) << k;
  }
  const int pairs[3][2] = {{2, 1}, {3, 1}, {3, 2}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(t.p[pairs[k][0]][pairs[k][1]], kPairP[k], 1e-9);
    EXPECT_NEAR(t.d2[pairs[k][1]][pairs[k][0]], kPairD2[k], 1e-9);
  }
  // Holm at 0.05: 0.0049 < 0.05/3 is marked, 0.031 > 0.05/2 stops.
  EXPECT_EQ(t.marks[3][1], 1);
  EXPECT_EQ(t.marks[2][1], 0);
  EXPECT_EQ(t.marks[3][2], 0);

  const manova::Tests c = manova::tests(m, 1);
  const std::vector<double> cw = {c.wilks, c.F, c.df1, c.df2, c.pW};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(cw[k], kWilksConstrained[k], 1e-8 * std::max(1.0, kWilksConstrained[k])) << k;
}

TEST(Manova, GridModesAndUntestablePairs)
{
  // Two groups of 2 and 6 rows with 3 variables: the pair has n1 + n2 = 8 > p + 1 and is tested;
  // a third group of 2 gives pairs with 4 rows <= p + 1 = 4: "fail" in every mode, no mark.
  std::vector<double> data(kLdaData.begin(), kLdaData.begin() + 3 * 10);
  const std::vector<int> groups = {1, 1, 2, 2, 2, 2, 2, 2, 3, 3};
  const manova::Model m = prepared(makeselection(data, 3, groups));
  const manova::Tests t = manova::tests(m, 0);
  EXPECT_EQ(t.p[3][1], -1);
  EXPECT_EQ(t.p[2][1] >= 0, true);
  for (int mode = 0; mode < 4; ++mode) {
    CellGrid grid;
    manova::fillgrid(grid, m, t, mode);
    EXPECT_EQ(grid.cell(3, 1), "fail");
    EXPECT_EQ(grid.cell(1, 3), "fail");
    EXPECT_NE(grid.cell(2, 3), "fail");
    EXPECT_EQ(grid.cell(1, 1), "");
  }
  // Bonferroni-corrected p values never exceed 1.
  CellGrid grid;
  manova::fillgrid(grid, prepared(makeselection(kLdaData, 3, kLdaGroups)), manova::tests(prepared(makeselection(kLdaData, 3, kLdaGroups)), 0), 2);
  EXPECT_EQ(grid.cell(3, 2), "0.46798");
  EXPECT_EQ(grid.cell(1, 3), "0.014649");
}

TEST(Manova, RefusalsAndSingularWithinMatrix)
{
  struct Case {
    std::vector<double> data;
    int cols;
    std::vector<int> groups;
    const char* text;
  };
  const std::vector<double> d6 = {1, 2, 2, 1, 3, 5, 4, 4, 5, 7, 6, 5};
  const std::vector<Case> cases = {
      {{1, 2, 3, 4, 5, 6}, 2, {1, 1, 2}, "Must have at least 4 rows and 2 columns"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 4, {1, 1, 2, 2}, "Need more cases than variables"},
      {d6, 2, {1, 1, 1, 1, 1, 1}, "Must have at least two groups"},
      {d6, 2, {1, 1, 0, 2, 2, 2}, "Group column can not contain unknown values"},
      {d6, 2, {1, 2, 2, 2, 2, 2}, "Each group must have more than one row"},
      {{1, 2, 2, 1, 3, 5, 4, MISSING_VALUE, 5, 7, 6, 5}, 2, {1, 1, 1, 2, 2, 2}, "Missing values are not allowed in this analysis"},
  };
  for (const Case& c : cases) EXPECT_EQ(manova::refusal(makeselection(c.data, c.cols, c.groups)), c.text);
  // The second variable is twice the first: W is singular and the tests are not made.
  const std::vector<double> collinear = {1, 2, 2, 4, 3, 6, 5, 10, 6, 12, 8, 16};
  const Tmyarray a = makeselection(collinear, 2, {1, 1, 1, 2, 2, 2});
  ASSERT_TRUE(manova::refusal(a).isEmpty());
  manova::Model m;
  QString error;
  EXPECT_FALSE(manova::prepare(a, m, error));
  EXPECT_EQ(error, "Singular within-groups covariance matrix: MANOVA failed");
}

} // namespace

// Identical groups: lambda = 1, F = 0 and p = 1, not a failure.
TEST(Manova, IdenticalGroupsGiveFZeroAndPOne)
{
  std::vector<double> data(kLdaData.begin(), kLdaData.begin() + 3 * 6);
  data.insert(data.end(), kLdaData.begin(), kLdaData.begin() + 3 * 6);
  const manova::Tests t = manova::tests(prepared(makeselection(data, 3, {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2})), 0);
  EXPECT_NEAR(t.wilks, 1, 1e-12);
  EXPECT_NEAR(t.F, 0, 1e-12);
  EXPECT_NEAR(t.pW, 1, 1e-12);
  EXPECT_FALSE(manova::report(t).contains(QStringLiteral("error")));
}

// Every place where preparing a long selection asks to stop must leave with no message and the
// model untouched; never stopping gives the bits of a run that is not asked.
TEST(Manova, PrepareStopsWhereverItIsAskedAndLeavesTheModel)
{
  const int rows = 70000, cols = 8;
  std::vector<double> data;
  std::vector<int> groups;
  std::uint64_t state = 12345;
  for (int i = 0; i < rows; ++i) {
    groups.push_back(1 + i % 3);
    for (int j = 0; j < cols; ++j) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      data.push_back(static_cast<double>(state >> 11) * 0x1p-53 + (i % 3) * 0.01 * j);
    }
  }
  const Tmyarray a = makeselection(data, cols, groups);
  const manova::Model plain = prepared(a);
  int asked = 0;
  manova::Model m;
  QString error;
  ASSERT_TRUE(manova::prepare(a, m, error, [&] { return ++asked < 0; }));
  EXPECT_EQ(m.eval, plain.eval);
  EXPECT_EQ(m.Sinv, plain.Sinv);
  // The copy, the scaling and each column's means and the products ask at least once each.
  ASSERT_GE(asked, cols + 3);
  for (int stopat = 1; stopat <= asked; ++stopat) {
    SCOPED_TRACE(stopat);
    int calls = 0;
    manova::Model untouched;
    untouched.m = -7;
    QString e;
    EXPECT_FALSE(manova::prepare(a, untouched, e, [&] { return ++calls >= stopat; }));
    EXPECT_TRUE(e.isEmpty());
    EXPECT_EQ(untouched.m, -7);
    EXPECT_EQ(calls, stopat);
  }
}
