// Grid, legend, arcs, sectors, ellipses and colour circles: their marks on the bitmap and in
// SVG and PDF, a golden SVG of every kind, and the documents accepted by xmllint and qpdf.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <cmath>

#include "grtesthelp.h"
#include "numerics/numbers.h"

namespace {

// Checks what grid, legend and shape objects leave in three outputs: the SVG and PDF exports, read
// as text, and the bitmap, read as pixels. Each test builds its own graph through makegraph, adds
// objects or sets fields, then exports; changing a field and exporting again shows its effect.
// Several pixel checks follow svgof with no grdraw between, so they rely on the export having
// drawn the bitmap too. On a 520 x 340 bitmap the plot area spans x 60..460 and y 70..270, from
// which the expected coordinates follow; PDF heights count upward, as 340 - y. The golden tests
// share the graph of everyshape.
const TAlphaColor red = 0xFFFF0000u, blue = 0xFF0000FFu, black = 0xFF000000u;

// The x1 (vertical lines) or y1 (horizontal lines) values of the grid lines of an SVG export.
QStringList gridvalues(const QString& svg, bool vertical)
{
  QStringList out;
  for (const QString& l : svg.split(QStringLiteral("\r\n"))) {
    // The 5,5 dash pattern is what tells a grid line from the other lines of the export, so a new
    // pattern in the engine must be repeated here.
    if (!l.contains(QStringLiteral("stroke-dasharray=\"5,5\""))) continue;
    const QRegularExpression re(QStringLiteral("x1=\"([^\"]*)\" y1=\"([^\"]*)\" x2=\"([^\"]*)\" y2=\"([^\"]*)\""));
    const auto m = re.match(l);
    if (!m.hasMatch()) continue;
    // The ends are compared as written text: a line is vertical when x1 and x2 are the same
    // string.
    const bool isvertical = m.captured(1) == m.captured(3);
    if (isvertical == vertical) out << (vertical ? m.captured(1) : m.captured(2));
  }
  return out;
}

// The world value of a pixel column or row on a 520 x 340 bitmap with a viewport of width span.
QStringList worldvalues(const QStringList& pixels, double start, double span, double extent, bool vertical)
{
  QStringList out;
  for (const QString& p : pixels) {
    // Undoes the scaling to pixels: 60 is the left margin, 340 - 70 = 270 the bottom of the plot
    // area. Column 100 with start 0, span 1 and extent 400 gives 40 / 400 = 0.1; row 70 with
    // extent 200 gives 200 / 200 = 1.
    const double v = vertical ? (p.toDouble() - 60) / extent * span + start : (340 - 70 - p.toDouble()) / extent * span + start;
    // Six significant digits hide the rounding left by the pixel coordinates, so the values can be
    // compared as text.
    out << QString::number(v, 'g', 6);
  }
  return out;
}

int count(const QString& s, const QString& what) { return static_cast<int>(s.count(what)); }

} // namespace

