// Series, point and group overlays, the minimum spanning tree, and writing graphs to files.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

#include "grtesthelp.h"
#include "numerics/betaquantile.h"
#include "numerics/numbers.h"

namespace {

const TAlphaColor red = 0xFFFF0000u, blue = 0xFF0000FFu;
// Stands for a missing value inside the literal lists below.
const double M = MISSING_VALUE;

// Objects as "kind x1 y1 x2 y2" lines, or the points of point-list objects.
QStringList objects(grcontextP g)
{
  QStringList out;
  for (const auto& o : g->grobjects) {
    QString s = QString::number(static_cast<int>(o->otyp));
    // These two kinds keep their vertices in the point lists, so x1 to y2 would say nothing about
    // their shape.
    if (o->otyp == otype::Polygon || o->otyp == otype::Polyline) {
      for (std::size_t i = 0; i < o->pointlistx.size(); ++i)
        s += QStringLiteral(" (%1,%2)").arg(o->pointlistx[i]).arg(o->pointlisty[i]);
    } else {
      s += QStringLiteral(" %1 %2 %3 %4").arg(o->x1).arg(o->y1).arg(o->x2).arg(o->y2);
    }
    out << s;
  }
  return out;
}

// The prefixes come from the enum itself, so the expected strings still hold if the kinds are
// renumbered.
const QString L = QString::number(static_cast<int>(otype::Line));
const QString D = QString::number(static_cast<int>(otype::Dot));
const QString R = QString::number(static_cast<int>(otype::Rec));
const QString P = QString::number(static_cast<int>(otype::Polygon));

} // namespace

TEST(GrSeries, ValueSeries)
{
  Graph g = makegraph();
  // Data lists are one-based: the leading 0 is padding, and the rows are 1, missing and 3. The
  // missing row is bridged, not left as a gap, so a single line runs from (1,1) to (3,3).
  EXPECT_EQ(grlineseries(g.get(), {0, 1, M, 3}, 1, red, TStrokeDash::Solid, false), 3);
  EXPECT_EQ(objects(g.get()), QStringList{L + " 1 1 3 3"});
  EXPECT_EQ(g->grobjects[0]->tag, 1);
  EXPECT_EQ(g->grobjects[0]->width, -1);
  grclear(g.get());
  // With no usable value there is nothing to draw, and the result is the sentinel -2147483647, one
  // above the smallest int.
  EXPECT_EQ(grlineseries(g.get(), {0, M, M}, 1, red, TStrokeDash::Solid, false), -2147483647);
  EXPECT_TRUE(g->grobjects.empty());

  // Two series share the half unit centred on each position: the first takes 0.75 to 1 and the
  // second 1 to 1.25 around position 1. Each bar is therefore 0.25 wide and rises from 0 to its
  // value.
  grbarseries(g.get(), {0, 1, 2}, 1, 1, 2, {0, red, blue}, false);
  grbarseries(g.get(), {0, 1, 2}, 1, 2, 2, {0, red, blue}, false);
  EXPECT_EQ(objects(g.get()), (QStringList{R + " 0.75 0 1 1", R + " 1.75 0 2 2", R + " 1 0 1.25 1", R + " 2 0 2.25 2"}));
  // Colours go by row and are one-based too, so the bar of row 2 takes element 2.
  EXPECT_EQ(g->grobjects[1]->Color, blue);
  EXPECT_FALSE(g->grobjects[1]->transparent);
  grclear(g.get());

  // Starting at 0, row i covers x from i - 1 to i. Row 1 gives 0 to 1 at height 2, the missing row
  // 2 leaves 1 to 2 open, and row 3 gives 2 to 3 at height 4.
  grstepseries(g.get(), {0, 2, M, 4}, 0, red, false);
  EXPECT_EQ(objects(g.get()), (QStringList{L + " 0 2 1 2", L + " 2 4 3 4"}));
  grclear(g.get());

  // A stem runs from the zero line to the value, downwards for a negative one, with a dot at its
  // tip.
  grstemseries(g.get(), {0, -2}, 0, red, false);
  EXPECT_EQ(objects(g.get()), (QStringList{L + " 0 0 0 -2", D + " 0 -2 0 -2"}));
  grclear(g.get());

  // Here x is the row number. After the last value the outline drops to the zero line and runs
  // back under the first, which adds (3,0) and (1,0).
  graddfilledseries(g.get(), {0, 1, 2, 3}, 0, red, false);
  EXPECT_EQ(objects(g.get()), QStringList{P + " (1,1) (2,2) (3,3) (3,0) (1,0)"});
  const grobject& a = *g->grobjects[0];
  EXPECT_TRUE(a.nostroke);
  EXPECT_TRUE(a.transparent);
  EXPECT_EQ(a.fillColor, red);
  grclear(g.get());

  // Flip swaps x and y of every vertex, the closing ones included: (1,5) becomes (5,1), and the
  // foot (2,0) becomes (0,2).
  graddfilledarea(g.get(), {0, 1, 2}, {0, 5, 6}, 0, red, true);
  EXPECT_EQ(objects(g.get()), QStringList{P + " (5,1) (6,2) (0,2) (0,1)"});
  grclear(g.get());
  graddfilledarea(g.get(), {0, M}, {0, 5}, 0, red, false);
  EXPECT_TRUE(g->grobjects.empty());
  // Unlike the filled area, a polyline is added even when no point is left, so code that reads the
  // graph can meet an empty point list.
  graddpolyline(g.get(), {0, M}, {0, 5}, 1, red, TStrokeDash::Dash, false);
  ASSERT_EQ(g->grobjects.size(), 1u);
  EXPECT_TRUE(g->grobjects[0]->pointlistx.empty());
  grclear(g.get());

  // The symbol names are zero-based while the values are one-based, so row 1 takes "Square". Row 2
  // is dropped because its name is no symbol. Flip turns the point (5,1) into (1,5).
  grsymbolseries(g.get(), {0, 1, 2}, {QStringLiteral("Square"), QStringLiteral("nothing")}, 5, red, true);
  ASSERT_EQ(g->grobjects.size(), 1u);
  EXPECT_EQ(g->grobjects[0]->otyp, otype::Square);
  EXPECT_EQ(g->grobjects[0]->x1, 1);
  EXPECT_EQ(g->grobjects[0]->y1, 5);
  EXPECT_EQ(g->grobjects[0]->tag, 2);
}

