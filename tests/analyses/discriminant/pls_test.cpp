// Two-block partial least squares against R's svd of the cross-covariance and cross-correlation
// matrices; refusals, the permutation test and the table shapes.
#include <gtest/gtest.h>

#include <memory>

#include <cmath>

#include "analyses/discriminant/pls.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "makeselection.h"
#include "workbench/cellgrid.h"

#include "discriminant/cabfac.inc"

namespace {

// Checks the split of a 30 by 7 table into two column blocks: singular values, loadings, scores,
// permutation p values and result tables. Each test makes a selection, gives pls::refusal or
// pls::compute the width of the first block, and reads the filled Result directly or through the
// fill functions. Results count from 1 and the reference vectors from 0, hence the index shifts.
// Expected only refers to its vectors, so they must outlive the cases.
struct Expected {
  bool correlation;
  const std::vector<double>& sing;
  const std::vector<double>& U;
  const std::vector<double>& V;
  double sqcovar;
  const std::vector<double>& scores;
};

TEST(Pls, SingularValuesLoadingsAndScoresAgreeWithR)
{
  const Tmyarray sel = makeselection(kPlsData, 7, {});
  const Expected cases[] = {
      {false, kPlsCovSing, kPlsCovU, kPlsCovV, kPlsCovSqcovar[0], kPlsCovScores1},
      {true, kPlsCorSing, kPlsCorU, kPlsCorV, kPlsCorSqcovar[0], kPlsCorScores1},
  };
  for (const Expected& e : cases) {
    pls::Result r;
    QString error;
    ASSERT_TRUE(pls::compute(sel, 3, e.correlation, 0, r, error));
    ASSERT_EQ(r.pmin, 3);
    for (int k = 1; k <= 3; ++k) {
      const double d = e.sing[static_cast<std::size_t>(k - 1)];
      // The tolerance is scaled by the first singular value, so the later ones are held to the
      // same absolute error.
      EXPECT_NEAR(r.D[k], d, 1e-10 * e.sing[0]) << k;
      // Each pair of vectors up to one common sign.
      const double sign = r.F1[1][k] * e.U[static_cast<std::size_t>(k - 1)] < 0 ? -1 : 1;
      // The reference loadings lie row by row, three axes to a row: variable 2 on axis 3 is at (2
      // - 1) * 3 + 3 - 1 = 5. V has four rows, for the 7 - 3 columns of block 2.
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(sign * r.F1[j][k], e.U[static_cast<std::size_t>((j - 1) * 3 + k - 1)], 1e-8);
      for (int j = 1; j <= 4; ++j) EXPECT_NEAR(sign * r.F2[j][k], e.V[static_cast<std::size_t>((j - 1) * 3 + k - 1)], 1e-8);
      if (k == 1) {
        EXPECT_NEAR(sign * pls::score(r, 1, 1, 1), e.scores[0], 1e-8);
        EXPECT_NEAR(sign * pls::score(r, 1, 1, 2), e.scores[1], 1e-8);
      }
    }
    EXPECT_NEAR(r.sqcovar, e.sqcovar, 1e-9 * e.sqcovar);
    // The shares of squared covariance add up to 100.
    CellGrid g;
    pls::fillsummary(g, r);
    EXPECT_EQ(g.cols(), 3);
    double sum = 0;
    for (int k = 1; k <= 3; ++k) sum += 100 * r.D[k] * r.D[k] / r.total;
    EXPECT_NEAR(sum, 100, 1e-12);
  }
  // The blocks the other way round: the same singular values.
  std::vector<double> swapped;
  // Putting the four columns first transposes the cross-covariance matrix, which leaves its
  // singular values unchanged.
  for (int i = 0; i < 30; ++i) {
    for (int j = 3; j < 7; ++j) swapped.push_back(kPlsData[static_cast<std::size_t>(i * 7 + j)]);
    for (int j = 0; j < 3; ++j) swapped.push_back(kPlsData[static_cast<std::size_t>(i * 7 + j)]);
  }
  pls::Result r;
  QString error;
  ASSERT_TRUE(pls::compute(makeselection(swapped, 7, {}), 4, false, 0, r, error));
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(r.D[k], kPlsCovSing[static_cast<std::size_t>(k - 1)], 1e-10 * kPlsCovSing[0]);
}

TEST(Pls, RefusalsAndZeroVariance)
{
  const Tmyarray sel = makeselection(kPlsData, 7, {});
  // With 7 columns, a first block of 6 leaves one for the second and is refused, while 5 leaves
  // two and passes. The 21 values make 21 / 7 = 3 rows, one short of four.
  struct Case {
    Tmyarray s;
    int p1;
    const char* message;
  } cases[] = {
      {sel, 1, "At least 4 rows and 2+2 columns required"},
      {sel, 6, "At least 4 rows and 2+2 columns required"},
      {sel, 0, "At least 4 rows and 2+2 columns required"},
      {sel, -2, "At least 4 rows and 2+2 columns required"},
      {makeselection(std::vector<double>(kPlsData.begin(), kPlsData.begin() + 21), 7, {}), 3,
       "At least 4 rows and 2+2 columns required"},
      {sel, 3, ""},
      {sel, 5, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pls::refusal(c.s, c.p1), QString::fromLatin1(c.message)) << c.p1;
  Tmyarray missing = sel;
  missing.arr[2][5] = MISSING_VALUE;
  EXPECT_EQ(pls::refusal(missing, 3), "Missing values are not allowed in this analysis");

  // 0.1 * 3 has no exact binary form, so the mean of 30 copies may round and leave a tiny
  // variance; the column must still count as constant. Covariances need no division by the
  // standard deviation, so that run succeeds.
  Tmyarray constant = sel;
  for (int i = 1; i <= constant.numrows; ++i) constant.arr[i][6] = 0.1 * 3;
  pls::Result r;
  QString error;
  EXPECT_FALSE(pls::compute(constant, 3, true, 0, r, error));
  EXPECT_EQ(error, "Zero variance in column");
  EXPECT_TRUE(pls::compute(constant, 3, false, 0, r, error));
}

TEST(Pls, PermutationTestRepeatsFromTheLibraryStream)
{
  const Tmyarray sel = makeselection(kPlsData, 7, {});
  pls::Result a, b;
  QString error;
  // Both runs must start from the same seed for their p values to be exactly equal. With 99
  // relabellings the lower bound is 1 / (99 + 1) = 0.01.
  setrandomseed(-2);
  ASSERT_TRUE(pls::compute(sel, 3, false, 99, a, error));
  setrandomseed(-2);
  ASSERT_TRUE(pls::compute(sel, 3, false, 99, b, error));
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(a.p[k], b.p[k]);
    EXPECT_GE(a.p[k], 0.01);
    EXPECT_LE(a.p[k], 1.0);
  }
  // The test compares each axis's share of the squared covariance, which relabellings often make
  // large by chance; the shared factor still stands out.
  EXPECT_LE(a.p[1], 0.05);
  CellGrid g;
  pls::fillsummary(g, a);
  EXPECT_EQ(g.cols(), 4);
  EXPECT_EQ(g.cell(0, 3), "Perm.p");
  EXPECT_EQ(g.cell(1, 3), QString::number(a.p[1]));
}

TEST(Pls, TableShapesForTwoAndFiveColumns)
{
  std::vector<double> d;
  for (int i = 0; i < 30; ++i)
    for (int j : {0, 2, 3, 4, 5, 6, 1}) d.push_back(kPlsData[static_cast<std::size_t>(i * 7 + j)]);
  const Tmyarray sel = makeselection(d, 7, {});
  auto shared = std::make_shared<pls::Result>();
  pls::Result& r = *shared;
  QString error;
  ASSERT_TRUE(pls::compute(sel, 2, false, 0, r, error));
  CellGrid summary, scores, loadings;
  pls::fillsummary(summary, r);
  pls::fillscores(scores, shared, sel);
  pls::filloadings(loadings, r, sel);
  // Two axes, the smaller block's width, give a heading and two rows here; the scores have a name
  // column and 2 * 2 axes, so block 2 starts at column 3.
  EXPECT_EQ(summary.rows(), 3);
  EXPECT_EQ(scores.cols(), 5);
  EXPECT_EQ(scores.cell(0, 3), "B2:Axis 1");
  // The scores, made when a cell is read, read as written cell by cell: the row's name, then
  // both axes of block 1 and both of block 2 in five digits.
  ASSERT_EQ(scores.rows(), 31);
  for (int i = 1; i <= 30; ++i) {
    EXPECT_EQ(scores.cell(i, 0), sel.rownames.value(i - 1));
    for (int b = 1; b <= 2; ++b)
      for (int k = 1; k <= 2; ++k)
        EXPECT_EQ(scores.cell(i, (b - 1) * 2 + k), QString::fromStdString(formatresult(pls::score(r, i, k, b), 5)))
            << i << " " << b << " " << k;
  }
  // A name column and two axes; a heading row and all seven variables of both blocks.
  EXPECT_EQ(loadings.cols(), 3);
  EXPECT_EQ(loadings.rows(), 8);
  EXPECT_EQ(loadings.cell(3, 0), "v3");
}

} // namespace