TEST(GrGrid, LinesAtRoundValues)
{
  struct Case { double xs, xe, ys, ye; const char* xv; const char* yv; };
  // The step is a power of ten below the span: 1 for spans 10 and 5, 0.1 for spans 1 and 1.5. The
  // lists also fix what happens at the edges: 0..10 has a line at 10 across x but none across y,
  // while 0..1 has one at 1 on both axes.
  const Case cases[] = {
      {0, 10, 0, 10, "1 2 3 4 5 6 7 8 9 10", "1 2 3 4 5 6 7 8 9"},
      {0, 1, 0, 1, "0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1", "0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1"},
      {-2.5, 2.5, 0, 5, "-2 -1 0 1 2", "1 2 3 4"},
      {0, 1.5, 0, 10, "0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1 1.1 1.2 1.3 1.4 1.5", "1 2 3 4 5 6 7 8 9"},
  };
  for (const Case& c : cases) {
    Graph g = makegraph(520, 340, c.xs, c.xe, c.ys, c.ye);
    g->axes = false;
    g->grid = true;
    const QString svg = svgof(g.get());
    SCOPED_TRACE(c.xv);
    // Comparing the joined list checks the values, their number and their order in the export at
    // once.
    EXPECT_EQ(worldvalues(gridvalues(svg, true), c.xs, c.xe - c.xs, 400, true).join(' '), QLatin1String(c.xv));
    EXPECT_EQ(worldvalues(gridvalues(svg, false), c.ys, c.ye - c.ys, 200, false).join(' '), QLatin1String(c.yv));
  }
  // The unit is a power of ten in double precision (in single precision 0.1 put the lines off
  // their values, and at 1e-300 and 1e300 off the picture); the lines are the documented elements.
  Graph g = makegraph(520, 340, 0, 1, 0, 1);
  g->axes = false;
  g->grid = true;
  const QString svg = svgof(g.get());
  EXPECT_TRUE(svg.contains(QStringLiteral("<line x1=\"100\" y1=\"70\" x2=\"100\" y2=\"270\" "
                                          "stroke-width=\"0.75\" stroke=\"gray\" stroke-dasharray=\"5,5\" />")));
  // The first grid line stands directly after the opening q and the last directly before the Q, so
  // these two checks also fix the order: vertical lines first, horizontal ones last. The heights
  // are turned over: SVG y 70 is PDF y 270.
  const QByteArray pdf = pdfof(g.get());
  EXPECT_TRUE(pdf.contains("q \r\n[5] 0 d 0.75 w 0.5 0.5 0.5 RG 100 270 m 100 70 l S \r\n"));
  EXPECT_TRUE(pdf.contains("[5] 0 d 0.75 w 0.5 0.5 0.5 RG 60 270 m 460 270 l S \r\nQ \r\n"));
  for (const double scale : {1e-300, 1e300}) {
    Graph tiny = makegraph(520, 340, 0, scale, 0, 1);
    tiny->axes = false;
    tiny->grid = true;
    // In tenths of the axis, where the lines of 0..1 stand.
    EXPECT_EQ(worldvalues(gridvalues(svgof(tiny.get()), true), 0, 1, 400, true).join(' '),
              QLatin1String("0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1")) << scale;
  }
  // The grid lies over layer 0 and under layer 1.
  gradddot(g.get(), 0.5, 0.5, 0, red);
  gradddot(g.get(), 0.5, 0.6, 1, red);
  const QStringList layers = svglayerlines(svgof(g.get()));
  EXPECT_TRUE(layers.first().startsWith(QStringLiteral("<circle")));
  EXPECT_TRUE(layers.last().startsWith(QStringLiteral("<circle")));
  // Two dots and 20 grid lines, ten in each direction, each on one line of the export.
  EXPECT_EQ(layers.size(), 2 + 20);
  // A polar graph draws its own grid.
  g->polargrid = true;
  EXPECT_FALSE(svgof(g.get()).contains(QStringLiteral("stroke-dasharray=\"5,5\"")));
  EXPECT_FALSE(pdfof(g.get()).contains("[5] 0 d 0.75 w"));
}

TEST(GrLegend, ColumnsOfFourEntries)
{
  Graph g = makegraph(520, 340, 0, 1, 0, 1);
  g->axes = false;
  g->legend = true;
  g->legendstringlist = {QStringLiteral("a"), QStringLiteral("b & c"), QStringLiteral("d")};
  // Colours count from 1: slot 0 is a filler, and legend text i takes colour i + 1. The bars below
  // show it, red for the first entry and blue for the second.
  g->legendcolors = {0, red, blue, black};
  QString svg = svgof(g.get());
  EXPECT_TRUE(svg.contains(QStringLiteral("<line x1=\"60\" y1=\"16\" x2=\"70\" y2=\"16\" stroke-width=\"5\" stroke=\"rgb(255,0,0)\"/>")));
  EXPECT_TRUE(svg.contains(QStringLiteral("<line x1=\"60\" y1=\"28\" x2=\"70\" y2=\"28\" stroke-width=\"5\" stroke=\"rgb(0,0,255)\"/>")));
  // Rows are 12 pixels apart, so the third bar is at y = 40 and its text has its baseline 4 lower,
  // at 44.
  EXPECT_TRUE(svg.contains(QStringLiteral("<text x=\"75\" y=\"44\" font-size=\"11\" text-anchor=\"start\" fill=\"black\" "
                                          "font-family=\"'DejaVu Sans', sans-serif\">d</text>")));
  // The ampersand must be escaped, or the SVG would not be well-formed XML.
  EXPECT_TRUE(svg.contains(QStringLiteral(">b &#38; c</text>")));
  EXPECT_EQ(g->bitmap.pixelColor(65, 16), QColor(Qt::red));
  EXPECT_TRUE(pdfof(g.get()).contains("1 0 0 RG 5 w 60 324 m 70 324 l S \r\n"));
  // A sixth entry starts the second column at W - 120.
  g->legendstringlist << QStringLiteral("e") << QStringLiteral("f") << QStringLiteral("g");
  // The colours grow with the texts, to six entries plus the filler in slot 0.
  g->legendcolors = {0, red, blue, black, red, blue, black};
  svg = svgof(g.get());
  // The fifth and sixth entries stand at x = 520 - 120 = 400, in the same rows as the first two.
  EXPECT_TRUE(svg.contains(QStringLiteral("<line x1=\"400\" y1=\"16\" x2=\"410\" y2=\"16\"")));
  EXPECT_TRUE(svg.contains(QStringLiteral("<line x1=\"400\" y1=\"28\" x2=\"410\" y2=\"28\"")));
}