TEST(GrOverlays, PointsAndLabels)
{
  Graph g = makegraph();
  grdotpairs(g.get(), {0, 1, 2}, {0, M, 3}, red, false);
  EXPECT_EQ(objects(g.get()), QStringList{D + " 2 3 2 3"});
  grclear(g.get());
  grdotseries(g.get(), {0, 7}, 10, red, false);
  grdotseries(g.get(), {0, 7}, 10, red, true);
  EXPECT_EQ(objects(g.get()), (QStringList{D + " 10 7 10 7", D + " 7 10 7 10"}));
  grclear(g.get());
  // Row 2 has no y and gets no label, but the names do not close up: row 3 still takes "c". Hidden
  // labels are added all the same, only marked invisible.
  graddlabels(g.get(), {0, 1, 2, 3}, {0, 1, M, 3}, blue, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
              false, false);
  ASSERT_EQ(g->grobjects.size(), 2u);
  EXPECT_EQ(g->grobjects[1]->text, QStringLiteral("c"));
  EXPECT_FALSE(g->grobjects[1]->visible);
  EXPECT_EQ(g->grobjects[1]->otyp, otype::Txt);
  grclear(g.get());
  // The offset shifts the zero-based name list, so with offset 1 the first row takes the second
  // name.
  graddlabelsfrom(g.get(), {0, 1}, {0, 1}, blue, {QStringLiteral("a"), QStringLiteral("b")}, 1, true, false);
  EXPECT_EQ(g->grobjects[0]->text, QStringLiteral("b"));
  grclear(g.get());
  // Only row 1 survives: row 2 has an unknown symbol name and row 3 has no y.
  grplotsymbols(g.get(), {0, 1, 2, 3}, {0, 1, 2, M}, 1, {QStringLiteral("Star"), QStringLiteral("bogus"), QStringLiteral("Dot")},
                {0, red, red, blue}, true);
  ASSERT_EQ(g->grobjects.size(), 1u);
  EXPECT_EQ(g->grobjects[0]->otyp, otype::Star);
  EXPECT_EQ(g->grobjects[0]->tag, 1);
}

