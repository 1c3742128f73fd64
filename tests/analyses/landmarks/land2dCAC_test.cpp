// The common allometric component against a small numpy script of its formulas (two groups), its
// invariances, and the selections it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/land2dCAC.h"

#include "landmarks/landsize.inc"

namespace {

// The data sets of the scale and origin table.
struct Dataset {
  const char* name;
  // Each pair holds a column's label and its values from the first row down. The molecule test
  // below picks columns by position, so their order matters.
  std::vector<std::pair<const char*, std::vector<double>>> columns;
};
#include "scaleorigin/datasets.inc"

constexpr int kM = 12, kN = 9; // size + four landmarks

// Builds the table in memory with 1-based rows and columns. Without groups every row gets group
// number 1, so centring within groups becomes centring on the overall mean.
Tmyarray selection(bool groups = true)
{
  Tmyarray a;
  a.numrows = kM;
  a.numcolumns = kN;
  a.arr = newmatrix(kM, kN);
  // The constants lie row by row in a 0-based list: row 2, column 3 is element 1 * 9 + 3 - 1 = 11.
  for (int i = 1; i <= kM; ++i)
    for (int j = 1; j <= kN; ++j) a.arr[i][j] = kCacData[static_cast<std::size_t>((i - 1) * kN + j - 1)];
  a.colnames << QStringLiteral("Size");
  // Integer division pairs the columns into landmarks: j = 2 gives x1, 3 gives y1, 4 gives x2 and
  // 9 gives y4.
  for (int j = 2; j <= kN; ++j) a.colnames << QStringLiteral("%1%2").arg(j % 2 ? 'y' : 'x').arg(j / 2);
  for (int i = 1; i <= kM; ++i) a.rownames << QStringLiteral("s%1").arg(i);
  a.group1nums = newivector(kM);
  a.numgroups1 = groups ? 2 : 1;
  for (int i = 1; i <= kM; ++i) a.group1nums[i] = groups ? static_cast<int>(kCacGroups[static_cast<std::size_t>(i - 1)]) : 1;
  a.group1names = groups ? QStringList{"a", "b"} : QStringList{"All"};
  return a;
}

// The checks here are EXPECT, since ASSERT cannot be used in a function that returns a value.
// After a failure the caller still goes on with whatever r holds.
land2dCAC::Result compute(const Tmyarray& sel, bool logsize = true)
{
  land2dCAC::Options o;
  o.logsize = logsize;
  land2dCAC::Result r;
  EXPECT_TRUE(land2dCAC::checkselection(sel, 2).isEmpty());
  EXPECT_TRUE(land2dCAC::compute(sel, o, r));
  return r;
}

TEST(Land2dCAC, MatchesNumpyWithinGroups)
{
  scripted().clear();
  const land2dCAC::Result r = compute(selection());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const pca::Result& pc = r.pc;
  const int N = kN - 1;
  // Eight coordinates give five components: the allometric direction first, then four residual
  // ones.
  ASSERT_EQ(pc.numcomp, N - 3);
  ASSERT_EQ(pc.ncombo, N - 3);
  for (int j = 1; j <= N; ++j) EXPECT_NEAR(pc.V[j][1], kCacDirection[static_cast<std::size_t>(j - 1)], 1e-10);
  // The first entry is a fixed 1 and not a variance, so the total below sums the residual
  // eigenvalues alone.
  EXPECT_EQ(pc.d[1], 1);
  double total = 0;
  for (int k = 1; k < pc.numcomp; ++k) {
    EXPECT_NEAR(r.resid[k], kCacResidEig[static_cast<std::size_t>(k - 1)], 1e-14);
    // Residual k sits one place further on in the joint list, behind the allometric component.
    EXPECT_EQ(pc.d[k + 1], r.resid[k]);
    total += r.resid[k];
    double sum = 0;
    for (int j = 1; j <= N; ++j) {
      EXPECT_NEAR(pc.V[j][k + 1], kCacResidVectors[static_cast<std::size_t>((j - 1) * (pc.numcomp - 1) + k - 1)], 1e-8);
      sum += pc.V[j][k + 1];
    }
    // An eigenvector's sign is arbitrary. A sum of elements that is not negative settles it, and
    // without that rule the comparison with the reference vectors could fail on a mere flip.
    EXPECT_GE(sum, 0);
  }
  EXPECT_NEAR(pc.total, total, 1e-18);
  EXPECT_NEAR(r.R2, kCacR2[0], 1e-12);
  for (int i = 1; i <= kM; ++i) EXPECT_NEAR(pc.scores[i][1], kCacScores[static_cast<std::size_t>(i - 1)], 1e-12);
  // The tables' selection: the coordinates without the size column.
  EXPECT_EQ(r.table.numcolumns, N);
  EXPECT_EQ(r.table.colnames.value(0), "x1");
  EXPECT_EQ(r.meanshape.size(), static_cast<std::size_t>(N + 1));
}

TEST(Land2dCAC, InvariantToSizeScaleAndGroupShifts)
{
  const land2dCAC::Result base = compute(selection());
  for (bool logsize : {true, false}) {
    Tmyarray sel = selection();
    const land2dCAC::Result ref = compute(sel, logsize);
    for (int i = 1; i <= kM; ++i) {
      // With logarithms the factor adds log 3.5 to every size, which centring removes. Without
      // them it divides the slopes by 3.5, which leaves the direction unchanged.
      sel.arr[i][1] *= 3.5;
      // The same displacement for every configuration of group 2.
      if (sel.group1nums[i] == 2)
        for (int j = 2; j <= kN; ++j) sel.arr[i][j] += 0.2 * j;
    }
    const land2dCAC::Result r = compute(sel, logsize);
    SCOPED_TRACE(logsize);
    for (int j = 1; j <= kN - 1; ++j)
      for (int k = 1; k <= r.pc.numcomp; ++k) EXPECT_NEAR(r.pc.V[j][k], ref.pc.V[j][k], 1e-9);
    // Starts at 2 because the first entry is the constant 1 whatever the data.
    for (int k = 2; k <= r.pc.numcomp; ++k) EXPECT_NEAR(r.pc.d[k], ref.pc.d[k], 1e-15);
    EXPECT_NEAR(r.R2, ref.R2, 1e-10);
  }
  // Without a group column the CAC scores rise with size.
  const land2dCAC::Result pooled = compute(selection(false));
  // sp sums the products of score and centred log size. Its sign is that of the slope of the
  // scores on log size, so a flipped component would make it negative.
  double sp = 0, ms = 0;
  for (int i = 1; i <= kM; ++i) ms += std::log(kCacData[static_cast<std::size_t>((i - 1) * kN)]) / kM;
  for (int i = 1; i <= kM; ++i) sp += pooled.pc.scores[i][1] * (std::log(kCacData[static_cast<std::size_t>((i - 1) * kN)]) - ms);
  EXPECT_GT(sp, 0);
}

// Sizes and coordinates in any unit: the logarithm of the sizes moves by a constant (415.9 at
// 2^600), which the regression on the sizes multiplied into the rounding of the centred
// coordinates' sums (scores moved by 3e-12 of the largest). The 3-D molecules of the scale table,
// with and without groups.
TEST(Land2dCAC, ScoresFollowTheUnitOfSizesAndCoordinates)
{
  const int M = 30, N = 16;
  // The factor multiplies all 16 columns, the size as well as the five x-y-z landmarks. With
  // groups, odd rows fall in group 2 and even rows in group 1.
  auto molecules = [&](double f, bool groups) {
    Tmyarray a;
    a.numrows = M;
    a.numcolumns = N;
    a.arr = newmatrix(M, N);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j) a.arr[i][j] = dna.columns[static_cast<std::size_t>(j - 1)].second[static_cast<std::size_t>(i - 1)] * f;
    for (int j = 1; j <= N; ++j) a.colnames << QStringLiteral("c%1").arg(j);
    a.group1nums = newivector(M);
    a.numgroups1 = groups ? 2 : 1;
    for (int i = 1; i <= M; ++i) a.group1nums[i] = groups ? 1 + i % 2 : 1;
    return a;
  };
  // Powers of two change only the exponent of a double, so the scaled input carries no rounding of
  // its own and any difference comes from the computation.
  for (bool groups : {false, true})
    for (double f : {0x1p-600, 0x1p600, 0x1p-30}) {
      SCOPED_TRACE(testing::Message() << "groups " << groups << ", times " << f);
      land2dCAC::Options o;
      o.dims = 3;
      land2dCAC::Result r0, r;
      ASSERT_TRUE(land2dCAC::compute(molecules(1, groups), o, r0));
      ASSERT_TRUE(land2dCAC::compute(molecules(f, groups), o, r));
      // The largest score of the unscaled run sets the tolerance, so scores near zero are not held
      // to their own tiny size.
      double top = 0;
      for (int i = 1; i <= M; ++i)
        for (int k = 1; k <= 3; ++k) top = std::max(top, std::fabs(r0.pc.scores[i][k] / r0.pc.f));
      for (int i = 1; i <= M; ++i)
        for (int k = 1; k <= 3; ++k)
          EXPECT_NEAR(r.pc.scores[i][k] / r.pc.f / f, r0.pc.scores[i][k] / r0.pc.f, 2e-14 * top) << i << " " << k;
      EXPECT_NEAR(r.R2, r0.R2, 1e-13);
    }
}