TEST(GrLegend, StaysOnTheBitmapForAnyNumberOfEntries)
{
  for (int n : {5, 9, 40}) {
    // At width 130 a column at W - 120 would begin at x = 10, left of the first one at 60, so the
    // fixed column places cannot serve here.
    for (int w : {130, 300}) {
      Graph g = makegraph(w, 200, 0, 1, 0, 1);
      g->axes = false;
      g->legend = true;
      g->legendcolors.assign(static_cast<std::size_t>(n) + 1, red);
      for (int i = 0; i < n; ++i) g->legendstringlist << QStringLiteral("a rather long legend entry %1").arg(i);
      const QString svg = svgof(g.get());
      SCOPED_TRACE(QStringLiteral("%1 entries, width %2").arg(n).arg(w).toStdString());
      const QRegularExpression re(QStringLiteral("<line x1=\"([^\"]*)\" y1=\"([^\"]*)\" x2=\"([^\"]*)\""));
      int bars = 0;
      for (auto it = re.globalMatch(svg); it.hasNext();) {
        const auto m = it.next();
        // Only legend bars are 5 wide. The match ends behind x2, and the next 40 characters hold
        // y2 and the stroke width.
        if (!svg.mid(m.capturedEnd(), 40).contains(QStringLiteral("stroke-width=\"5\""))) continue;
        ++bars;
        EXPECT_GE(m.captured(1).toDouble(), 0);
        EXPECT_LE(m.captured(3).toDouble(), w);
      }
      EXPECT_EQ(bars, n);
      // Right of the last column's bars, the texts end before the edge, whole.
      for (int i = 0; i < n; ++i) EXPECT_TRUE(svg.contains(QStringLiteral(">a rather long legend entry %1</text>").arg(i))) << i;
      // Looks at the last pixel column in the 70 rows above the plot area: a text running off the
      // bitmap would leave ink there.
      int inked = 0;
      for (int y = 0; y < 70; ++y)
        if (g->bitmap.pixelColor(w - 1, y) != QColor(Qt::white)) ++inked;
      EXPECT_EQ(inked, 0);
    }
  }
}

TEST(GrSector, AdderRadiusAndLabel)
{
  Graph g = makegraph();
  // The size is given as a value and the radius is its square root, so 4 gives radius 2 and a box
  // from -2 to 2 around the centre. The last argument asks for the label, which is an object of
  // its own after the sector.
  graddsector(g.get(), 0, 90, 4, 0, 0, 1, red, TStrokeDash::Solid, true, true);
  ASSERT_EQ(g->grobjects.size(), 2u);
  const grobject& s = *g->grobjects[0];
  EXPECT_EQ(s.otyp, otype::Sector);
  EXPECT_EQ(s.r, 2);
  EXPECT_EQ(s.x1, -2);
  EXPECT_EQ(s.y2, 2);
  const grobject& t = *g->grobjects[1];
  EXPECT_EQ(t.otyp, otype::TxtCenter);
  EXPECT_EQ(t.text, QStringLiteral("4"));
  // The label sits at 0.8 of the radius on the middle angle: 0.8 * 2 * cos 45 = 1.131.
  EXPECT_NEAR(t.x1, 1.131, 5e-4);
  EXPECT_NEAR(t.y1, 1.131, 5e-4);
  EXPECT_EQ(t.tag, 2);
  // A value of 0 still adds its sector but no label, so the count rises by one, to 3.
  graddsector(g.get(), 0, 90, 0, 0, 0, 1, red, TStrokeDash::Solid, false, true);
  EXPECT_EQ(g->grobjects.size(), 3u);
  // The label shows the whole part, not the rounded value: 2.9 becomes 2. This sector is object 3
  // and its label object 4.
  graddsector(g.get(), 0, 90, 2.9, 1, 1, 1, red, TStrokeDash::Solid, false, true);
  EXPECT_EQ(g->grobjects.back()->text, QStringLiteral("2"));
  EXPECT_EQ(g->grobjects[3]->x1r, 1);
}