TEST(GrOverlays, Hulls)
{
  Graph g = makegraph();
  const TarrayCol c(8, red);
  // Three collinear points: no hull. Square with its centre: four vertices, counter-clockwise.
  grhulls(g.get(), {0, 0, 1, 2}, {0, 0, 1, 2}, {0, 1, 1, 1}, 1, c, false);
  EXPECT_TRUE(g->grobjects.empty());
  grhulls(g.get(), {0, 0, 1, 1, 0, 0.5}, {0, 0, 0, 1, 1, 0.5}, {0, 1, 1, 1, 1, 1}, 1, c, false);
  // The centre (0.5,0.5) lies inside and is left out.
  EXPECT_EQ(objects(g.get()), QStringList{P + " (0,0) (1,0) (1,1) (0,1)"});
  const grobject& h = *g->grobjects[0];
  EXPECT_EQ(h.tag, 0);
  EXPECT_EQ(h.fillColor, 0u);
  grclear(g.get());
  // Two coincident of three: no hull, with or without flip. A missing row takes no part.
  for (bool flip : {false, true}) grhulls(g.get(), {0, 0, 0, 1}, {0, 0, 0, 2}, {0, 1, 1, 1}, 1, c, flip);
  // Without the row whose x is missing only two points remain, too few for a hull.
  grhulls(g.get(), {0, 0, 1, M}, {0, 0, 0, 1}, {0, 1, 1, 1}, 1, c, false);
  EXPECT_TRUE(g->grobjects.empty());
  // Group numbers pick the rows; with flip the hull is of the swapped points.
  grhulls(g.get(), {0, 0, 5, 1, 0}, {0, 0, 5, 0, 2}, {0, 2, 1, 2, 2}, 2, c, true);
  // Group 2 owns rows 1, 3 and 4. Swapping must come before the hull is built: the vertices still
  // run counter-clockwise, which swapping a finished hull would reverse.
  EXPECT_EQ(objects(g.get()), QStringList{P + " (0,0) (2,0) (0,1)"});
}

