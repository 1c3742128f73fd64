// Fisher's exact test against R's fisher.test on tables from 2 x 2 to 5 x 6 (sparse ones among
// them), against sampled tables where fisher.test is wrong, against a full enumeration for a table
// of few cells with counts too large for 32-bit node keys, and its refusals, size limits and time
// limit.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <string>
#include <tuple>

#include "analyses/association/fexact.h"
#include "contingencycases.h"

#include "association/fexactlarge.inc"
#include "association/fexactmc.inc"

namespace {

struct Outcome {
  double p = 0, prt = 0;
  bool err = false;
  std::string message;
};

Outcome run(const TarrayII& t, int rows, int cols, FexactStatus status = {})
{
  Outcome o;
  fexact(rows, cols, t, o.prt, o.p, status);
  o.err = status.exact_err;
  o.message = status.errmsg;
  return o;
}

// t2x10b has more distinct path lengths before its last column than the store holds: the rest
// are summed directly against the completions of their nodes.
TEST(Fexact, MatchesFisherTestOnTablesOfEverySizeAndSparsity)
{
  for (const ContingencyCase& c : kContingencyCases) {
    // The dense 5 x 5 table of 100 takes seconds: it is measured in bench/ instead.
    if (std::string(c.name) == "t55") continue;
    SCOPED_TRACE(c.name);
    const Outcome o = run(casetable(c), c.rows, c.cols);
    ASSERT_FALSE(o.err) << o.message;
    EXPECT_NEAR(o.p, c.fisherp, 1e-6 * c.fisherp);
    EXPECT_GT(o.prt, 0);
    EXPECT_LE(o.prt, o.p * (1 + 1e-9));
  }
}

TEST(Fexact, AgreesWithSampledTablesWhereFisherTestGoesAstray)
{
  // R's fisher.test gives 0.0030 for this sparse 6 x 10 table; random tables say 0.082.
  const Outcome o = run(maketable(6, 10, kMcTable), 6, 10);
  ASSERT_FALSE(o.err) << o.message;
  EXPECT_NEAR(o.p, kMcP, 4 * kMcSE);
}

TEST(Fexact, PathsThatMeetManyCompletionsSumAsInOneWalk)
{
  // Values of the walk down each daughter's completions, path by path, that the binary searches
  // of the long walks replaced: the same terms in the same order give the same p.
  struct Case {
    const char* what;
    int rows, cols;
    std::vector<int> counts;
    double p;
  };
  const std::vector<Case> cases = {
      {"4 x 5", 4, 5, {5, 1, 3, 2, 4, 2, 6, 1, 3, 2, 1, 2, 7, 2, 3, 3, 1, 2, 6, 1}, 0.088676644290885592},
      {"5 x 6 sparse", 5, 6, {3, 0, 0, 2, 0, 1, 0, 4, 1, 0, 0, 2, 0, 0, 5, 0, 3, 0, 2, 1, 0, 4, 0, 0, 0, 0, 2, 0, 1, 6},
       2.312817071924531e-07},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = run(maketable(c.rows, c.cols, c.counts), c.rows, c.cols);
    ASSERT_FALSE(o.err) << o.message;
    EXPECT_NEAR(o.p, c.p, 1e-12 * c.p);
  }
}

TEST(Fexact, TwoByTwoSumsTheTablesAtMostAsProbableAsTheObservedOne)
{
  // Rows (10, 20), (30, 40): 0.50448. Its mirror image (3, 1), (1, 3) ties with the observed
  // table and counts: both tails, 0.48571.
  EXPECT_NEAR(run(maketable(2, 2, {10, 20, 30, 40}), 2, 2).p, 0.504475769851628, 1e-12);
  EXPECT_NEAR(run(maketable(2, 2, {3, 1, 1, 3}), 2, 2).p, 0.485714285714286, 1e-12);
  // The observed table's probability: 3! 3! ... for (3, 0), (0, 3) it is 1 / C(6, 3).
  const Outcome o = run(maketable(2, 2, {3, 0, 0, 3}), 2, 2);
  EXPECT_NEAR(o.prt, 1.0 / 20, 1e-12);
  EXPECT_NEAR(o.p, 2.0 / 20, 1e-12);
}

TEST(Fexact, EmptyRowsAndColumnsAndTransposingChangeNothing)
{
  const double p = run(maketable(3, 3, {3, 1, 0, 0, 2, 4, 1, 1, 5}), 3, 3).p;
  EXPECT_NEAR(run(maketable(4, 4, {3, 1, 0, 0, 0, 0, 0, 0, 0, 2, 4, 0, 1, 1, 5, 0}), 4, 4).p, p, 1e-12);
  EXPECT_NEAR(run(maketable(3, 3, {3, 0, 1, 1, 2, 1, 0, 4, 5}), 3, 3).p, p, 1e-12);
  // A single row, or a single non-empty one: the observed table is the only one.
  for (const auto& [rows, cols, counts] : std::vector<std::tuple<int, int, std::vector<int>>>{
           {1, 4, {2, 5, 0, 1}}, {3, 2, {0, 0, 4, 7, 0, 0}}}) {
    const Outcome o = run(maketable(rows, cols, counts), rows, cols);
    EXPECT_FALSE(o.err);
    EXPECT_EQ(o.p, 1);
  }
}

TEST(Fexact, LargeCountsInFewCellsNeedKeysBeyond32Bits)
{
  TarrayII t = newimatrix(2, 3);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) t[i + 1][j + 1] = kLargeTable[i][j];
  const Outcome o = run(t, 2, 3);
  ASSERT_FALSE(o.err) << o.message;
  EXPECT_NEAR(o.p, kLargeTableP, 1e-7 * kLargeTableP);
  // A 2 x 2 table of four million counts is summed directly.
  EXPECT_NEAR(run(maketable(2, 2, {1000000, 999000, 998000, 1001000}), 2, 2).p, 0.0455542480740225, 1e-7);
}