TEST(GrSector, DrawnOnBitmapSvgAndPdf)
{
  // One unit is 400 / 4 = 100 pixels across and 200 / 4 = 50 pixels up, with the origin at (260,
  // 170). A sector of radius 1 is therefore an ellipse of 100 by 50 pixels.
  Graph g = makegraph(520, 340, -2, 2, -2, 2);
  g->axes = false;
  graddsector(g.get(), 0, 200, 1, 0, 0, 1, blue, TStrokeDash::Solid, false, false);
  QString svg = svgof(g.get());
  QStringList l = svglayerlines(svg);
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0], QStringLiteral("<path d=\"M 260 170 L 360 170 A 100 50 0 "));
  // The large-arc flag of the SVG path stands on a line of its own. It must be 1 for sweeps above
  // 180 degrees, or a viewer would draw the shorter way round; 200 gives 1, and 179.9 further down
  // gives 0.
  EXPECT_EQ(l[1], QStringLiteral("1"));
  // The end of the arc at 200 degrees: 260 + 100 cos 200 = 166.03 and 170 - 50 sin 200 = 187.10.
  EXPECT_TRUE(l[2].startsWith(QStringLiteral(" 0 166.030737921409 187.101007166283 z\"")));
  EXPECT_TRUE(l[2].endsWith(QStringLiteral(" z\" fill=\"rgb(0,0,255)\" stroke=\"black\" stroke-width=\"1\"/>")));
  EXPECT_EQ(g->bitmap.pixelColor(300, 150), QColor(Qt::blue));
  EXPECT_EQ(g->bitmap.pixelColor(300, 190), QColor(Qt::white));  // beyond 200 degrees
  QStringList p = pdflayerlines(pdfof(g.get()));
  ASSERT_EQ(p.size(), 1);
  EXPECT_TRUE(p[0].startsWith(QStringLiteral("1 w 0 0 1 rg 0 0 0 RG 260 170 m ")));
  EXPECT_EQ(count(p[0], QStringLiteral(" c ")), 25);
  // The PDF operator b closes the path back to the centre, fills it and strokes it.
  EXPECT_TRUE(p[0].endsWith(QStringLiteral("c b ")));
  g->grobjects.back()->a2 = 179.9;
  EXPECT_EQ(svglayerlines(svgof(g.get()))[1], QStringLiteral("0"));
  // Without colours the slice is light grey.
  g->colors = false;
  grdraw(g.get());
  EXPECT_EQ(g->bitmap.pixelColor(300, 150), QColor(0xD3, 0xD3, 0xD3));
  // Bezier segments: at least one, at most 8 degrees each.
  for (auto [sweep, segments] : {std::pair{5.0, 1}, {20.0, 2}, {360.0, 45}}) {
    g->grobjects.back()->a2 = sweep;
    EXPECT_EQ(count(pdflayerlines(pdfof(g.get()))[0], QStringLiteral(" c ")), segments) << sweep;
  }
  // Wholly beyond one edge: nothing.
  Graph off = makegraph(520, 340, 5, 6, 5, 6);
  graddsector(off.get(), 0, 90, 1, 0, 0, 1, blue, TStrokeDash::Solid, false, false);
  EXPECT_TRUE(svglayerlines(svgof(off.get())).isEmpty());
}

