// Radar and polar plots read back as drawing objects: spokes, label anchors, polygons, grids and
// positions in both angle conventions.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <cmath>

#include "graphobjects.h"
#include "plotrecords.h"
#include "plots/polarplot.h"
#include "plots/radar.h"

namespace {

// Marks a cell without data. The radar tests put it into matrix rows, the polar tests into an
// angle or a radius.
const double M = MISSING_VALUE;
// Colours are 0xAARRGGBB. Red is also the colour that makearray and makecolumns give to every row,
// so a match with red usually means the colour was taken from the row.
const TAlphaColor black = 0xFF000000u, red = 0xFFFF0000u;

// Spokes are told from the lines of the web grid by tag 1, as the web's lines carry tag 0. The
// pointers refer to objects held by the graph, and plotting into the same graph again replaces
// those, so fetch the list anew after each plot.
std::vector<const grobject*> spokes(grcontextP g)
{
  std::vector<const grobject*> out;
  for (const grobject* o : ofkind(g, otype::Line))
    if (o->tag == 1) out.push_back(o);
  return out;
}

} // namespace

TEST(Radar, SpokesAndLabelAnchors)
{
  // Four spokes: right, up, left, down. The spoke at 90 degrees is left-anchored, at 180 right-anchored.
  auto a = makearray({{10, 5, 2, 8}});
  Graph g = makegraph();
  RadarOptions o;
  o.grid = RadarGrid::None;
  radarplot(g.get(), *a, o);
  const auto s = spokes(g.get());
  ASSERT_EQ(s.size(), 4u);
  // Spoke k ends at angle k * 360 / 4 degrees, counted anticlockwise from the right, at radius 12.
  // The tolerance below is needed because the zeros come from sines and cosines.
  const double ends[4][2] = {{12, 0}, {0, 12}, {-12, 0}, {0, -12}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(s[static_cast<std::size_t>(k)]->x1, 0);
    EXPECT_NEAR(s[static_cast<std::size_t>(k)]->x2, ends[k][0], 1e-9);
    EXPECT_NEAR(s[static_cast<std::size_t>(k)]->y2, ends[k][1], 1e-9);
    EXPECT_EQ(s[static_cast<std::size_t>(k)]->Color, black);
  }
  std::vector<std::pair<otype, QString>> labels;
  // The anchor shows in the kind of the text object, not in a field, so both kinds are collected
  // with their text, in drawing order.
  for (const auto& obj : g->grobjects)
    if (obj->otyp == otype::Txt || obj->otyp == otype::TxtRight) labels.push_back({obj->otyp, obj->text});
  const std::vector<std::pair<otype, QString>> expected = {{otype::Txt, QStringLiteral("c1")},
                                                           {otype::Txt, QStringLiteral("c2")},
                                                           {otype::TxtRight, QStringLiteral("c3")},
                                                           {otype::Txt, QStringLiteral("c4")}};
  EXPECT_EQ(labels, expected);
  // One row: one polygon in the row's colour, vertices at the values, no legend.
  const auto poly = ofkind(g.get(), otype::Polygon);
  ASSERT_EQ(poly.size(), 1u);
  EXPECT_EQ(poly[0]->tag, 0);
  EXPECT_EQ(poly[0]->Color, red);
  EXPECT_EQ(poly[0]->fillColor, 0u);
  ASSERT_EQ(poly[0]->pointlistx.size(), 4u);
  // Vertex k lies on spoke k at the value of column k + 1: c2 = 5 at 90 degrees gives y = 5, and
  // c3 = 2 at 180 degrees gives x = -2.
  EXPECT_NEAR(poly[0]->pointlisty[1], 5, 1e-12);
  EXPECT_NEAR(poly[0]->pointlistx[2], -2, 1e-12);
  EXPECT_FALSE(g->legend);
  EXPECT_NEAR(g->xscaleend, 14, 1e-12);
  EXPECT_NEAR(g->yscalestart, -13, 1e-12);
}

