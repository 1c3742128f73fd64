// The graphs of the error-bar, bubble, pie and stacked charts read back as drawing objects.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <cmath>

#include "graphobjects.h"
#include "plotrecords.h"
#include "plots/bubbleplot.h"
#include "plots/graphplot.h"
#include "plots/piechart.h"
#include "plots/stackedchart.h"

namespace {

// A cell without a value. In the column lists below, element 0 is only a filler, because rows
// count from 1.
const double M = MISSING_VALUE;

// The defaulted comparison is exact, without a tolerance, so the expected coordinates must be
// numbers that binary holds exactly, such as 1.5.
struct Bar {
  otype kind;
  double x1, x2, y1, y2;
  bool operator==(const Bar&) const = default;
};

// Returns the bars in the order they were drawn, so comparing the whole vector also fixes that
// order. The colour is checked here so that each caller tests it too.
std::vector<Bar> errorbars(grcontextP g)
{
  std::vector<Bar> out;
  for (const auto& o : g->grobjects)
    if (o->otyp == otype::Horibarline || o->otyp == otype::Vertbarline) {
      EXPECT_EQ(o->Color, 0xFF000000u);
      out.push_back({o->otyp, o->x1, o->x2, o->y1, o->y2});
    }
  return out;
}

} // namespace

TEST(ErrorBars, BarsWithAndWithoutFlip)
{
  // Point (2, 5) with errors 0.5 and 1; then an error of 0, a negative one, a missing one and a
  // point without y draw nothing.
  auto cols = makecolumns({{QStringLiteral("x"), {0, 2, 3, 4, 5}},
                           {QStringLiteral("y"), {0, 5, 6, 7, M}},
                           {QStringLiteral("ex"), {0, 0.5, 0, M, 1}},
                           {QStringLiteral("ey"), {0, 1, -1, M, 1}}});
  // Starts as true so that the false expected below has to come from the check itself.
  bool close = true;
  EXPECT_EQ(xyerrorplotcheck(*cols, close), QString());
  EXPECT_FALSE(close);
  Graph g = makegraph();
  XYErrorPlotOptions o;
  graphxyerrorplot(g.get(), *cols, o);
  const auto H = otype::Horibarline, V = otype::Vertbarline;
  // From x 2 with error 0.5 comes 1.5 to 2.5 at y 5, and from y 5 with error 1 comes 4 to 6 at x
  // 2.
  EXPECT_EQ(errorbars(g.get()), (std::vector<Bar>{{H, 1.5, 2.5, 5, 5}, {V, 2, 2, 4, 6}}));
  EXPECT_EQ(g->xlabeltext, QStringLiteral("x"));
  EXPECT_EQ(g->ylabeltext, QStringLiteral("y"));
  // A dot needs x and y but no error values: the first three points qualify, the fourth does too,
  // and
  EXPECT_EQ(countkind(g.get(), otype::Dot), 3);
  // Every bar lies inside the viewport.
  EXPECT_LE(g->yscalestart, 4);
  // The point (4, 7) has no bars, yet the scale must still reach its y.
  EXPECT_GE(g->yscaleend, 7);
  EXPECT_LE(g->xscalestart, 1.5);
  o.flip = true;
  graphxyerrorplot(g.get(), *cols, o);
  // Flipping swaps the coordinates and also the kind of bar: the x error is now the vertical one,
  // still drawn first. Only two bars come back, so the second run replaced the objects of the
  // first.
  EXPECT_EQ(errorbars(g.get()), (std::vector<Bar>{{V, 5, 5, 1.5, 2.5}, {H, 4, 6, 2, 2}}));
  EXPECT_TRUE(g->flipaxes);
  EXPECT_LE(g->yscalestart, 1.5);
}