TEST(GrSector, SliversNarrowerThanAQuarterPixelDrawAsOneWedge)
{
  // A pie of 4,000 slivers (each well under a quarter pixel at the rim) between two wide sectors:
  // the bitmap shows the slivers as the black wedge their outlines make, the exports keep them all.
  auto pie = [](int slivers) {
    Graph g = makegraph(520, 340, -2, 2, -2, 2);
    g->axes = false;
    double b = 90;
    // Adds a sector that ends where the last one began and moves b down, so the pie is laid
    // clockwise from 90 degrees without gaps.
    auto add = [&](double degrees, TAlphaColor c) {
      graddsector(g.get(), b - degrees, b, 1, 0, 0, 1, c, TStrokeDash::Solid, false, false);
      b -= degrees;
    };
    add(90, blue);                                          // 0 .. 90: top right
    for (int i = 0; i < slivers; ++i) add(90.0 / slivers, i % 2 ? red : blue); // -90 .. 0
    add(180, 0xFF00FF00u);                                  // left half
    return g;
  };
  Graph g = pie(4000);
  ASSERT_TRUE(grdraw(g.get()));
  EXPECT_EQ(g->bitmap.pixelColor(300, 150), QColor(Qt::blue));
  // This pixel is at -45 degrees and the next at about -16, both among the slivers, which
  // alternate blue and red; neither colour may show.
  EXPECT_EQ(g->bitmap.pixelColor(300, 190), QColor(Qt::black));
  EXPECT_EQ(g->bitmap.pixelColor(330, 180), QColor(Qt::black));
  EXPECT_EQ(g->bitmap.pixelColor(220, 170), QColor(Qt::green));
  // An SVG sector takes three lines and a PDF sector one; the total is 4000 slivers and the two
  // wide sectors.
  EXPECT_EQ(svglayerlines(svgof(g.get())).size(), 3 * 4002);
  EXPECT_EQ(pdflayerlines(pdfof(g.get())).size(), 4002);
  // Every sliver moved out along its middle (exploded): a black ring around an empty centre.
  Graph exploded = makegraph(520, 340, -2, 2, -2, 2);
  exploded->axes = false;
  for (int i = 0; i < 4000; ++i) {
    const double a = 360.0 * i / 4000, m = (a + 0.045) * M_PI / 180;
    graddsector(exploded.get(), a, a + 0.09, 1, 0.2 * std::cos(m), 0.2 * std::sin(m), 1, blue, TStrokeDash::Solid, false, false);
  }
  ASSERT_TRUE(grdraw(exploded.get()));
  // Each tip lies 0.2 units out, 20 pixels across or 10 up, so the middle stays bare. The next two
  // pixels lie about 0.73 and 0.6 units from the centre, inside the ring that runs from 0.2 to
  // 1.2.
  EXPECT_EQ(exploded->bitmap.pixelColor(260, 170), QColor(Qt::white));
  EXPECT_EQ(exploded->bitmap.pixelColor(330, 160), QColor(Qt::black));
  EXPECT_EQ(exploded->bitmap.pixelColor(260, 200), QColor(Qt::black));
  EXPECT_EQ(svglayerlines(svgof(exploded.get())).size(), 3 * 4000);
  // Ten slices of 9 degrees are each drawn in their colour.
  Graph few = pie(10);
  ASSERT_TRUE(grdraw(few.get()));
  // About -5 degrees, in the first slice (-9 to 0), which is blue.
  EXPECT_EQ(few->bitmap.pixelColor(330, 173), QColor(Qt::blue));
}

TEST(GrArc, SvgPathAndPdfSegments)
{
  Graph g = makegraph(520, 340, -2, 2, -2, 2);
  g->axes = false;
  g->colors = false;
  // Arc angles are in radians, unlike those of sectors. The radius is measured on the x axis in
  // both directions: 1 unit is 100 pixels, so the arc is round on the bitmap although a y unit is
  // only 50 pixels. Its start is 260 + 70.71 and 170 - 70.71.
  graddarc(g.get(), M_PI / 4, 3 * M_PI / 4, 1, 1, red, TStrokeDash::Solid);
  const QStringList l = svglayerlines(svgof(g.get()));
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0], QStringLiteral("<path d=\"M 330.710678118655 99.2893218813453 A 100 100 0 0 0 189.289321881345 99.2893218813452\" "
                                 "fill=\"none\" stroke=\"rgb(255,0,0)\" stroke-width=\"1\"/>"));
  // The arc keeps its colour with colours off; the top of the circle is inked.
  bool inked = false;
  // The top of the arc is at y = 170 - 100 = 70, on the edge of the plot area. A few rows are
  // searched and a reddish pixel is enough, so clipping and smoothing do not matter.
  for (int y = 66; y <= 74; ++y)
    if (g->bitmap.pixelColor(260, y).red() > g->bitmap.pixelColor(260, y).green() + 80) inked = true;
  EXPECT_TRUE(inked);
  const QStringList p = pdflayerlines(pdfof(g.get()));
  ASSERT_EQ(p.size(), 1);
  // The PDF path runs the other way, from the end angle to the start angle. Its 90 degrees take 11
  // segments, as 90 / 8 = 11.25.
  EXPECT_TRUE(p[0].startsWith(QStringLiteral("1 w 1 0 0 RG 189.289321881345 240.710678118655 m ")));
  EXPECT_EQ(count(p[0], QStringLiteral(" c ")), 11);
  EXPECT_TRUE(p[0].endsWith(QStringLiteral("330.710678118655 240.710678118655 c S ")));
  // Both ends beyond the same edge: skipped.
  graddarc(g.get(), 0, M_PI, 1, 1, red, TStrokeDash::Solid);
  // With y from 1.5 to 2 the ends of both arcs fall below the lower edge, so the first arc
  // disappears as well. grsetscale is called after the change, as makegraph does after setting the
  // bounds.
  g->yscalestart = 1.5;
  grsetscale(g.get());
  EXPECT_EQ(svglayerlines(svgof(g.get())).size(), 0);
}