TEST(Land2dCAC, RefusedSelections)
{
  struct Case {
    const char* name;
    int columns, dims;
    // An empty change leaves the table as built, and a null message means that the selection must
    // be accepted.
    std::function<void(Tmyarray&)> change;
    const char* message;
  } cases[] = {
      {"size + 2 landmarks", 5, 2, nullptr, "At least 2 rows and 5 columns required"},
      {"6 columns", 6, 2, nullptr, "Odd number of columns required (size plus x-y landmarks)"},
      {"size + 3 landmarks", 7, 2, nullptr, nullptr},
      {"3-D, 7 columns", 7, 3, nullptr, "At least 2 rows and 7 columns required"},
      {"3-D, 8 columns", 8, 3, nullptr, "Incorrect number of columns (require size plus x-y-z landmarks)"},
      {"size 0", 9, 2, [](Tmyarray& a) { a.arr[4][1] = 0; }, "Size values (column 1) must be non-zero, positive"},
      {"missing size", 9, 2, [](Tmyarray& a) { a.arr[4][1] = MISSING_VALUE; }, "Size values (column 1) must be non-zero, positive"},
      {"equal sizes", 9, 2, [](Tmyarray& a) { for (int i = 1; i <= kM; ++i) a.arr[i][1] = 2.5; },
       "All sizes are equal: the allometric component is undefined"},
      {"empty column", 9, 2, [](Tmyarray& a) { for (int i = 1; i <= kM; ++i) a.arr[i][4] = MISSING_VALUE; },
       "No values for variable x2"},
      {"one missing coordinate", 9, 2, [](Tmyarray& a) { a.arr[2][4] = MISSING_VALUE; }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tmyarray sel = selection();
    // Narrowing the count is enough to select fewer columns; the array keeps its full width. It
    // comes before the change, which may write to any column still allocated.
    sel.numcolumns = c.columns;
    if (c.change) c.change(sel);
    EXPECT_EQ(land2dCAC::checkselection(sel, c.dims), c.message ? QString::fromLatin1(c.message) : QString());
  }
  // A missing coordinate enters as its column's mean.
  Tmyarray sel = selection();
  sel.arr[2][4] = MISSING_VALUE;
  // The coefficients leave out the size column, so column 4 of the selection is column 3 here. The
  // expected mean runs over the other 11 rows of both groups together, not over the row's own
  // group.
  const TarrayDD y = land2dCAC::landcoeffs(sel);
  double mean = 0;
  for (int i = 1; i <= kM; ++i)
    if (i != 2) mean += sel.arr[i][4] / (kM - 1);
  EXPECT_NEAR(y[2][3], mean, 1e-15);

  // Two specimens leave no residual variation.
  scripted().clear();
  // A line through two points fits them exactly, so nothing remains after the regression on size.
  // The function is called directly because the helper above expects success.
  Tmyarray two = selection(false);
  two.numrows = 2;
  land2dCAC::Result r;
  EXPECT_FALSE(land2dCAC::compute(two, land2dCAC::Options{}, r));
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Total variance is zero")});
  scripted().clear();
}

} // namespace
