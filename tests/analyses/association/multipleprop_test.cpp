// Several proportions: intervals against statsmodels (fixtures by proportion.py), the table with
// its "?" entries, the refusals and what the plot draws.
#include <gtest/gtest.h>

#include "analyses/association/multipleprop.h"
#include "graphics/graphics.h"
#include "graphobjects.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "association/proportion.inc"

namespace {

using namespace multipleprop;

// Builds the selection that the window would otherwise read from the sheet, from pairs of
// percentage and size. Rows and columns count from 1 and the names run p1, p2 and so on. With
// columns = 1 the sizes are dropped, which gives a selection of the wrong width.
Tmyarray rows(const std::vector<std::pair<double, double>>& v, int columns = 2)
{
  Tmyarray a;
  a.numrows = static_cast<int>(v.size());
  a.numcolumns = columns;
  a.arr = newmatrix(a.numrows, columns);
  for (int i = 1; i <= a.numrows; ++i) {
    a.arr[i][1] = v[static_cast<std::size_t>(i - 1)].first;
    if (columns > 1) a.arr[i][2] = v[static_cast<std::size_t>(i - 1)].second;
    a.rownames << QStringLiteral("p%1").arg(i);
  }
  return a;
}

constexpr double M = MISSING_VALUE;

TEST(MultipleProp, IntervalsMatchStatsmodels)
{
  numberSettings().decimalSeparator = '.';
  // 30 % of 50, 0 % and 100 % of 20, 10 % of 20 (x = 2), 100/3 % of 1000 (x = 333).
  const Tmyarray a = rows({{30, 50}, {0, 20}, {100, 20}, {10, 20}, {100.0 / 3, 1000}});
  const Intervals iv = intervals(a);
  // Positions in kExact of the cases that match the rows of a, in the same order; a change to
  // either list must be made in both. The last row gives 333.33 successes, which has to be taken
  // as 333 to agree with its fixture.
  const int fixture[] = {0, 1, 2, 3, 7};
  for (int i = 1; i <= 5; ++i) {
    const auto& c = kExact[fixture[i - 1]];
    EXPECT_NEAR(iv.lovec[i], c.lo, 1e-9) << i;
    EXPECT_NEAR(iv.hivec[i], c.hi, 1e-9) << i;
  }
  // With no successes the lower limit must be exactly 0, and with only successes the upper limit
  // exactly 1, so no tolerance is allowed.
  EXPECT_EQ(iv.lovec[2], 0);
  EXPECT_EQ(iv.hivec[3], 1);
}

TEST(MultipleProp, TableWithMissingEntriesAndTruncatedSizes)
{
  numberSettings().decimalSeparator = '.';
  // The rows are in turn complete, without percentage, without size, and with a size that is not
  // whole.
  const Tmyarray a = rows({{30, 50}, {M, 20}, {12.5, M}, {50, 7.9}});
  const Intervals iv = intervals(a);
  CellGrid g;
  filltable(g, iv);
  ASSERT_EQ(g.rows(), 5);
  ASSERT_EQ(g.cols(), 5);
  const QStringList heads{"Name", "Percent", "95% CI, lower", "95% CI, upper", "N"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(g.cell(0, c), heads[c]);
  const QStringList r1{"p1", "30", "0.178618", "0.446082", "50"};
  // A missing entry blanks both limits, because they need percentage and size together, but the
  // entry that is present still shows: 20 here and 12.5 in the next row.
  const QStringList r2{"p2", "?", "?", "?", "20"};
  const QStringList r3{"p3", "12.5", "?", "?", "?"};
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(g.cell(1, c), r1[c]);
    EXPECT_EQ(g.cell(2, c), r2[c]);
    EXPECT_EQ(g.cell(3, c), r3[c]);
  }
  // 7.9 is used as 7: 50 % of 7 is 3.5 successes, 4 by halves to even.
  EXPECT_EQ(g.cell(4, 4), "7");
  // The expected cell is built from the count interval for 4 of 7, divided by 7 to turn counts
  // into a proportion. Rounding 3.5 down to 3, or using 7.9 as the size, would give another text.
  double lo = 0, hi = 0;
  grcountinterval(4, 7, lo, hi);
  EXPECT_EQ(g.cell(4, 2), QString::fromStdString(formatgeneral(lo / 7, 6)));
}

TEST(MultipleProp, Refusals)
{
  // An empty message means the selection is accepted, so missing entries alone are no reason to
  // refuse. A missing percentage does not excuse a bad size in the same row, as {M, 1} shows. The
  // size 1e12 is refused with the same message, although it is above 1.
  const struct {
    Tmyarray a;
    const char* message;
  } cases[] = {
      {rows({{30, 50}}, 1), "Two columns (proportions and N) must be selected"},
      {rows({{100.5, 50}}), "Illegal proportion (percentage) value"},
      {rows({{-1, 50}}), "Illegal proportion (percentage) value"},
      {rows({{50, 1.5}}), "Illegal value for sample size N (must be >1)"},
      {rows({{50, 1e12}}), "Illegal value for sample size N (must be >1)"},
      // The first offending row decides, its percentage before its size.
      {rows({{50, 10}, {50, 1}, {101, 10}}), "Illegal value for sample size N (must be >1)"},
      {rows({{50, 10}, {101, 1}}), "Illegal proportion (percentage) value"},
      {rows({{M, 1}}), "Illegal value for sample size N (must be >1)"},
      {rows({{50, 10}, {M, 20}, {12, M}}), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(check(c.a), QString::fromLatin1(c.message));
}

TEST(MultipleProp, PlotDrawsDotsAndBarsOfCompleteRows)
{
  const Tmyarray a = rows({{30, 50}, {M, 20}, {12.5, M}, {0, 20}, {60, 10}});
  const Intervals iv = intervals(a);
  // Both orientations must draw the same three complete rows; flipping changes the kind of bar and
  // swaps the axes.
  for (bool flip : {false, true}) {
    grcontextP g = grcreate(QImage(300, 300, QImage::Format_ARGB32), nullptr);
    plot(g, iv, true, false, flip);
    EXPECT_EQ(countkind(g, otype::Dot), 3);
    const auto bars = ofkind(g, flip ? otype::Horibarline : otype::Vertbarline);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(countkind(g, flip ? otype::Vertbarline : otype::Horibarline), 0);
    // The value axis keeps its title, drawn beside the horizontal axis when flipped.
    EXPECT_EQ(g->ylabeltext, QStringLiteral("Proportion"));
    EXPECT_TRUE(g->xlabeltext.isEmpty());
    // The category axis runs from 0 to M + 1.
    EXPECT_EQ(flip ? g->yscalestart : g->xscalestart, 0);
    // Five rows give an end of 5 + 1 = 6. Incomplete rows count too, so they keep their place on
    // the axis although nothing is drawn there.
    EXPECT_EQ(flip ? g->yscaleend : g->xscaleend, 6);
    // Each pass creates its own graph and has to free it before the next one.
    grfree(g);
  }
  grcontextP g = grcreate(QImage(300, 300, QImage::Format_ARGB32), nullptr);
  // The bars are now off and the next option on. The connecting strokes may be stored as either
  // kind of line object, so the two counts are added.
  plot(g, iv, false, true, false);
  EXPECT_EQ(countkind(g, otype::Vertbarline), 0);
  EXPECT_GT(countkind(g, otype::Line) + countkind(g, otype::Polyline), 0);
  grfree(g);
}

} // namespace