TEST(GrEllipse, AxesTiltAndConfidenceFactor)
{
  Graph g = makegraph(520, 340, -3, 3, -3, 3);
  g->axes = false;
  graddellipse(g.get(), 0, 0, 2, 1, M_PI / 2, 0, red, TStrokeDash::Solid, 0, false, false);
  QStringList l = svglayerlines(svgof(g.get()));
  ASSERT_EQ(l.size(), 3);
  // The ellipse is written in graph units and placed by the transform, so the stroke is scaled
  // with it: 1 pixel / 66.67 pixels per unit = 0.015.
  EXPECT_EQ(l[0], QStringLiteral("<ellipse cx=\"0\" cy=\"0\" rx=\"2\" ry=\"1\" transform=\"translate(60,270),scale(66.6666666666667,"
                                 "-33.3333333333333),translate(3,3),rotate(90,0,0)\" stroke-width=\"0.015\" stroke=\"rgb(255,0,0)\" "));
  EXPECT_EQ(l[1], QStringLiteral("fill=\"none\""));
  EXPECT_EQ(l[2], QStringLiteral("/>"));
  // Long axis upright: inked 2 units above the centre, not 2 units to the side.
  auto inked = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (g->bitmap.pixelColor(x + dx, y + dy) != QColor(Qt::white)) return true;
    return false;
  };
  // Turned by 90 degrees, the long half-axis of 2 units goes up 2 * 33.3 = 67 pixels and the short
  // one of 1 unit goes 67 pixels to the side. Unturned, the long one would reach 133 to the side.
  EXPECT_TRUE(inked(260, 170 - 67));
  EXPECT_TRUE(inked(260 + 67, 170));
  EXPECT_FALSE(inked(260 + 133, 170));
  // The angle is held in radians and written in degrees brought within -180..180: -3.5 is
  // -200.5353, which becomes 159.4647.
  for (auto [angle, rotate] : {std::pair{-3.5, "159.4647"}, {3.5, "-159.4647"}}) {
    g->grobjects.back()->r = angle;
    EXPECT_TRUE(svglayerlines(svgof(g.get()))[0].contains(QStringLiteral("rotate(") + QLatin1String(rotate))) << angle;
  }
  // Confidence ellipses: c = 2 (n - 1)/(n - 2) F(2, n - 2).
  double a, b;
  grobject e;
  e.otyp = otype::Ellipse;
  e.x1r = 1;
  e.y1r = 0.25;
  // With a group size in a1, x1r and y1r are variances and the squared half-axes are c times them;
  // with 0, as above, they are the half-axes themselves. For n = 3, c = 2 * 2 / 1 * 199.5 = 798.
  e.a1 = 3;
  ASSERT_TRUE(grellipseaxes(g.get(), e, a, b));
  EXPECT_NEAR(a * a, 798, 1e-6);
  EXPECT_NEAR(b * b, 798 * 0.25, 1e-6);
  e.a1 = 20;
  grellipseaxes(g.get(), e, a, b);
  // For n = 20, c = 2 * 19 / 18 * 3.55 = 7.50.
  EXPECT_NEAR(a * a, 7.50, 0.01);
  // Groups too small for an ellipse have none (no division by zero).
  e.a1 = 2;
  EXPECT_FALSE(grellipseaxes(g.get(), e, a, b));
  EXPECT_EQ(a, 0);
  graddellipse(g.get(), 0, 0, 1, 1, 0, 0, red, TStrokeDash::Solid, 2, false, false);
  const int before = static_cast<int>(svglayerlines(svgof(g.get())).size());
  // The three lines are those of the first ellipse; the one with group size 2 adds none.
  EXPECT_EQ(before, 3);
  // Nor does it stretch the automatic viewport to infinity.
  Graph s = makegraph();
  gradddot(s.get(), 1, 1, 2, red);
  gradddot(s.get(), 2, 3, 2, red);
  graddellipse(s.get(), 0, 0, 1, 1, 0, 0, red, TStrokeDash::Solid, 2, false, false);
  grautoscale(s.get(), false, false);
  // The viewport fits the two dots alone: x starts at 1 and y ends at 3.
  EXPECT_EQ(s->xscalestart, 1);
  EXPECT_EQ(s->yscaleend, 3);
}