// With a single column the rows take the place of the columns: five rows give five spokes,
// labelled with the row names, and one polygon through all of them.
TEST(Radar, OneColumnIsOnePolygonOverTheRows)
{
  auto a = makearray({{1}, {2}, {M}, {4}, {-1}});
  // The two lists count differently: rowsymbols starts at 0, so this is row 1, while rowcolors
  // leaves index 0 unused, so the next line is row 2. The blue of row 2 must not reach the
  // polygon, which takes row 1's red.
  a->rowsymbols[0] = QStringLiteral("Square");
  a->rowcolors[2] = 0xFF0000FFu;
  Graph g = makegraph();
  RadarOptions o;
  o.points = true;
  radarplot(g.get(), *a, o);
  EXPECT_EQ(spokes(g.get()).size(), 5u);
  EXPECT_EQ(ofkind(g.get(), otype::Txt)[0]->text, QStringLiteral("r1"));
  const auto poly = ofkind(g.get(), otype::Polygon);
  ASSERT_EQ(poly.size(), 1u);
  EXPECT_EQ(poly[0]->Color, red);
  // A missing value lies on the centre; a negative one on the far side.
  EXPECT_NEAR(poly[0]->pointlistx[2], 0, 1e-12);
  EXPECT_NEAR(poly[0]->pointlisty[2], 0, 1e-12);
  // Vertex 4 is on the fifth spoke, at 4 * 72 = 288 degrees or 8 * pi / 5. Its value of -1 turns
  // the x of about 0.309 into -0.309.
  EXPECT_NEAR(poly[0]->pointlistx[4], -std::cos(8 * M_PI / 5), 1e-12);
  // Every vertex takes the first row's marker.
  EXPECT_EQ(countkind(g.get(), otype::Square), 5);
  // Markers come before their polygon.
  std::size_t lastmarker = 0, polygon = 0;
  // Both searches keep the last index found. If either kind were absent its index would stay 0,
  // and the check for direct succession below would fail.
  for (std::size_t k = 0; k < g->grobjects.size(); ++k) {
    if (g->grobjects[k]->otyp == otype::Square) lastmarker = k;
    if (g->grobjects[k]->otyp == otype::Polygon) polygon = k;
  }
  EXPECT_EQ(polygon, lastmarker + 1);
}

TEST(Radar, GridsAtNiceTicks)
{
  auto a = makearray({{10, 3, 4}, {2, 6, 1}});
  Graph g = makegraph();
  RadarOptions o;
  o.grid = RadarGrid::Polar;
  radarplot(g.get(), *a, o);
  EXPECT_TRUE(g->legend);
  EXPECT_EQ(g->legendstringlist, (QStringList{QStringLiteral("r1"), QStringLiteral("r2")}));
  const auto rings = ofkind(g.get(), otype::Ellipse);
  std::vector<double> radii;
  for (const grobject* r : rings) radii.push_back(r->x2);
  EXPECT_EQ(radii, (std::vector<double>{2.5, 5, 7.5, 10})); // the nice ticks below 11.5
  EXPECT_EQ(rings[0]->Color, 0xFF808080u);
  EXPECT_TRUE(rings[0]->force_nofill);
  const auto values = ofkind(g.get(), otype::TxtCenter);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0]->text, QStringLiteral("2.5"));
  EXPECT_EQ(values[3]->x1, 10);
  // The ring values stand along the spoke to the right, lowered a little to clear it: here by 10 /
  // 16 = 0.625.
  EXPECT_NEAR(values[3]->y1, -10.0 / 16, 1e-12);
  // The web: a line between each pair of neighbouring spokes per ring, under the spokes.
  o.grid = RadarGrid::Radar;
  radarplot(g.get(), *a, o);
  int web = 0;
  // Tag 0 leaves out the three spokes. Four rings with three sides each make the 12 lines
  // expected.
  for (const grobject* l : ofkind(g.get(), otype::Line))
    if (l->tag == 0) ++web;
  EXPECT_EQ(web, 12);
  o.fine = true;
  radarplot(g.get(), *a, o);
  EXPECT_GT(countkind(g.get(), otype::TxtCenter), 4);
}

