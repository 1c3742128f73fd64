// The graphs of "Graph" and "XY graph" built from selection records, and their value transforms.
#include <gtest/gtest.h>
#include "messagerule.h"

#include "graphics/graphics.h"
#include "graphobjects.h"
#include "plotrecords.h"
#include "plots/graphplot.h"

namespace {

const double M = MISSING_VALUE;

} // namespace

TEST(PlotTransforms, LogAndThreePointAverage)
{
  TarrayD v = {0, 100, 0, -3, 10, M};
  plotlogvalues(v);
  EXPECT_EQ(v, (TarrayD{0, 2, 0, 0, 1, M}));
  struct Case { TarrayD in, out; };
  const Case cases[] = {
      {{0, 1, 2, 3}, {0, 4.0 / 3, 2, 8.0 / 3}},
      {{0, 1, M, 3}, {0, 1, M, 3}},
      {{0, 5}, {0, 5}},
  };
  for (const Case& c : cases) {
    TarrayD a = c.in;
    plotthreepointaverage(a);
    ASSERT_EQ(a.size(), c.out.size());
    for (std::size_t i = 1; i < a.size(); ++i) EXPECT_DOUBLE_EQ(a[i], c.out[i]);
  }
}

TEST(GraphPlot, ColumnModeAndRowMode)
{
  Graph g = makegraph();
  auto cols = makecolumns({{QStringLiteral("A"), {0, 1, 2, 3}}});
  GraphPlotOptions o;
  o.type = 3;
  graphplot(g.get(), *cols, nullptr, o);
  EXPECT_FALSE(g->legend);
  EXPECT_EQ(g->title, QStringLiteral("A"));
  EXPECT_EQ(countkind(g.get(), otype::Rec), 3);
  EXPECT_EQ(g->grobjects[0]->Color, 0xFFFF0000u);  // one column: bars in the row colours
  EXPECT_EQ(g->xscalestart, 0);
  EXPECT_EQ(g->xscaleend, 4);
  o.type = 0;
  o.logy = true;
  o.average = true;
  o.rowlabels = true;
  graphplot(g.get(), *cols, nullptr, o);
  EXPECT_TRUE(g->xlabels);
  EXPECT_EQ(g->M, 3);
  ASSERT_EQ(countkind(g.get(), otype::Line), 2);
  EXPECT_DOUBLE_EQ(g->grobjects[0]->y1, (0 + 0 + std::log10(2)) / 3);

  // Row mode: two rows of five columns in bars, a quarter of a position each, axis 0..6.
  Tmyarray arr;
  arr.numrows = 2;
  arr.numcolumns = 5;
  arr.arr = newmatrix(2, 5);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 5; ++j) arr.arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = i * j;
  arr.rowcolors = {0, 0xFF00FF00u, 0xFF0000FFu};
  arr.rowsymbols = {QStringLiteral("Dot"), QStringLiteral("Square")};
  arr.rownames = {QStringLiteral("p"), QStringLiteral("q")};
  GraphPlotOptions r;
  r.rows = true;
  r.type = 3;
  graphplot(g.get(), *cols, &arr, r);
  ASSERT_EQ(countkind(g.get(), otype::Rec), 10);
  EXPECT_DOUBLE_EQ(g->grobjects[0]->x2 - g->grobjects[0]->x1, 0.25);
  EXPECT_EQ(g->grobjects[5]->Color, 0xFF0000FFu);
  EXPECT_EQ(g->xscaleend, 6);
  r.type = 1;
  graphplot(g.get(), *cols, &arr, r);
  EXPECT_EQ(countkind(g.get(), otype::Dot), 5);
  EXPECT_EQ(countkind(g.get(), otype::Square), 5);

  // Group columns only: no series, and the empty graph keeps the viewport of a new one.
  Graph e = makegraph();
  auto none = makecolumns({});
  graphplot(e.get(), *none, nullptr, GraphPlotOptions{});
  EXPECT_TRUE(e->grobjects.empty());
  EXPECT_EQ(e->xscaleend, 1);
}

// A single value in the "Line" style has no segment to draw: it is drawn as a point, and the
// viewport holds it (an empty 0..1 frame was shown), by columns and by rows alike.
TEST(GraphPlot, ASingleValueInTheLineStyleIsDrawn)
{
  for (const double v : {7.5, -2e-160, 3e200}) {
    SCOPED_TRACE(v);
    Graph g = makegraph();
    auto cols = makecolumns({{QStringLiteral("A"), {0, v}}});
    GraphPlotOptions o;
    o.type = 0;
    graphplot(g.get(), *cols, nullptr, o);
    EXPECT_EQ(g->grobjects.size(), 1u);
    EXPECT_LT(g->yscalestart, v);
    EXPECT_GT(g->yscaleend, v);
    EXPECT_LT(g->xscalestart, 1);
    EXPECT_GT(g->xscaleend, 1);

    Tmyarray arr;
    arr.numrows = 1;
    arr.numcolumns = 1;
    arr.arr = newmatrix(1, 1);
    arr.arr[1][1] = v;
    arr.rowcolors = {0, 0xFF00FF00u};
    arr.rowsymbols = {QStringLiteral("Square")};
    arr.rownames = {QStringLiteral("p")};
    o.rows = true;
    graphplot(g.get(), *cols, &arr, o);
    EXPECT_EQ(countkind(g.get(), otype::Square), 1);
    EXPECT_LT(g->yscalestart, v);
    EXPECT_GT(g->yscaleend, v);
  }
}

TEST(GraphXYPlot, ChecksAndPairs)
{
  auto five = makecolumns({{QStringLiteral("a"), {0, 1}}, {QStringLiteral("b"), {0, 1}}, {QStringLiteral("c"), {0, 1}}});
  EXPECT_EQ(xyplotcheck(*five), QStringLiteral("Even number of columns required"));
  EXPECT_EQ(xyplotcheck(*makecolumns({})), QStringLiteral("No data selected"));
  auto unequal = makecolumns({{QStringLiteral("a"), {0, 1, 2}}, {QStringLiteral("b"), {0, 1}}});
  EXPECT_EQ(messagerule(xyplotcheck(*unequal)), QStringLiteral("Columns of different lengths"));
  auto two = makecolumns({{QStringLiteral("x"), {0, 1, 2}}, {QStringLiteral("y"), {0, 1000, 0.01}}});
  EXPECT_TRUE(xyplotcheck(*two).isEmpty());
  Graph g = makegraph();
  XYPlotOptions o;
  o.logy = true;
  graphxyplot(g.get(), *two, o);
  ASSERT_EQ(countkind(g.get(), otype::Dot), 2);
  EXPECT_EQ(g->grobjects[0]->y1, 3);
  EXPECT_EQ(g->grobjects[1]->y1, -2);
  EXPECT_EQ(g->grobjects[1]->x1, 2);
  // The axis shows logarithms, and its title says so.
  EXPECT_EQ(g->ylabeltext, QStringLiteral("log10(y)"));
  o.logy = false;
  o.vankrevelen = true;
  graphxyplot(g.get(), *two, o);
  QStringList texts;
  for (const auto& obj : g->grobjects)
    if (obj->otyp == otype::Txt && obj->Color == 0xFFFF0000u) texts << obj->text;
  EXPECT_EQ(texts, (QStringList{QStringLiteral("III"), QStringLiteral("II"), QStringLiteral("I")}));
  EXPECT_EQ(g->xscalestart, 0);
  EXPECT_EQ(g->yscalestart, 0);
}
