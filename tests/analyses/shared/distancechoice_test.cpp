/*
 * Checks the choice of a distance measure by its position in a list: the caption orders, the
 * routine a position leads to, the failure messages, the refusals and the cutting of subsets. The
 * computing cases go through one helper, which pads plain rows to a 1-based matrix, runs
 * computeMeasure and hands back matrix, error code and message texts. The scripted dialogs are
 * state shared by those runs, so the helper empties them before each one.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/shared/distancechoice.h"
#include "numerics/distances.h"
#include "numerics/mixeddistance.h"

namespace {

// Row 0 and column 0 are padding, so the data start at [1][1]: {{1, 2}} becomes {0, 0, 0}, {0, 1,
// 2}.
TarrayDD rows1(const std::vector<std::vector<double>>& rows)
{
  TarrayDD d(1, TarrayD(rows.empty() ? 1 : rows[0].size() + 1, 0.0));
  for (const auto& r : rows) {
    TarrayD v{0.0};
    v.insert(v.end(), r.begin(), r.end());
    d.push_back(v);
  }
  return d;
}

struct Computed {
  TarrayDD d;
  // Neither 0 nor 1, the two codes the tests expect, so a run that left it untouched would fail
  // either check.
  int err = 7;   // computeMeasure resets it
  QStringList messages;
};

// The column count is read from rows[0], so rows must not be empty and should all have the same
// length.
Computed compute(MeasureList list, MeasureFamily family, int position, const std::vector<std::vector<double>>& rows,
                 const QStringList& types = {})
{
  // Messages left by an earlier run would otherwise be counted as this one's and break the exact
  // list comparisons.
  scripted().clear();
  Computed c;
  MixedMeasures mixed;
  QObject owner;
  computeMeasure(list, family, position, rows1(rows), c.d, static_cast<int>(rows.size()),
                 static_cast<int>(rows[0].size()), types, c.err, &owner, mixed);
  c.messages = scripted().messageTexts();
  return c;
}

const std::vector<std::vector<double>> kData = {{1, 2, 3}, {2, 4, 1}, {3, 3, 3}, {0, 1, 5}};
const std::vector<std::vector<double>> kSeq = {{1, 3, 4, 2, 1, 3}, {1, 3, 4, 2, 1, 4}, {2, 3, 4, 2, 1, 3}};

TEST(DistanceChoice, TheFourListOrders)
{
  const QStringList a = measureCaptions(MeasureList::A);
  const QStringList b = measureCaptions(MeasureList::B);
  const QStringList c = measureCaptions(MeasureList::C);
  const QStringList d = measureCaptions(MeasureList::D);
  ASSERT_EQ(a.size(), 25);
  ASSERT_EQ(b.size(), 26);
  ASSERT_EQ(c.size(), 25);
  ASSERT_EQ(d.size(), 24);
  EXPECT_EQ(a.mid(0, 4), (QStringList{"Euclidean", "Gower", "Chord", "Manhattan"}));
  EXPECT_EQ(a.mid(16, 9), (QStringList{"Raup-Crick", "Hamming/p-distance", "Jukes-Cantor", "Kimura", "Tajima-Nei",
                                       "Tamura", "Mixed", "User-supplied similarity", "User-supplied distance"}));
  EXPECT_EQ(b.mid(21, 5), (QStringList{"Tamura", "Geographical distance", "Mixed", "User-supplied similarity",
                                       "User-supplied distance"}));
  EXPECT_EQ(c.mid(20, 5), (QStringList{"Tajima-Nei", "Geographical distance", "Mixed", "User-supplied similarity",
                                       "User-supplied distance"}));
  EXPECT_EQ(d.mid(21, 3), (QStringList{"Tamura", "User-supplied similarity", "User-supplied distance"}));
  // The same position means different measures in different lists: 22 is geographic in B but mixed
  // in C. A position is only meaningful together with its list.
  EXPECT_EQ(measureAt(MeasureList::B, 22), Measure::Geographic);
  EXPECT_EQ(measureAt(MeasureList::C, 22), Measure::Mixed);
  // List A ends at position 24; one past it gives None.
  EXPECT_EQ(measureAt(MeasureList::A, 25), Measure::None);
  // Distance-type positions of list A in the similarity family.
  std::vector<int> distanceType;
  for (int p = 0; p < 25; ++p)
    if (isDistanceType(MeasureList::A, p)) distanceType.push_back(p);
  // Position 23 belongs here although its input is a similarity, while 22, the mixed measure, does
  // not.
  EXPECT_EQ(distanceType, (std::vector<int>{0, 1, 2, 3, 8, 17, 18, 19, 20, 21, 23, 24}));
}

TEST(DistanceChoice, EachPositionCallsItsRoutineInEitherFamily)
{
  int err = 0;
  TarrayDD want;
  // Position 0 is Euclidean: -d in the similarity family.
  dist_euclidean(rows1(kData), want, 4, 3, err);
  const Computed dist = compute(MeasureList::A, MeasureFamily::Distance, 0, kData);
  const Computed sim = compute(MeasureList::A, MeasureFamily::Similarity, 0, kData);
  EXPECT_EQ(dist.err, 0);
  EXPECT_EQ(sim.err, 0);
  EXPECT_EQ(dist.d, want);
  // Rows 2 and 3 differ by 1, 1 and 2, so the distance is the square root of 6 and the similarity
  // its negative.
  EXPECT_EQ(sim.d[2][3], -want[2][3]);
  // Bray-Curtis at 4: 1 - d.
  dist_braycurtis(rows1(kData), want, 4, 3, err, false);
  // Rows 1 and 2 have differences summing to 5 and values summing to 13, so d is 5/13 and the
  // similarity 8/13.
  EXPECT_EQ(compute(MeasureList::C, MeasureFamily::Similarity, 4, kData).d[1][2], 1 - want[1][2]);
  // Tamura has no similarity routine: the dispatch negates the distance.
  dist_tamura(rows1(kSeq), want, 3, 6, err, false);
  ASSERT_EQ(err, 0);
  const Computed tam = compute(MeasureList::A, MeasureFamily::Similarity, 21, kSeq);
  EXPECT_EQ(tam.err, 0);
  EXPECT_EQ(tam.d[1][2], -want[1][2]);
  EXPECT_EQ(tam.d[1][1], 0);
  // Geographical distance in list B.
  const Computed geo = compute(MeasureList::B, MeasureFamily::Distance, 22, {{0, 0}, {0, 1}});
  // One degree of longitude along the equator, in metres: 6378137 times pi / 180.
  EXPECT_NEAR(geo.d[1][2], 111319.49, 0.01);
  // User-supplied similarity at 23 (list A) and 24 (list B).
  const std::vector<std::vector<double>> s = {{1, 0.6}, {0.6, 1}};
  // The supplied 0.6 is first turned into the distance 1 - 0.6 = 0.4. The similarity family then
  // negates that, giving -0.4 rather than the original 0.6.
  EXPECT_NEAR(compute(MeasureList::A, MeasureFamily::Distance, 23, s).d[1][2], 0.4, 1e-15);
  EXPECT_NEAR(compute(MeasureList::B, MeasureFamily::Similarity, 24, s).d[1][2], -0.4, 1e-15);
}

TEST(DistanceChoice, FailuresAndRefusals)
{
  struct Case {
    const char* what;
    MeasureList list;
    int position;
    std::vector<std::vector<double>> rows;
    QStringList messages;
  } cases[] = {
      {"no common values", MeasureList::A, 0, {{1, MISSING_VALUE}, {MISSING_VALUE, 2}},
       {"Matrix contains pairs of rows with no common known values"}},
      {"user matrix narrower than its rows", MeasureList::A, 24, {{0, 1}, {1, 0}, {2, 2}},
       {"A user-supplied matrix needs at least as many columns as rows"}},
      {"geographic needs two columns", MeasureList::C, 21, {{10}, {20}},
       {"Geographical distance needs latitude and longitude in two columns"}},
      {"unknown sequence codes", MeasureList::A, 20, {{1, 5}, {1, 2}}, {"Matrix contains unknown sequence codes"}},
  };
  for (const auto& c : cases) {
    const Computed r = compute(c.list, MeasureFamily::Distance, c.position, c.rows);
    // A failure must set the code to 1 and also leave exactly one message.
    EXPECT_EQ(r.err, 1) << c.what;
    EXPECT_EQ(r.messages, c.messages) << c.what;
  }
}

TEST(DistanceChoice, MixedShowsTheChoiceAtEveryComputation)
{
  int shown = 0;
  // Stands in for the dialog and leaves the int references as they were passed, so the measures
  // and weights already set are used.
  setChooseMixedMeasuresHook([&](const std::vector<std::string>&, void*, int&, int&, int&, int&) { ++shown; });
  const std::vector<std::vector<double>> rows = {{1, 0}, {2, 1}, {4, 1}};
  const Computed a = compute(MeasureList::A, MeasureFamily::Similarity, 22, rows, {"-", "Binary"});
  const Computed b = compute(MeasureList::B, MeasureFamily::Distance, 23, rows, {"-", "Binary"});
  // The hook holds a reference to the local counter, so it must be removed before this test
  // returns.
  setChooseMixedMeasuresHook(nullptr);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(a.err, 0);
  EXPECT_EQ(b.err, 0);
  // In rows 1 and 2 the continuous column differs by 1 over a range of 4 - 1 = 3, hence 1/3. The
  // distance is then 2/3 and the similarity 1/3.
  EXPECT_DOUBLE_EQ(a.d[1][2], 1 - b.d[1][2]);
  // Gower 1/3 on the continuous column and Jaccard 1 on the binary one, weighted 1:1.
  EXPECT_DOUBLE_EQ(b.d[1][2], (1.0 / 3 + 1) / 2);
}

TEST(DistanceChoice, TreeWindowRefusalsDependOnThePosition)
{
  // The two windows word the same refusal differently ("Can not", "Cannot"), so the texts are
  // compared per window.
  struct Case {
    TreeWindow window;
    int position;
    const char* bootstrap;
  } cases[] = {
      {TreeWindow::Clustering, 23, "Can not bootstrap a user-defined distance matrix"},
      {TreeWindow::Clustering, 24, "Can not bootstrap a user-defined distance matrix"},
      {TreeWindow::Clustering, 22, "Bootstrapping not supported for mixed data"},
      {TreeWindow::NeighbourJoining, 24, "Cannot bootstrap a user-defined distance matrix"},
      {TreeWindow::NeighbourJoining, 22, "Cannot bootstrap in mixed-distance mode"},
      {TreeWindow::Clustering, 21, ""},   // resampling sites is fine for the nucleotide measures
      {TreeWindow::NeighbourJoining, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bootstrapRefusal(c.window, MeasureList::A, c.position), QString::fromLatin1(c.bootstrap)) << c.position;
  EXPECT_EQ(twoWayRefusal(MeasureList::A, 22), QStringLiteral("Mixed data not supported in two-way mode"));
  // Unlike bootstrapping, two-way mode accepts a user-supplied distance matrix.
  EXPECT_TRUE(twoWayRefusal(MeasureList::A, 24).isEmpty());
}

TEST(DistanceChoice, SubsetsCutUserMatricesToTheirSquare)
{
  // The off-diagonal values 1 to 6 each belong to one pair, so a wrongly picked row or column
  // shows up.
  const TarrayDD data = rows1({{0, 1, 2, 3}, {1, 0, 4, 5}, {2, 4, 0, 6}, {3, 5, 6, 0}});
  int columns = 0;
  // The subset holds 1-based row numbers and keeps their order. Rows and columns are both cut to 4
  // and 2, which leaves the pair's value 5 off the diagonal.
  const TarrayDD user = measureSubset(MeasureList::A, 24, data, 4, {4, 2}, columns);
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(user, rows1({{0, 5}, {5, 0}}));
  // Here the columns are variables, so only rows are picked and all 4 columns stay.
  const TarrayDD euclid = measureSubset(MeasureList::A, 0, data, 4, {4, 2}, columns);
  EXPECT_EQ(columns, 4);
  EXPECT_EQ(euclid, rows1({{3, 5, 6, 0}, {1, 0, 4, 5}}));
}

} // namespace
