// Kaplan-Meier tables against survival::survfit and the two-group tests against survdiff and
// statsmodels (association/survival.py); refusals of bad codes and times, row pairing, an event
// at time 0, failed tests, the report and the plot's steps and censoring ticks.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/association/survival.h"
#include "graphics/graphics.h"
#include "graphobjects.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "association/survival.inc"

namespace {

using survival::Group;

// Builds a column as the sheet reader would deliver it. The values start at vec[1], with slot 0 as
// filler, and firstrow is the sheet row of that first value. nall counts every entry but n only
// those present, so {1, M, 2, 3} gives nall = 4 and n = 3.
Tcolumn column(const std::vector<double>& v, int firstrow = 1, const char* name = "time")
{
  Tcolumn c;
  c.name = QString::fromLatin1(name);
  c.datatype = QStringLiteral("Numeric");
  c.firstrow = firstrow;
  c.nall = static_cast<int>(v.size());
  c.vec.assign(1, 0.0);
  for (double x : v) {
    c.vec.push_back(x);
    if (!ismissing(x)) ++c.n;
  }
  return c;
}

// readgroup has to come first, as it pairs and sorts the cases from which kaplanmeier fills tt and
// S. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
Group group(const std::vector<double>& t, const std::vector<double>& c, const char* name = "time")
{
  Group g;
  std::string error;
  EXPECT_TRUE(survival::readgroup(column(t, 1, name), column(c), g, error)) << error;
  EXPECT_TRUE(survival::kaplanmeier(g));
  return g;
}

TEST(KaplanMeier, TablesMatchSurvfit)
{
  for (const KmCase& k : kKmCases) {
    SCOPED_TRACE(k.name);
    const Group g = group(k.t, k.c);
    // The table has one row more than there are event times: the start, time 0 with survival 1.
    ASSERT_EQ(g.tt.size(), k.eventtimes.size() + 1);
    EXPECT_EQ(g.tt[0], 0);
    EXPECT_EQ(g.S[0], 1);
    for (std::size_t j = 0; j < k.eventtimes.size(); ++j) {
      EXPECT_EQ(g.tt[j + 1], k.eventtimes[j]);
      EXPECT_NEAR(g.S[j + 1], k.S[j], 1e-12);
    }
  }
}

TEST(KaplanMeier, NoEventsEventAtZeroAndRowPairing)
{
  // No event: the one row (0, 1).
  const Group none = group({3, 1, 2}, {0, 0, 0});
  EXPECT_EQ(none.tt, std::vector<double>({0}));
  // maxt counts censored times as well, so it is 3 here although the table ends at 0.
  EXPECT_EQ(none.maxt(), 3);
  // An event at time 0 drops the curve at 0.
  const Group zero = group({0, 1, 2, 3}, {1, 1, 0, 1});
  // Time 0 appears twice, once as the start and once as the event. Survival goes 3/4 = 0.75, then
  // 0.75 * 2/3 = 0.5; the case censored at 2 leaves one at risk at time 3, which takes it to 0.
  EXPECT_EQ(zero.tt, std::vector<double>({0, 0, 1, 3}));
  EXPECT_NEAR(zero.S[1], 0.75, 1e-15);
  EXPECT_NEAR(zero.S[2], 0.5, 1e-15);
  EXPECT_NEAR(zero.S[3], 0, 1e-15);

  // Times in rows 1..5, codes in rows 2..6: rows 2..5 pair, rows 1 and 6 are left out.
  const double M = MISSING_VALUE;
  Group g;
  std::string error;
  ASSERT_TRUE(survival::readgroup(column({10, 4, 3, 2, 1}, 1), column({1, 0, 1, 1, 0}, 2), g, error));
  // The cases come out sorted by time with each code still attached: sheet row 2 paired time 4
  // with code 1, and that pair is now last.
  EXPECT_EQ(g.t, std::vector<double>({1, 2, 3, 4}));
  EXPECT_EQ(g.c, std::vector<double>({1, 1, 0, 1}));
  EXPECT_EQ(g.leftout, 2);
  // A row missing both values is not counted; a row missing one is.
  ASSERT_TRUE(survival::readgroup(column({1, M, 2, 3}), column({1, M, M, 0}), g, error));
  EXPECT_EQ(g.ns(), 2);
  // g still held four cases and two left-out rows from the read before, so this also shows that
  // readgroup starts afresh.
  EXPECT_EQ(g.leftout, 1);
}

TEST(KaplanMeier, RefusesOtherCodesAndNegativeTimes)
{
  struct Case {
    std::vector<double> t, c;
    const char* message;
  };
  // The code has to be exactly 0 or 1: values outside that range and the 0.5 between them are
  // refused alike.
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 0}, "Censoring codes must be 0 (censored) or 1 (event)"},
      {{1, 2, 3}, {1, -1, 0}, "Censoring codes must be 0 (censored) or 1 (event)"},
      {{1, 2, 3}, {1, 0.5, 0}, "Censoring codes must be 0 (censored) or 1 (event)"},
      {{1, -2, 3}, {1, 0, 0}, "Times must not be negative"},
  };
  for (const Case& k : cases) {
    Group g;
    std::string error;
    EXPECT_FALSE(survival::readgroup(column(k.t), column(k.c), g, error));
    EXPECT_EQ(error, k.message);
  }
}

