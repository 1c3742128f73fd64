// Discriminant analysis against MASS::lda (equal priors, leave-one-out by CV = TRUE) and the
// rules for rows without a group and lone rows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "analyses/discriminant/discrim.h"
#include "makeselection.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

#include "discriminant/discriminant.inc"
#include "discriminant/discriminant_swiss.inc"

namespace {

TEST(Discrim, PercentagesClassificationAndLeaveOneOutAgreeWithMass)
{
  const Tmyarray a = makeselection(kLdaData, 3, kLdaGroups);
  ASSERT_TRUE(discrim::refusal(a).isEmpty());
  QString message;
  const discrim::Result r = discrim::cva(a, message);
  EXPECT_TRUE(message.isEmpty());
  ASSERT_EQ(r.error, 0);
  ASSERT_EQ(r.r, 2);
  // Equal group sizes: the canonical eigenvalues are proportional to MASS's squared singular values.
  for (int k = 1; k <= 2; ++k) EXPECT_NEAR(r.percent[k], kLdaPercent[static_cast<std::size_t>(k - 1)], 1e-8);
  for (int i = 1; i <= r.m; ++i) {
    EXPECT_EQ(r.classified[i], kLdaClass[static_cast<std::size_t>(i - 1)]) << i;
    EXPECT_EQ(r.jackknifed[i], kLdaJack[static_cast<std::size_t>(i - 1)]) << i;
  }
  // The scores have unit pooled within-group variance and are uncorrelated across the axes.
  double v11 = 0, v12 = 0;
  for (int i = 1; i <= r.m; ++i) {
    const int g = kLdaGroups[static_cast<std::size_t>(i - 1)];
    double m1 = 0, m2 = 0;
    for (int j = 1; j <= 3; ++j) {
      m1 += r.Gmeans[g][j] * r.CV[j][1];
      m2 += r.Gmeans[g][j] * r.CV[j][2];
    }
    v11 += (r.CVscores[i][1] - m1) * (r.CVscores[i][1] - m1);
    v12 += (r.CVscores[i][1] - m1) * (r.CVscores[i][2] - m2);
  }
  EXPECT_NEAR(v11 / (r.m - 3), 1, 1e-9);
  EXPECT_NEAR(v12, 0, 1e-9);

  CellGrid conf;
  EXPECT_NEAR(discrim::fillconfustable(conf, r, a, true), 100.0 * 16 / 24, 1e-9);
  EXPECT_EQ(conf.cell(4, 4), "24");
}

// R's swiss data in three groups of rows, in its own units and in units a million times larger or
// smaller and at the ends of the range: the canonical eigenvalues, percentages, coefficients (up to
// each axis's sign, in the data's units) and classifications are MASS's. An eigenvalue of the
// within-group matrix below a fixed size was taken for no spread, and the data times 1e-6 gave the
// eigenvalues 1.4954 and 0.1865.
TEST(Discrim, SwissAtEveryScaleAgreesWithMass)
{
  for (const double s : {1.0, 1e-6, 1e6, 1e-160, 1e160, 0x1p-1000, 0x1p+1000}) {
    SCOPED_TRACE(s);
    std::vector<double> data = kSwissData;
    for (double& v : data) v *= s;
    const Tmyarray a = makeselection(data, 4, kSwissGroups);
    QString message;
    const discrim::Result r = discrim::cva(a, message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.r, 2);
    for (int k = 1; k <= 2; ++k) {
      const std::size_t K = static_cast<std::size_t>(k - 1);
      EXPECT_NEAR(r.eig[k], kSwissEigen[K], 1e-9 * kSwissEigen[K]);
      EXPECT_NEAR(r.percent[k], kSwissPercent[K], 1e-9 * kSwissPercent[K]);
      const double sign = r.CV[1][k] * kSwissScaling[4 * K] > 0 ? 1 : -1;
      for (int j = 1; j <= 4; ++j) {
        const double want = kSwissScaling[4 * K + static_cast<std::size_t>(j - 1)] / s;
        EXPECT_NEAR(sign * r.CV[j][k], want, 1e-8 * std::fabs(want)) << "coefficient " << j << " on axis " << k;
        // "WcovC": the pooled within-group covariance times the coefficients, in the data's units.
        const double wcov = kSwissWcovScaling[4 * K + static_cast<std::size_t>(j - 1)] * s;
        EXPECT_NEAR(sign * r.CVvis[j][k], wcov, 1e-8 * std::fabs(wcov)) << "WcovC " << j << " on axis " << k;
      }
    }
    for (int i = 1; i <= r.m; ++i) {
      EXPECT_EQ(r.classified[i], kSwissClass[static_cast<std::size_t>(i - 1)]) << i;
      EXPECT_EQ(r.jackknifed[i], kSwissJack[static_cast<std::size_t>(i - 1)]) << i;
    }
  }
}

TEST(Discrim, RowsWithoutGroupAndALoneRow)
{
  // Row 5 has no group and row 24 is the only member of group 4.
  std::vector<int> groups = kLdaGroups;
  groups[4] = 0;
  groups[23] = 4;
  const Tmyarray a = makeselection(kLdaData, 3, groups);
  QString message;
  const discrim::Result r = discrim::cva(a, message);
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.N, 23);
  EXPECT_EQ(r.jackknifed[5], MISSING_GROUP);
  EXPECT_GE(r.classified[5], 1);
  // Left out, the lone row has no centroid of its own group to be drawn to.
  EXPECT_NE(r.jackknifed[24], 4);
  EXPECT_GE(r.jackknifed[24], 1);
  CellGrid cls, conf;
  discrim::fillclasstable(cls, r, a);
  EXPECT_EQ(cls.cell(5, 1), "?");
  EXPECT_EQ(cls.cell(5, 3), "");
  discrim::fillconfustable(conf, r, a, false);
  EXPECT_EQ(conf.cell(5, 5), "23");
}