TEST(GrOverlays, GroupEllipsesAndLabels)
{
  Graph g = makegraph();
  const TarrayCol c = {0, red, red, red, blue, blue, blue, blue, blue, blue};
  // Group 1: three identical points, no ellipse. Group 2: two usable rows, no ellipse.
  const TarrayD x = {0, 1, 1, 1, 0, 1, M, 0, 0, 0};
  const TarrayD y = {0, 1, 1, 1, 0, 1, 2, 0, 0, 0};
  const TarrayI groups = {0, 1, 1, 1, 2, 2, 2, 9, 9, 9};
  grgroupellipses(g.get(), x, y, groups, c, false);
  EXPECT_TRUE(g->grobjects.empty());
  grgrouplabels(g.get(), x, y, groups, {QStringLiteral("A"), QStringLiteral("B")}, false);
  // Groups 1, 2 and 9 each get a label, since a label needs only a position and not the spread an
  // ellipse needs.
  ASSERT_EQ(g->grobjects.size(), 3u);
  EXPECT_EQ(g->grobjects[1]->text, QStringLiteral("B"));
  // Midway between the x values 0 and 1 of rows 4 and 5; row 6 lacks its x and takes no part.
  EXPECT_EQ(g->grobjects[1]->x1, 0.5);
  EXPECT_EQ(g->grobjects[1]->tag, 3);
  EXPECT_EQ(g->grobjects[1]->Color, red);
  EXPECT_EQ(g->grobjects[1]->otyp, otype::TxtCenter);
  grclear(g.get());
  // A spread group: the eigenvalues and direction of its covariance matrix.
  grgroupellipses(g.get(), {0, 0, 2, 4, 2}, {0, 0, 1, 2, 2}, {0, 1, 1, 1, 1}, c, false);
  ASSERT_EQ(g->grobjects.size(), 1u);
  const grobject e = *g->grobjects[0];
  EXPECT_EQ(e.otyp, otype::Ellipse);
  // For a group ellipse a1 holds the number of points used.
  EXPECT_EQ(e.a1, 4);
  EXPECT_DOUBLE_EQ(e.x1, 2);
  EXPECT_DOUBLE_EQ(e.y1, 1.25);
  // S = [[8/3, 4/3], [4/3, 11/12]]
  const double s11 = 8.0 / 3, s12 = 4.0 / 3, s22 = 11.0 / 12;
  // The eigenvalues of a symmetric 2 by 2 matrix follow from its trace and determinant. The
  // divisor in S is n - 1 = 3. Here tr = 43/12 and det = 2/3, so l1 is about 3.386 and l2 about
  // 0.197.
  const double tr = s11 + s22, det = s11 * s22 - s12 * s12;
  const double l1 = tr / 2 + std::sqrt(tr * tr / 4 - det), l2 = tr / 2 - std::sqrt(tr * tr / 4 - det);
  // x2 and y2 hold the eigenvalues, that is the variances along the axes and not the axis lengths.
  EXPECT_NEAR(e.x2, l1, 1e-9);
  EXPECT_NEAR(e.y2, l2, 1e-9);
  EXPECT_NEAR(e.x1r, l1, 1e-9);
  // The eigenvector of l1 is (s12, l1 - s11), whose slope is about 0.54. Comparing tangents
  // accepts an angle half a turn away, which describes the same ellipse.
  EXPECT_NEAR(std::tan(e.r), (l1 - s11) / s12, 1e-7);
  EXPECT_TRUE(e.transparent);
  EXPECT_EQ(e.tag, 0);
  grclear(g.get());
  // Points on a line of slope 1 (all four covariances equal) get their own thin ellipse along
  // the line, not the axes of the group before them, and no error message.
  grgroupellipses(g.get(), {0, 0, 2, 4, 2, 5, 6, 7}, {0, 0, 1, 2, 2, 5, 6, 7}, {0, 1, 1, 1, 1, 2, 2, 2}, c, false);
  ASSERT_EQ(g->grobjects.size(), 2u);
  const grobject& d = *g->grobjects[1];
  // The points 5, 6, 7 on both axes have variance 1 and covariance 1, so the eigenvalues are 2 and
  // 0 and the direction is 45 degrees.
  EXPECT_DOUBLE_EQ(d.x2, 2);
  EXPECT_DOUBLE_EQ(d.y2, 0);
  EXPECT_DOUBLE_EQ(d.r, M_PI / 4);
  EXPECT_EQ(d.a1, 3);
  // With flip the ellipse is of the swapped points.
  grclear(g.get());
  grgroupellipses(g.get(), {0, 0, 2, 4, 2}, {0, 0, 1, 2, 2}, {0, 1, 1, 1, 1}, c, true);
  // The centre's x is now the mean of the y values, 5/4, while the eigenvalues do not change when
  // the axes are swapped.
  EXPECT_DOUBLE_EQ(g->grobjects[0]->x1, 1.25);
  EXPECT_NEAR(g->grobjects[0]->x2, l1, 1e-9);
}