// Many rows: the polygons keep their outlines but lose their fills, which would only pile up into
// one solid area at great cost.
TEST(Radar, ManyPolygonsAreDrawnAsOutlines)
{
  // Both sides of the limit are tried: exactly radarfilledmost rows still get fills, one more
  // loses them for all polygons. The first and the last polygon stand for the rest.
  for (const int rows : {radarfilledmost, radarfilledmost + 1}) {
    auto a = makearray(std::vector<std::vector<double>>(static_cast<std::size_t>(rows), {3, 1, 2}));
    Graph g = makegraph();
    radarplot(g.get(), *a, RadarOptions());
    const auto poly = ofkind(g.get(), otype::Polygon);
    ASSERT_EQ(poly.size(), static_cast<std::size_t>(rows));
    for (const grobject* p : {poly.front(), poly.back()}) {
      EXPECT_EQ(p->force_nofill, rows > radarfilledmost) << rows;
      EXPECT_FALSE(p->nostroke);
    }
  }
}

TEST(Radar, NoPositiveValueGivesAnEmptyUnitChart)
{
  // The first row has numbers but none above zero, the second has no numbers at all. Both must
  // fall back to a largest value of 1, which gives the limits 1.4 and -1.3 and keeps the scale
  // above zero.
  for (auto rows : {std::vector<std::vector<double>>{{0, -1, M}}, std::vector<std::vector<double>>{{M, M, M}}}) {
    auto a = makearray(rows);
    Graph g = makegraph();
    radarplot(g.get(), *a, RadarOptions());
    EXPECT_TRUE(g->grobjects.empty());
    EXPECT_NEAR(g->xscaleend, 1.4, 1e-12);
    EXPECT_NEAR(g->yscalestart, -1.3, 1e-12);
    EXPECT_GT(g->scalex, 0);
  }
}

TEST(Radar, ColumnCounts)
{
  // One column is drawn over the rows, and three or more span a polygon, whereas two would only
  // give a line. Only numcolumns is set, so the verdict rests on the count alone, and an empty
  // message means accepted.
  for (const auto& [cols, ok] : std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}, {3, true}, {7, true}}) {
    Tmyarray a;
    a.numcolumns = cols;
    EXPECT_EQ(radarcheck(a).isEmpty(), ok) << cols;
  }
  EXPECT_EQ(radarcheck(Tmyarray()), QStringLiteral("Either one, or at least three, columns must be given"));
}

TEST(Polar, PositionsInBothConventions)
{
  struct Case {
    double angle, radius;
    bool geo;
    double x, y;
  };
  // The plain convention counts anticlockwise from the right: x = r cos a, y = r sin a. The
  // geographical one counts clockwise from the top: x = r sin a, y = r cos a, so 270 degrees lies
  // at (-1, 0). A negative radius lands on the opposite side.
  const Case cases[] = {
      {90, 1, false, 0, 1}, {90, 1, true, 1, 0}, {0, 2, false, 2, 0},    {0, 2, true, 0, 2},
      {0, -1, false, -1, 0}, {180, 3, true, 0, -3}, {270, 1, true, -1, 0}, {45, std::sqrt(2.0), false, 1, 1},
  };
  for (const Case& c : cases) {
    double x, y;
    polarposition(c.angle, c.radius, c.geo, x, y);
    EXPECT_NEAR(x, c.x, 1e-12) << c.angle << " " << c.geo;
    EXPECT_NEAR(y, c.y, 1e-12) << c.angle << " " << c.geo;
  }
}