// The analysis of a record's own numbers, moved in, is that of a copy; the score and classifier
// tables read the results and names when a cell is shown, with the texts written cell by cell
// before (five digits, the group names, "?" for a row without a group), also once the record and
// the results they were made from have changed or gone.
TEST(Discrim, TablesReadTheResultsAsTheyWereWritten)
{
  std::vector<int> groups = kLdaGroups;
  groups[4] = 0;
  Tmyarray a = makeselection(kLdaData, 3, groups);
  QString message, movedmessage;
  const discrim::Result r = discrim::cva(a, message);
  ASSERT_EQ(r.error, 0);
  TarrayDD numbers = a.arr;
  const discrim::Result moved = discrim::cva(a, std::move(numbers), movedmessage);
  ASSERT_EQ(moved.r, r.r);
  for (int i = 1; i <= r.m; ++i) {
    for (int k = 1; k <= r.r; ++k) EXPECT_EQ(moved.CVscores[i][k], r.CVscores[i][k]) << i;
    EXPECT_EQ(moved.jackknifed[i], r.jackknifed[i]) << i;
  }
  CellGrid scores, classes;
  {
    auto shared = std::make_shared<const discrim::Result>(r);
    discrim::fillscoretable(scores, shared, a);
    discrim::fillclasstable(classes, shared, a);
  }
  const Tmyarray before = a;
  a.rownames[0] = QStringLiteral("changed");
  a.group1names[0] = QStringLiteral("changed");
  a.group1nums[1] = 2;
  ASSERT_EQ(scores.rows(), r.m + 1);
  ASSERT_EQ(classes.rows(), r.m + 1);
  EXPECT_EQ(scores.cell(0, 2), "Axis 2");
  EXPECT_EQ(classes.cell(0, 3), "Jackknifed");
  auto group = [&](int g) { return g >= 1 && g <= r.G ? before.group1names.value(g - 1) : QString(); };
  for (int i = 1; i <= r.m; ++i) {
    EXPECT_EQ(scores.cell(i, 0), before.rownames.value(i - 1)) << i;
    for (int k = 1; k <= r.r; ++k) EXPECT_EQ(scores.cell(i, k), QString::fromStdString(formatresult(r.CVscores[i][k], 5))) << i;
    const int given = before.group1nums[i];
    const QString texts[4] = {before.rownames.value(i - 1), given == MISSING_GROUP ? QStringLiteral("?") : group(given),
                              group(r.classified[i]), group(r.jackknifed[i])};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(classes.cell(i, c), texts[c]) << i << " " << c;
  }
  EXPECT_EQ(classes.cell(5, 1), "?");
}

TEST(Discrim, RefusalsAndSingularCovariance)
{
  const std::vector<double> d = {1, 2, 2, 1, 3, 5, 4, 4, 5, 7};
  EXPECT_EQ(discrim::refusal(makeselection({1, 2, 3, 4, 5, 6}, 2, {1, 2, 2})), "Must have at least 4 rows and 2 columns");
  EXPECT_EQ(discrim::refusal(makeselection(d, 2, {1, 1, 1, 1, 1})), "Must have at least two groups");
  EXPECT_EQ(discrim::refusal(makeselection(d, 2, {1, 2, 3, 0, 0})), "Need more rows with a group than groups plus one");
  // The second variable is constant within every group: classification fails, scores remain.
  const Tmyarray s = makeselection({1, 0, 2, 0, 3, 0, 4, 1, 5, 1, 7, 1}, 2, {1, 1, 1, 2, 2, 2});
  QString message;
  const discrim::Result r = discrim::cva(s, message);
  EXPECT_EQ(r.error, 1);
  EXPECT_EQ(message, "Classification failed, singular within-groups covar matrix");
  EXPECT_EQ(r.r, 1);
  EXPECT_NEAR(r.percent[1], 100, 1e-9);
}

} // namespace