TEST(GrSpanTree, KruskalAndTheOverlay)
{
  Graph g = makegraph();
  grspantree(g.get(), {0, 0, 1, 0}, {0, 0, 0, 2}, 3, false);
  // The distances are 1, 2 and the root of 5. The two shortest already connect all three points,
  // and the edges are added shortest first.
  EXPECT_EQ(objects(g.get()), (QStringList{L + " 0 0 1 0", L + " 0 0 0 2"}));
  EXPECT_EQ(g->grobjects[0]->Color, 0xFF808080u);
  EXPECT_EQ(g->grobjects[0]->width, -1);
  EXPECT_EQ(g->grobjects[0]->tag, 1);
  grclear(g.get());
  // Unit square: three sides, never a diagonal.
  grspantree(g.get(), {0, 0, 1, 1, 0}, {0, 0, 0, 1, 1}, 4, false);
  ASSERT_EQ(g->grobjects.size(), 3u);
  // All four sides tie at length 1, so the test fixes the lengths and not which three sides are
  // chosen.
  for (const auto& o : g->grobjects) EXPECT_DOUBLE_EQ(std::hypot(o->x2 - o->x1, o->y2 - o->y1), 1);
  grclear(g.get());
  // Coincident points: an edge of length 0; a missing row is passed around; flip swaps.
  grspantree(g.get(), {0, 1, 1, M, 4}, {0, 1, 1, 3, 1}, 4, true);
  // Three usable rows need two edges. Row 4 is (4,1), drawn at (1,4) because of flip.
  EXPECT_EQ(objects(g.get()), (QStringList{L + " 1 1 1 1", L + " 1 1 1 4"}));
  grclear(g.get());
  // One point or none has no edge to draw.
  grspantree(g.get(), {0, 1}, {0, 1}, 1, false);
  grspantree(g.get(), {0}, {0}, 0, false);
  EXPECT_TRUE(g->grobjects.empty());

  // The tree builder on its own: distances between 0-based points, j < k read.
  const int n = 4;
  TarrayDD dist(4, TarrayD(4, 0.0));
  auto set = [&](int j, int k, double d) { dist[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] = d; };
  set(0, 1, 5); set(0, 2, 1); set(0, 3, 4); set(1, 2, 2); set(1, 3, 6); set(2, 3, 3);
  std::vector<double> parent(4);
  // The caller sizes both tables: n(n - 1)/2 = 6 candidate edges and n - 1 = 3 tree edges, each
  // row holding two point numbers and their distance.
  TarrayDD edges(6, TarrayD(3, 0.0)), tree(3, TarrayD(3, 0.0));
  grkruskal(n, 6, parent, dist, edges, tree);
  // By length the edges start 0-2 (1), 1-2 (2), 2-3 (3). None of these closes a cycle, so they are
  // the tree, in that order.
  EXPECT_EQ(tree[0], (TarrayD{0, 2, 1}));
  EXPECT_EQ(tree[1], (TarrayD{1, 2, 2}));
  EXPECT_EQ(tree[2], (TarrayD{2, 3, 3}));
  EXPECT_EQ(parent[3], 0);
}

TEST(GrSave, FileNamesAndEveryFormat)
{
  // The format's extension is appended, or replaces the one already there. A dot in a folder name
  // does not count as an extension.
  EXPECT_EQ(grexportname(QStringLiteral("/tmp/fig"), GrFormat::Pdf), QStringLiteral("/tmp/fig.pdf"));
  EXPECT_EQ(grexportname(QStringLiteral("/tmp/fig.svg"), GrFormat::Png), QStringLiteral("/tmp/fig.png"));
  EXPECT_EQ(grexportname(QStringLiteral("/tmp/a.b/fig"), GrFormat::Tif), QStringLiteral("/tmp/a.b/fig.tif"));
  QTemporaryDir dir;
  Graph g = makegraph(300, 200, 0, 1, 0, 1);
  graddrect(g.get(), 0.2, 0.2, 0.8, 0.8, 1, red, false);
  grdraw(g.get());
  for (int f = 0; f < grformatcount; ++f) {
    const auto format = static_cast<GrFormat>(f);
    const QString name = grexportname(dir.filePath(QStringLiteral("g")), format);
    QString error;
    ASSERT_TRUE(grsavegraph(g.get(), name, format, error)) << error.toStdString();
    // Saving must switch the export flags off again, since the same graph goes on to the next
    // format.
    EXPECT_FALSE(g->svg || g->pdf);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    SCOPED_TRACE(grformatname(format).toStdString());
    if (format == GrFormat::Svg) EXPECT_TRUE(bytes.startsWith("<svg ") && bytes.endsWith("</svg>\r\n"));
    else if (format == GrFormat::Pdf) EXPECT_TRUE(bytes.startsWith("%PDF-1.4") && bytes.endsWith("%%EOF\r\n"));
    else {
      const QImage img(name);
      ASSERT_FALSE(img.isNull());
      EXPECT_EQ(img.size(), QSize(300, 200));
      // The middle pixel lies inside the filled rectangle, which spans 0.2 to 0.8 on both axes,
      // and (10,10) lies outside it. The bounds are loose so that a format need not keep colours
      // exactly.
      const QColor c = img.pixelColor(150, 100);
      EXPECT_GT(c.red(), 200);
      EXPECT_LT(c.green(), 60);
      EXPECT_GT(img.pixelColor(10, 10).green(), 200);
    }
  }
}