TEST(Polar, CoarseGridLabels)
{
  // The leading 0 of each vector is the unused index 0. The points are (0, 2), (90, -1) and one
  // without an angle, whose radius of 9 must not widen the plot.
  auto cols = makecolumns({{QStringLiteral("angle"), {0, 0, 90, M}}, {QStringLiteral("r"), {0, 2, -1, 9}}});
  Graph g = makegraph();
  PolarOptions o;
  o.grid = PolarGrid::Coarse;
  o.radiusvalues = true;
  polarplot(g.get(), *cols, o);
  // rmax 2 from the present points (the missing angle is left out): rings at 2 and 1.
  const auto rings = ofkind(g.get(), otype::Ellipse);
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0]->x2, 2);
  EXPECT_EQ(rings[1]->x2, 1);
  EXPECT_EQ(rings[0]->Color, 0xFFD3D3D3u);
  const auto angles = ofkind(g.get(), otype::TxtCenter);
  ASSERT_EQ(angles.size(), 4u);
  EXPECT_EQ(angles[0]->text, QStringLiteral("0"));
  // Angle labels stand at 1.1 times the largest radius, 2.2 here, and the viewport ends at 1.25
  // times it, 2.5.
  EXPECT_NEAR(angles[0]->x1, 2.2, 1e-12);
  EXPECT_EQ(g->xlabeltext, QStringLiteral("angle"));
  EXPECT_EQ(g->ylabeltext, QStringLiteral("r"));
  EXPECT_FALSE(g->legend);
  EXPECT_NEAR(g->xscaleend, 2.5, 1e-12);
  // Radius values, and the labels of the points hidden unless asked.
  QStringList radius;
  // Radius values and point labels are both plain Txt objects, so only the colour separates them:
  // black for the values, blue for the labels counted further down.
  for (const grobject* t : ofkind(g.get(), otype::Txt))
    if (t->Color == black) radius << t->text;
  EXPECT_EQ(radius, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
  int hidden = 0;
  for (const grobject* t : ofkind(g.get(), otype::Txt))
    if (t->Color == 0xFF0000FFu && !t->visible) ++hidden;
  EXPECT_EQ(hidden, 2);
  o.geographic = true;
  polarplot(g.get(), *cols, o);
  const auto geo = ofkind(g.get(), otype::TxtCenter);
  // In the coarse grid the label "0" moves from first to second place when the convention changes.
  // The fine grid instead keeps 90 at index 3 in both.
  EXPECT_EQ(geo[1]->text, QStringLiteral("0"));
  EXPECT_NEAR(geo[1]->y1, 2.2, 1e-12);
  // The point at 90 degrees with radius -1 lies at (-1, 0) in the geographical convention.
  const auto dots = ofkind(g.get(), otype::Dot);
  ASSERT_EQ(dots.size(), 2u);
  EXPECT_NEAR(dots[1]->x1, -1, 1e-12);
}

// The single point has radius 4, so labels stand at 4.4. Twelve spokes are 30 degrees apart, which
// puts 90 at index 3.
TEST(Polar, FineGridSpokesAndRings)
{
  auto cols = makecolumns({{QStringLiteral("a"), {0, 30}}, {QStringLiteral("r"), {0, 4}}});
  Graph g = makegraph();
  PolarOptions o;
  polarplot(g.get(), *cols, o);
  EXPECT_EQ(countkind(g.get(), otype::Ellipse), 4);
  EXPECT_EQ(countkind(g.get(), otype::Line), 12);
  const auto labels = ofkind(g.get(), otype::TxtCenter);
  ASSERT_EQ(labels.size(), 12u);
  EXPECT_EQ(labels[3]->text, QStringLiteral("90"));
  EXPECT_NEAR(labels[3]->y1, 4.4, 1e-12);
  o.geographic = true;
  polarplot(g.get(), *cols, o);
  // With the geographical convention 90 is written to the right.
  EXPECT_NEAR(ofkind(g.get(), otype::TxtCenter)[3]->x1, 4.4, 1e-12);
  o.grid = PolarGrid::None;
  // With the grid off, the one Line left is the spoke of the point itself, in its row's colour.
  // The line option adds a Polyline, even for a single point.
  o.spokes = o.line = true;
  polarplot(g.get(), *cols, o);
  EXPECT_EQ(countkind(g.get(), otype::Ellipse), 0);
  const auto lines = ofkind(g.get(), otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->width, 2);
  EXPECT_EQ(lines[0]->Color, red);
  EXPECT_EQ(countkind(g.get(), otype::Polyline), 1);
}