TEST(SurvivalTests, MatchSurvdiffAndStatsmodels)
{
  for (const TestCase& k : kTestCases) {
    SCOPED_TRACE(k.name);
    const Group g1 = group(k.t1, k.c1), g2 = group(k.t2, k.c2);
    const double expected[3] = {k.logrank, k.wilcoxon, k.taroneware};
    // Swapping the groups must not change the statistic, so both orders are held to the same
    // figures. The index w runs through log rank, Wilcoxon and Tarone-Ware, as in expected.
    for (const auto& tests : {survival::twogrouptests(g1, g2), survival::twogrouptests(g2, g1)})
      for (int w = 0; w < 3; ++w) {
        ASSERT_TRUE(tests[w].ok);
        EXPECT_NEAR(tests[w].chi2, expected[w], 1e-10 * expected[w]);
        // With one degree of freedom the chi-square tail is erfc(sqrt(chi2 / 2)); a chi2 of 3.84
        // gives about 0.05.
        EXPECT_NEAR(tests[w].p, std::erfc(std::sqrt(expected[w] / 2)), 1e-6);
      }
  }
}

TEST(SurvivalTests, IdenticalGroupsAndZeroVariance)
{
  const Group a = group({5, 8, 8, 12, 16, 23}, {1, 1, 0, 1, 0, 1});
  // Identical groups have exactly the expected number of events at every time, so the statistic is
  // 0 and p is 1.
  for (const survival::Test& t : survival::twogrouptests(a, a)) {
    ASSERT_TRUE(t.ok);
    EXPECT_NEAR(t.chi2, 0, 1e-20);
    EXPECT_NEAR(t.p, 1, 1e-9);
  }
  // Group 1 has left before group 2's events: no time with both groups at risk.
  const Group gone = group({1, 2}, {0, 0}), late = group({5, 6}, {1, 1});
  // The variance is 0 here, so each test is marked as failed instead of dividing by it.
  for (const survival::Test& t : survival::twogrouptests(gone, late)) EXPECT_FALSE(t.ok);
  const std::string r = survival::report({gone, late});
  EXPECT_NE(r.find("<b>Log rank test failed</b><br><b>Wilcoxon test failed</b><br><b>Tarone-Ware test failed</b><br>Zero variance"),
            std::string::npos);
}