TEST(GrSave, RefusesWhatCannotBeDrawnOrWritten)
{
  QTemporaryDir dir;
  // The first graph is only 100 pixels wide; the second has an x axis from 0 to 0, which leaves no
  // range to scale.
  for (auto [w, h, xe] : {std::tuple{100, 200, 1.0}, {300, 200, 0.0}}) {
    Graph g = makegraph(w, h, 0, xe, 0, 1);
    for (int f = 0; f < grformatcount; ++f) {
      const QString name = dir.filePath(QStringLiteral("x%1").arg(f));
      QString error;
      EXPECT_FALSE(grsavegraph(g.get(), name, static_cast<GrFormat>(f), error));
      EXPECT_FALSE(error.isEmpty());
      EXPECT_FALSE(QFile::exists(name));
    }
  }
  Graph g = makegraph(300, 200, 0, 1, 0, 1);
  QString error;
  EXPECT_FALSE(grsavegraph(g.get(), dir.filePath(QStringLiteral("no/such/folder/g.svg")), GrFormat::Svg, error));
  EXPECT_FALSE(error.isEmpty());
  // The flag has to be cleared on the failing path as well, or later drawing would still be in
  // export mode.
  EXPECT_FALSE(g->svg);
  EXPECT_FALSE(grsavegraph(g.get(), dir.filePath(QStringLiteral("no/such/folder/g.gif")), GrFormat::Gif, error));
  // An existing file survives a failed export.
  QFile keep(dir.filePath(QStringLiteral("keep.pdf")));
  ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
  keep.write("old");
  // Closing writes "old" to disk and lets the same QFile be opened again for reading below.
  keep.close();
  Graph small = makegraph(100, 100, 0, 1, 0, 1);
  // The refusal must leave the target untouched: opening it for writing first would already have
  // emptied it.
  EXPECT_FALSE(grsavegraph(small.get(), keep.fileName(), GrFormat::Pdf, error));
  ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
  EXPECT_EQ(keep.readAll(), "old");
}

TEST(GrSave, Ellipses)
{
  QTemporaryDir dir;
  Graph g = makegraph();
  const QString name = dir.filePath(QStringLiteral("e.txt"));
  QString error;
  int skipped = -1;
  ASSERT_TRUE(grsaveellipses(g.get(), name, error, skipped));
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // A graph without ellipses still saves successfully, as an empty file.
  EXPECT_TRUE(f.readAll().isEmpty());
  f.close();
  graddellipse(g.get(), 1.5, 2, 2, 1, 0.5, 0, red, TStrokeDash::Solid, 0, false, false);  // fixed axes: skipped
  graddellipse(g.get(), 1.5, 2, 4, 1, 0.25, 0, red, TStrokeDash::Solid, 12, false, false);
  graddellipse(g.get(), 0, 0, 4, 1, 0, 0, red, TStrokeDash::Solid, 2, false, false);  // too small: refused
  // The separator is a program-wide setting, so it is put back after the save. The expected
  // numbers below get their comma passed in.
  numberSettings().decimalSeparator = ',';
  ASSERT_TRUE(grsaveellipses(g.get(), name, error, skipped));
  numberSettings().decimalSeparator = '.';
  // Only the ellipse with fixed axes counts as skipped. The one of two points was refused when
  // added, so the save never meets it.
  EXPECT_EQ(skipped, 1);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  // For n = 12 points the factor is 2(n - 1)/(n - 2) = 22/10 times the F quantile with 2 and n - 2
  // = 10 degrees of freedom. Each half axis is the root of its eigenvalue, 4 or 1, times this
  // factor.
  const double c = 22.0 / 10 * fquantile(2, 10, 0.05);
  const QString A = QString::fromStdString(formatgeneral(std::sqrt(4 * c), 6, ','));
  const QString B = QString::fromStdString(formatgeneral(std::sqrt(c), 6, ','));
  // One line per ellipse: centre, the two half axes and the angle, separated by blanks and ended
  // by CR LF.
  EXPECT_EQ(text, QStringLiteral("1,5 2 ") + A + QLatin1Char(' ') + B + QStringLiteral(" 0,25\r\n"));
}