// Columns are read in pairs of angle and radius. Grouping by columns makes each pair a group with
// its own marker and colour, named in the legend after its angle column, and overrides the red
// dots that makecolumns sets.
TEST(Polar, GroupedByColumns)
{
  auto cols = makecolumns({{QStringLiteral("a1"), {0, 0, 90, 180}},
                           {QStringLiteral("r1"), {0, 1, 1, 1}},
                           {QStringLiteral("a2"), {0, 45, 135, 300}},
                           {QStringLiteral("r2"), {0, 2, 2, 2}}});
  Graph g = makegraph();
  PolarOptions o;
  o.bycolumns = true;
  o.hulls = true;
  polarplot(g.get(), *cols, o);
  EXPECT_TRUE(g->legend);
  EXPECT_EQ(g->legendstringlist, (QStringList{QStringLiteral("a1"), QStringLiteral("a2")}));
  ASSERT_EQ(countkind(g.get(), otype::Dot), 3);
  ASSERT_EQ(countkind(g.get(), otype::Cross), 3);
  EXPECT_EQ(ofkind(g.get(), otype::Dot)[0]->Color, black);
  EXPECT_EQ(ofkind(g.get(), otype::Cross)[0]->Color, red);
  // One hull per group, in the order of the groups, so the second has the red of the second pair.
  const auto hulls = ofkind(g.get(), otype::Polygon);
  ASSERT_EQ(hulls.size(), 2u);
  EXPECT_EQ(hulls[1]->Color, red);
  // Not grouped: each point keeps its row's marker and colour.
  o.bycolumns = false;
  polarplot(g.get(), *cols, o);
  EXPECT_EQ(countkind(g.get(), otype::Dot), 6);
  // Two pairs of three rows give six dots, and the last belongs to row 3 of the second pair.
  EXPECT_EQ(ofkind(g.get(), otype::Dot)[5]->Color, red);
  EXPECT_FALSE(g->legend);
  EXPECT_EQ(g->xlabeltext, QStringLiteral("a1"));
}

TEST(Polar, NoPresentPointGivesAnEmptyUnitPlot)
{
  // Each row lacks one half of its point, first the angle, then the radius, so neither counts as
  // present even though a radius of 1 and an angle of 10 are given.
  auto cols = makecolumns({{QStringLiteral("a"), {0, M, 10}}, {QStringLiteral("r"), {0, 1, M}}});
  Graph g = makegraph();
  polarplot(g.get(), *cols, PolarOptions());
  EXPECT_TRUE(g->grobjects.empty());
  EXPECT_NEAR(g->xscaleend, 1.25, 1e-12);
  EXPECT_NEAR(g->yscalestart, -1.25, 1e-12);
}

TEST(Polar, Refusals)
{
  const QString none = QStringLiteral("No data selected"), even = QStringLiteral("Even number of columns required"),
                unequal = QStringLiteral("Columns of different lengths");
  EXPECT_EQ(polarcheck(*makecolumns({})), none);
  EXPECT_EQ(polarcheck(*makecolumns({{QStringLiteral("a"), {0, 1}}})), even);
  // The pair holds one value against two. This message is compared through messagerule, the others
  // as a whole.
  EXPECT_EQ(messagerule(polarcheck(*makecolumns({{QStringLiteral("a"), {0, 1}}, {QStringLiteral("b"), {0, 1, 2}}}))), unequal);
  EXPECT_EQ(polarcheck(*makecolumns({{QStringLiteral("a"), {0, 1}}, {QStringLiteral("b"), {0, 2}}})), QString());
}