TEST(ErrorBars, GroupsAndRefusals)
{
  std::vector<std::pair<QString, TarrayD>> eight;
  // Column i holds i and 2i. Columns 1 to 4 make the first group and 5 to 8 the second; the
  // refusal cases below reuse the leading ones.
  for (int i = 1; i <= 8; ++i) eight.push_back({QStringLiteral("c%1").arg(i), {0, 1.0 * i, 2.0 * i}});
  auto cols = makecolumns(eight);
  Graph g = makegraph();
  g->xlabeltext = QStringLiteral("kept");
  XYErrorPlotOptions o;
  o.line = true;
  graphxyerrorplot(g.get(), *cols, o);
  EXPECT_EQ(g->xlabeltext, QStringLiteral("kept")); // two groups set no axis titles
  const auto lines = ofkind(g.get(), otype::Polyline);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->Color, 0xFF000000u);
  EXPECT_EQ(lines[1]->Color, 0xFFFF0000u);
  EXPECT_EQ(countkind(g.get(), otype::Dot), 0);

  struct Case { std::vector<std::pair<QString, TarrayD>> cols; const char* message; bool close; };
  const Case cases[] = {
      {{}, "No data selected", false},
      {{eight.begin(), eight.begin() + 6}, "Multiple of four columns required (x, y, x err, y err)", false},
      {{eight[0], eight[1], eight[2], {QStringLiteral("long"), {0, 1, 2, 3}}},
       "Columns of different lengths", true},
  };
  for (const Case& c : cases) {
    auto r = makecolumns(c.cols);
    // Starts as the opposite of the expected value, so a check that leaves the flag alone fails.
    bool close = !c.close;
    EXPECT_EQ(messagerule(xyerrorplotcheck(*r, close)), QLatin1String(c.message));
    EXPECT_EQ(close, c.close) << c.message;
  }
}

TEST(BubblePlot, RadiiFromTheSliderAndSubtractMinimum)
{
  // Each row is x, y, z. The last has no y and gets no bubble, which is why three radii are
  // expected from four rows.
  auto arr = makearray({{1, 1, 3}, {2, 2, 1}, {3, 3, -2}, {4, M, 5}});
  EXPECT_EQ(bubbleplotcheck(*arr), QString());
  EXPECT_EQ(bubbleplotcheck(*makearray({{1, 2}})), QStringLiteral("3 columns required"));
  // The expected radii fit z times 10^((slider - 50) / 25): slider 75 turns z 3 into 30, and
  // slider 0 turns it into 0.03. With subtract, z 3 becomes 3 - (-2) = 5 before the factor, here
  // 1.
  struct Case { double slider; bool subtract; std::vector<double> radii; };
  const Case cases[] = {
      {50, false, {3, 1, 0}},           // largest first; a negative z gives 0
      {75, false, {30, 10, 0}},
      {0, false, {0.03, 0.01, 0}},
      {50, true, {5, 3, 0}},            // from the smallest z of all rows, -2
  };
  Graph g = makegraph();
  for (const Case& c : cases) {
    BubblePlotOptions o;
    o.size = c.slider;
    o.subtract = c.subtract;
    // The graph is shared by the cases, so the counts below also show that each run clears the
    // bubbles and labels of the one before.
    bubbleplot(g.get(), *arr, o);
    const auto bubbles = ofkind(g.get(), otype::Bubble);
    ASSERT_EQ(bubbles.size(), c.radii.size());
    for (std::size_t i = 0; i < bubbles.size(); ++i) {
      EXPECT_NEAR(bubbles[i]->r, c.radii[i], 1e-12) << "slider " << c.slider;
      EXPECT_FALSE(bubbles[i]->colormapped);
      EXPECT_EQ(bubbles[i]->Color, 0xFFFF0000u);
    }
    EXPECT_FALSE(g->colorscale);
    // Row labels exist hidden, in blue.
    const auto labels = ofkind(g.get(), otype::Txt);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_FALSE(labels[0]->visible);
    EXPECT_EQ(labels[0]->Color, 0xFF0000FFu);
    EXPECT_EQ(labels[0]->text, QStringLiteral("r1"));
  }
}