TEST(SurvivalReport, AveragesTestsAndGroupsBeyondTheSecond)
{
  numberSettings().decimalSeparator = '.';
  const Group g1 = group({1, 2, 3, 4}, {1, 0, 1, 1}, "a"), g2 = group({2, 4, 6}, {1, 1, 0}, "b");
  const std::string one = survival::report({g1});
  // The average time is (1 + 2 + 3 + 4) / 4 = 2.5, and the hazard is events over total time, 3 /
  // 10 = 0.3. Group b gives 12 / 3 = 4 and 2 / 12 = 0.16667 in the same way.
  EXPECT_EQ(one, "<b>a</b><br><b>Average time:</b><ind x=\"100\">2.5<ind x=\"200\"><b>Average hazard:</b>"
                 "<ind x=\"300\">0.3<br><br>");
  const std::string two = survival::report({g1, g2});
  // rfind with position 0 matches only at the start, so this checks that the report on two groups
  // begins with the report on the first.
  EXPECT_EQ(two.rfind(one, 0), 0u);
  EXPECT_NE(two.find("<b>b</b><br><b>Average time:</b><ind x=\"100\">4<ind x=\"200\"><b>Average hazard:</b>"
                     "<ind x=\"300\">0.16667<br><br><b>Log rank test</b><br><b>chi<sup>2</sup>:</b><ind x=\"100\">"),
            std::string::npos);
  EXPECT_EQ(survival::report({g1, g2, group({1, 1}, {1, 1})}), two);
  // All times 0: the hazard has no time to spread over.
  EXPECT_NE(survival::report({group({0, 0}, {1, 0})}).find("Average hazard:</b><ind x=\"300\">not computable"),
            std::string::npos);
}

TEST(SurvivalPlot, StepsTicksAndTable)
{
  numberSettings().decimalSeparator = '.';
  // Censored at 2 (between events 1 and 3), at 3.5 (between the last two events) and at 9 after
  // the last event: the curve continues flat to 9.
  const Group g = group({1, 2, 3, 3.5, 5, 9}, {1, 0, 1, 0, 1, 0});
  grcontextP grc = grcreate(QImage(381, 346, QImage::Format_ARGB32), nullptr);
  survival::kmplot(grc, {g}, false);
  auto lines = ofkind(grc, otype::Polyline);
  ASSERT_EQ(lines.size(), 1u);
  // Each event time comes twice, once to end the flat stretch and once for the drop: 1, 3 and 5
  // are doubled, while the start at 0 and the last censored time, 9, appear once.
  const std::vector<double> x = {0, 1, 1, 3, 3, 5, 5, 9};
  EXPECT_EQ(lines[0]->pointlistx, x);
  EXPECT_EQ(lines[0]->pointlisty.front(), 1);
  EXPECT_EQ(lines[0]->pointlisty.back(), g.S.back());
  EXPECT_EQ(countkind(grc, otype::Line), 0);
  EXPECT_EQ(grc->xlabeltext, "Time");
  EXPECT_EQ(grc->ylabeltext, "Survival probability");

  survival::kmplot(grc, {g}, true);
  auto ticks = ofkind(grc, otype::Line);
  ASSERT_EQ(ticks.size(), 3u);
  // A tick sits on the curve's level at its time: 2 lies after the first event, 3.5 after the
  // second and 9 after the third. S[1] is 5/6, so the first tick runs from about 0.813 to 0.853.
  const double levels[3] = {g.S[1], g.S[2], g.S[3]};
  const double times[3] = {2, 3.5, 9};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ticks[i]->x1, times[i]);
    EXPECT_NEAR(ticks[i]->y1, levels[i] - 0.02, 1e-12);
    EXPECT_NEAR(ticks[i]->y2, levels[i] + 0.02, 1e-12);
  }
  // The context made by grcreate is released here, after the last use of the objects in lines and
  // ticks.
  grfree(grc);

  CellGrid grid;
  survival::fillgrid(grid, {group({1, 2, 3, 4}, {1, 0, 1, 1}), group({2, 4}, {1, 0})});
  ASSERT_EQ(grid.rows(), 5);
  ASSERT_EQ(grid.cols(), 4);
  // The longer group sets the height, and the shorter one is padded with empty cells. The second
  // group's censored time 4 gets no row, because only event times are listed.
  const char* expected[5][4] = {
      {"t", "S", "t", "S"}, {"0", "1", "0", "1"}, {"1", "0.75", "2", "0.5"}, {"3", "0.375", "", ""}, {"4", "0", "", ""}};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.cell(r, c), expected[r][c]) << r << "," << c;
}

} // namespace