TEST(GrEllipse, FillTransparencyAndDash)
{
  Graph g = makegraph(520, 340, -3, 3, -3, 3);
  g->axes = false;
  g->filledpoly = true;
  graddellipse(g.get(), 0, 0, 2, 2, 0, 0, red, TStrokeDash::Dash, 0, true, false);
  QStringList l = svglayerlines(svgof(g.get()));
  ASSERT_EQ(l.size(), 5);
  EXPECT_EQ(l[1], QStringLiteral("fill-opacity=\"0.25\" "));
  EXPECT_EQ(l[2], QStringLiteral("fill=\"rgb(255,0,0)\""));
  // Dashes are scaled like the stroke: 5 pixels / 66.67 = 0.075.
  EXPECT_EQ(l[3], QStringLiteral(" stroke-dasharray=\"0.075,0.075\""));
  EXPECT_EQ(g->bitmap.pixelColor(260, 170).alpha(), 255);
  EXPECT_EQ(g->bitmap.pixelColor(260, 170), QColor(255, 191, 191));  // red at alpha 64 over white
  const QStringList p = pdflayerlines(pdfof(g.get()));
  ASSERT_EQ(p.size(), 1);
  // The opacity state GS1 is set between q and Q, so it ends with this ellipse and does not reach
  // later objects.
  EXPECT_TRUE(p[0].startsWith(QStringLiteral("q 1 0 0 RG 1 0 0 rg /GS1 gs ")));
  EXPECT_TRUE(p[0].endsWith(QStringLiteral(" c B Q ")));
  g->filledpoly = false;
  l = svglayerlines(svgof(g.get()));
  // The opacity is still written when filling is off; fill="none" is what leaves the centre white.
  EXPECT_EQ(l[1], QStringLiteral("fill-opacity=\"0.25\" "));
  EXPECT_EQ(l[2], QStringLiteral("fill=\"none\""));
  EXPECT_EQ(g->bitmap.pixelColor(260, 170), QColor(Qt::white));
}

TEST(GrColcircle, ColourOfItsValue)
{
  Graph g = makegraph(520, 340, 0, 4, 0, 4);
  g->axes = false;
  g->filledpoly = true;
  g->colorscalemin = 0;
  g->colorscalemax = 1;
  graddcolcircle(g.get(), 2, 2, 1, 1, 0, false);
  const QStringList l = svglayerlines(svgof(g.get()));
  ASSERT_EQ(l.size(), 3);
  // The expected colour comes from grcolormap itself, so the test ties the circle to the map at
  // the top of its scale without fixing the palette.
  const TAlphaColor hot = grcolormap(g.get(), 1);
  EXPECT_TRUE(l[0].endsWith(QStringLiteral("rotate(0,0,0)\" stroke-width=\"0.01\" stroke=\"") + grsvgcolor(hot) + QStringLiteral("\" ")));
  EXPECT_EQ(l[1], QStringLiteral("fill=\"") + grsvgcolor(hot) + QLatin1Char('"'));
  EXPECT_EQ(g->bitmap.pixelColor(260, 170), QColor::fromRgba(hot));
  const QStringList p = pdflayerlines(pdfof(g.get()));
  EXPECT_TRUE(p[0].startsWith(QStringLiteral("q 1 0 0 1 260 170 cm ")));
  g->colors = false;
  grdraw(g.get());
  EXPECT_EQ(g->bitmap.pixelColor(260, 170), QColor(Qt::black));
  // Centre outside, box reaching in: drawn and clipped.
  Graph h = makegraph(520, 340, 0, 4, 0, 4);
  // The circle spans x -1.5 to 0.5 and crosses the left edge at 0. The next one ends at -1, so the
  // number of lines stays 4.
  graddcolcircle(h.get(), -0.5, 2, 1, 1, 0, true);
  EXPECT_EQ(svglayerlines(svgof(h.get())).size(), 4);
  graddcolcircle(h.get(), -2, 2, 1, 1, 0, true);
  EXPECT_EQ(svglayerlines(svgof(h.get())).size(), 4);
}