TEST(BubblePlot, ColourMapFlipAndOverlays)
{
  // Every y is ten times its x, so a coordinate of 10 or more can only be a y. The flip checks
  // below rest on this.
  auto arr = makearray({{1, 10, 3}, {2, 20, 1}, {3, 30, -2}, {4, M, 5}});
  Graph g = makegraph();
  BubblePlotOptions o;
  o.colormap = true;
  o.subtract = true; // no effect with the colour map
  // With the colour map on, this number is the radius of every bubble and no longer a factor on z.
  o.size = 7;
  o.flip = true;
  o.spantree = true;
  o.ellipses = true;
  o.labels = true;
  bubbleplot(g.get(), *arr, o);
  EXPECT_TRUE(g->colorscale);
  EXPECT_EQ(g->colorscalemin, -2);
  // The 5 belongs to the row without y: the colour range covers the z of all rows, although that
  // row draws no bubble.
  EXPECT_EQ(g->colorscalemax, 5);
  const auto bubbles = ofkind(g.get(), otype::Bubble);
  ASSERT_EQ(bubbles.size(), 3u);
  for (const grobject* b : bubbles) {
    EXPECT_EQ(b->r, 7);
    EXPECT_TRUE(b->colormapped);
  }
  EXPECT_EQ(bubbles[0]->x1, 10); // flipped: (y, x)
  EXPECT_EQ(bubbles[0]->y1, 1);
  EXPECT_EQ(bubbles[0]->z1, 3);
  EXPECT_EQ(bubbles[2]->z1, 0); // negative values are coloured as 0
  EXPECT_TRUE(ofkind(g.get(), otype::Txt)[0]->visible);
  EXPECT_EQ(countkind(g.get(), otype::Line), 2);    // the tree of three points
  EXPECT_EQ(countkind(g.get(), otype::Ellipse), 1);
  const grobject* edge = ofkind(g.get(), otype::Line)[0];
  EXPECT_GE(edge->x1, 10); // tree follows the flip
  // Off again: no colour scale.
  o.colormap = false;
  bubbleplot(g.get(), *arr, o);
  EXPECT_FALSE(g->colorscale);

  // No complete row: an empty graph, and no colour scale from 2147483647.
  auto none = makearray({{1, M, 3}, {M, 2, 1}, {1, 2, M}});
  // The colour map goes back on, and the tree, ellipse and label options are still set, so each of
  // them has to cope with no points at all.
  o.colormap = true;
  bubbleplot(g.get(), *none, o);
  EXPECT_FALSE(g->colorscale);
  EXPECT_TRUE(g->grobjects.empty());
}