TEST(Fexact, RefusalsAndSizeLimits)
{
  const std::string toolarge = "Table too large for Fisher\u00b4s exact test";
  struct Case {
    const char* what;
    int rows, cols;
    std::vector<int> counts; // empty: every cell 1
    std::string message;
  };
  const std::vector<Case> cases = {
      {"negative cell", 2, 2, {3, -1, 2, 4}, "Exact: All elements of table must be positive"},
      {"all zero", 2, 3, {0, 0, 0, 0, 0, 0}, "Exact: All elements of table are zero"},
      {"63 cells", 7, 9, {}, toolarge},
      {"3 x 3 with 121", 3, 3, {13, 13, 13, 13, 13, 13, 13, 13, 17}, toolarge},
      {"2 x 4 with 501", 2, 4, {60, 60, 60, 60, 60, 60, 60, 81}, toolarge},
      {"cells near the int limit", 1, 2, {INT_MAX - 1, INT_MAX - 1}, toolarge},
      {"one column", 3, 1, {2, 3, 4}, "Exact: NCOL must be greater than 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> counts = c.counts;
    if (counts.empty()) counts.assign(static_cast<std::size_t>(c.rows * c.cols), 1);
    const Outcome o = run(maketable(c.rows, c.cols, counts), c.rows, c.cols);
    EXPECT_TRUE(o.err);
    EXPECT_EQ(o.message, c.message);
  }
  // Within the limits: a 2 x 3 table of 500 (and the 2 x 10 table of 500 of the peer cases).
  EXPECT_FALSE(run(maketable(2, 3, {100, 80, 70, 90, 85, 75}), 2, 3).err);
}

TEST(Fexact, GivesUpAfterTheTimeLimitOrWhenCancelled)
{
  const ContingencyCase* big = nullptr;
  for (const ContingencyCase& c : kContingencyCases)
    if (std::string(c.name) == "t56sparse") big = &c;
  ASSERT_NE(big, nullptr);
  std::atomic<int> seconds{61};
  std::atomic<bool> cancelled{false};
  FexactStatus status;
  status.exact_seconds = &seconds;
  status.cancelled = &cancelled;
  Outcome o = run(casetable(*big), big->rows, big->cols, status);
  EXPECT_TRUE(o.err);
  EXPECT_EQ(o.message, "Fisher exact test timed out after 60 seconds");
  seconds = 60; // not yet beyond the limit
  o = run(casetable(*big), big->rows, big->cols, status);
  EXPECT_FALSE(o.err);
  EXPECT_NEAR(o.p, big->fisherp, 1e-6 * big->fisherp);
  cancelled = true;
  status.errmsg = "earlier";
  o = run(casetable(*big), big->rows, big->cols, status);
  EXPECT_TRUE(o.err);
  EXPECT_EQ(o.message, "earlier"); // abandoned without a message of its own
}

} // namespace