// A graph holding every object kind of the legend, grid, shapes, series and overlays.
Graph everyshape()
{
  Graph g = makegraph(600, 440, 0, 10, 0, 10);
  g->grid = true;
  g->legend = true;
  g->filledpoly = true;
  g->legendstringlist = {QStringLiteral("first"), QStringLiteral("second & third")};
  g->legendcolors = {0, red, blue};
  graddarc(g.get(), 0.2, 1.2, 4, 1, blue, TStrokeDash::Dash);
  graddsector(g.get(), 10, 80, 3, 5, 5, 1, 0xFF00C000u, TStrokeDash::Solid, false, true);
  graddellipse(g.get(), 3, 7, 1.5, 0.7, 0.4, 0, red, TStrokeDash::Solid, 0, true, false);
  graddellipse(g.get(), 7, 2, 0.3, 0.1, -0.3, 0, blue, TStrokeDash::Dot, 12, false, true);
  graddcolcircle(g.get(), 8, 8, 0.8, 0.3, 1, true);
  // Slot 0 of the data arrays is a filler, as in the legend colours; the name lists below have
  // none, five names for arrays of six. The missing value puts a gap inside the series.
  const TarrayD v = {0, 1, 2, MISSING_VALUE, 3};
  grlineseries(g.get(), v, 1, red, TStrokeDash::Solid, false);
  grbarseries(g.get(), v, 5, 1, 2, TarrayCol(5, 0xFF8080FFu), false);
  grstepseries(g.get(), v, 1, blue, false);
  grstemseries(g.get(), v, 6, black, true);
  graddfilledseries(g.get(), v, 0, 0xFF00FF00u, false);
  // Points 1 to 4 form a diamond around (2, 8) and the fifth, (2.5, 8.2), lies inside it, so the
  // hull has a point to leave out. All five are in group 1, enough for a group ellipse, which
  // needs at least three.
  const TarrayD x = {0, 1, 2, 3, 2, 2.5}, y = {0, 8, 9, 8, 7, 8.2};
  const TarrayI groups = {0, 1, 1, 1, 1, 1};
  const TarrayCol colours(6, 0xFF800080u);
  grplotsymbols(g.get(), x, y, 2, {QStringLiteral("Dot"), QStringLiteral("O"), QStringLiteral("Square"), QStringLiteral("X"),
                                   QStringLiteral("Star")}, colours, false);
  graddlabels(g.get(), x, y, blue, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                    QStringLiteral("e")}, true, false);
  grhulls(g.get(), x, y, groups, 1, colours, false);
  grgroupellipses(g.get(), x, y, groups, colours, false);
  grgrouplabels(g.get(), x, y, groups, {QStringLiteral("G")}, false);
  grspantree(g.get(), x, y, 5, false);
  graddfilledarea(g.get(), x, y, 0, 0xFFFFA500u, true);
  return g;
}

TEST(GrShapesGolden, EveryKindOfThisEngine)
{
  Graph g = everyshape();
  // The comparison is line by line, so a change to everyshape, even in the order of its calls,
  // needs the golden file written afresh.
  expectgoldensvg(svgof(g.get()), QStringLiteral("enginetwo.svg"));
}

TEST(GrShapesGolden, ToolsAcceptTheDocuments)
{
  Graph g = everyshape();
  // The golden file shows only that the SVG is unchanged; here xmllint checks that it is well
  // formed and qpdf checks the structure of the PDF.
  expecttoolsaccept(g.get());
}