TEST(PieChart, SectorsColoursAndExplosion)
{
  auto cols = makecolumns({{QStringLiteral("A"), {0, 1, 1, M, 3}}});
  Graph g = makegraph();
  PieChartOptions o;
  piechartplot(g.get(), *cols, o);
  // The viewport -180..180 both ways, widened the shorter way to the bitmap's proportions.
  EXPECT_EQ(g->scalex, g->scaley);
  EXPECT_DOUBLE_EQ(g->xscalestart + g->xscaleend, 0);
  EXPECT_DOUBLE_EQ(g->yscalestart + g->yscaleend, 0);
  // The shorter direction keeps the limit 180; only the longer one is widened.
  EXPECT_DOUBLE_EQ(std::min(g->xscaleend, g->yscaleend), 180);
  EXPECT_EQ(countkind(g.get(), otype::TxtCenter), 0); // one pie: no title
  // The missing third value draws no sector but keeps its legend entry and its colour, so the last
  // sector has colour 4 and not 3.
  EXPECT_EQ(g->legendstringlist.size(), 4);
  auto sectors = ofkind(g.get(), otype::Sector);
  ASSERT_EQ(sectors.size(), 3u);
  struct S { double a1, a2; TAlphaColor c; };
  // The values 1, 1 and 3 sum to 5, giving 72, 72 and 216 degrees. They run clockwise from 90:
  // down to 18, then -54, then -270.
  const S want[] = {{18, 90, piecolor(1)}, {-54, 18, piecolor(2)}, {-270, -54, piecolor(4)}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(sectors[i]->a1, want[i].a1);
    EXPECT_DOUBLE_EQ(sectors[i]->a2, want[i].a2);
    EXPECT_EQ(sectors[i]->Color, want[i].c);
    EXPECT_EQ(sectors[i]->r, 100);
    EXPECT_EQ(sectors[i]->x1r, 0);
  }
  EXPECT_EQ(piecolor(4), 0xFF90EE90u);
  // Explode the second position: 15 out along its mid angle, -18 degrees.
  o.explodeone = 2;
  o.rowlabels = true;
  o.doughnut = true;
  piechartplot(g.get(), *cols, o);
  sectors = ofkind(g.get(), otype::Sector);
  EXPECT_EQ(sectors[0]->x1r, 0);
  // The second sector spans -54 to 18 degrees, so its middle is -18 degrees, or -pi/10.
  EXPECT_NEAR(sectors[1]->x1r, 15 * std::cos(-M_PI / 10), 1e-12);
  EXPECT_NEAR(sectors[1]->y1r, 15 * std::sin(-M_PI / 10), 1e-12);
  // Labels the placer puts beside their anchors, on either side; one leader line each.
  EXPECT_EQ(countkind(g.get(), otype::Txt), 3);
  EXPECT_EQ(countkind(g.get(), otype::TxtRight), 0);
  EXPECT_EQ(ofkind(g.get(), otype::Txt)[0]->text, QStringLiteral(" r1"));
  EXPECT_EQ(countkind(g.get(), otype::Line), 3);
  const auto disc = ofkind(g.get(), otype::Bubble);
  ASSERT_EQ(disc.size(), 1u);
  // Half the pie's radius of 100; the opaque white fill makes the hole.
  EXPECT_EQ(disc[0]->r, 50);
  EXPECT_EQ(disc[0]->fillColor, 0xFFFFFFFFu);
  // explodeone is still 2, and that sector must move by 15 like the others, not by twice as much.
  o.explodeall = true;
  piechartplot(g.get(), *cols, o);
  for (const grobject* s : ofkind(g.get(), otype::Sector)) EXPECT_NEAR(std::hypot(s->x1r, s->y1r), 15, 1e-12);
}

TEST(PieChart, TenPositionsSumZeroAndSeveralPies)
{
  // Eleven elements make ten rows, since element 0 is not used; ten equal values give 36 degrees
  // each.
  TarrayD ten(11, 1.0);
  auto cols = makecolumns({{QStringLiteral("ten"), ten}, {QStringLiteral("zero"), {0, 2, -2}},
                           {QStringLiteral("none"), {0, M, M}}});
  EXPECT_EQ(piechartcheck(*cols), QString());
  Graph g = makegraph();
  PieChartOptions o;
  o.legend = false;
  piechartplot(g.get(), *cols, o);
  EXPECT_FALSE(g->legend);
  // Pies stand 400 apart, with centres at 0, 400 and 800, and the last needs 180 beyond its
  // centre.
  EXPECT_EQ(g->xscaleend, 2 * 400 + 180);
  const auto sectors = ofkind(g.get(), otype::Sector);
  ASSERT_EQ(sectors.size(), 10u); // the zero-sum and empty columns draw no sectors
  EXPECT_EQ(sectors[9]->Color, 0xFF808080u);
  for (const grobject* s : sectors) EXPECT_NEAR(s->a2 - s->a1, 36, 1e-9);
  EXPECT_EQ(countkind(g.get(), otype::TxtCenter), 3); // but each keeps its title
  EXPECT_EQ(ofkind(g.get(), otype::TxtCenter)[1]->x1, 400);

  std::vector<std::pair<QString, TarrayD>> six(6, {QStringLiteral("c"), {0, 1}});
  EXPECT_EQ(piechartcheck(*makecolumns(six)), QStringLiteral("Max 5 columns"));
}

TEST(StackedChart, BarsAndAreasWithPercentages)
{
  auto arr = makearray({{1, 3}, {M, 2}, {M, M}, {0, 0}});
  Graph g = makegraph();
  StackedChartOptions o;
  stackedchartplot(g.get(), *arr, o);
  EXPECT_TRUE(g->legend);
  EXPECT_TRUE(g->xlabels);
  EXPECT_EQ(g->xlabelstringlist.size(), 4);
  auto bars = ofkind(g.get(), otype::Rec);
  // Two bars for row 1, one for row 2, none for row 3 and two for row 4: a zero still gets a bar
  // of no height, a missing cell gets none.
  ASSERT_EQ(bars.size(), 5u); // the missing cells add nothing
  EXPECT_DOUBLE_EQ(bars[0]->x1, 0.7);
  EXPECT_EQ(bars[1]->y1, 1);
  EXPECT_EQ(bars[1]->y2, 4);
  EXPECT_EQ(bars[1]->Color, piecolor(2));
  EXPECT_EQ(bars[2]->y1, 0); // row 2's first value is missing: its base stays 0
  EXPECT_EQ(bars[2]->y2, 2);

  o.percentages = true;
  for (const bool flip : {false, true}) {
    o.flip = flip;
    stackedchartplot(g.get(), *arr, o);
    bars = ofkind(g.get(), otype::Rec);
    // Row 1 sums to 4, so its parts are 25 and 75 and the second bar ends at 100. In row 2 the
    // only value is the whole. Flipped, the same heights are read from x.
    EXPECT_DOUBLE_EQ(flip ? bars[1]->x2 : bars[1]->y2, 100);
    EXPECT_DOUBLE_EQ(flip ? bars[2]->x2 : bars[2]->y2, 100);
    EXPECT_EQ(flip ? bars[4]->x2 : bars[4]->y2, 0); // a row of zeros is divided by 1
    EXPECT_EQ(flip ? g->xscaleend : g->yscaleend, 100.01);
    EXPECT_EQ(g->flipaxes, flip);
  }

  o.area = true;
  o.flip = false;
  stackedchartplot(g.get(), *arr, o);
  const auto areas = ofkind(g.get(), otype::Polygon);
  ASSERT_EQ(areas.size(), 2u);
  const grobject& top = *areas[1];
  EXPECT_EQ(top.tag, 0);
  EXPECT_EQ(top.fillColor, piecolor(2));
  // The outline follows the lower edge through rows 1 to 4, returns along the upper edge from 4 to
  // 1, and closes on its first point. The lower edge is the first column's share, 25 and then
  // zeros. Unlike in the bars, a missing cell counts as 0 here, so every row has a point.
  const std::vector<double> rows = {1, 2, 3, 4, 4, 3, 2, 1, 1}, heights = {25, 0, 0, 0, 0, 0, 100, 100, 25};
  EXPECT_EQ(top.pointlistx, rows);
  EXPECT_EQ(top.pointlisty, heights);
  o.flip = true;
  stackedchartplot(g.get(), *arr, o);
  EXPECT_EQ(ofkind(g.get(), otype::Polygon)[1]->pointlisty, rows);
  EXPECT_EQ(ofkind(g.get(), otype::Polygon)[1]->pointlistx, heights);
  EXPECT_EQ(g->xscaleend, 100.01);

  // Ten columns: the tenth is grey again; one column: its name is the title, no legend.
  auto wide = makearray({std::vector<double>(10, 1.0)});
  // Clears the area and percentage options left from above, since the next check counts on bars.
  o = {};
  stackedchartplot(g.get(), *wide, o);
  EXPECT_EQ(ofkind(g.get(), otype::Rec)[9]->Color, 0xFF808080u);
  auto one = makearray({{1}, {2}});
  stackedchartplot(g.get(), *one, o);
  EXPECT_FALSE(g->legend);
  EXPECT_EQ(g->title, QStringLiteral("c1"));
}
