// The ternary plot: positions, bubbles, the gridded spline map against scipy's RBFInterpolator,
// the density map against numpy, and the failures that draw no map.
#include <gtest/gtest.h>

#include <cmath>

#include "graphobjects.h"
#include "plotrecords.h"
#include "plots/ternary.h"

namespace {

#include "plots/ternary.inc"

const double M = MISSING_VALUE;
const double s3 = std::sqrt(3.0);

std::unique_ptr<Tmyarray> peerrows()
{
  std::vector<std::vector<double>> rows;
  for (const TernaryRow& r : kTernaryRows) rows.push_back({r.a, r.b, r.c, r.z});
  return makearray(rows);
}

} // namespace

TEST(Ternary, CornersAndCentre)
{
  struct Case {
    double a, b, c, x, y;
  };
  const Case cases[] = {
      {1, 0, 0, 0.5, s3 / 2}, {0, 1, 0, 0, 0}, {0, 0, 1, 1, 0}, {1, 1, 1, 0.5, s3 / 6}, {5, 5, 5, 0.5, s3 / 6},
      {0, 50, 50, 0.5, 0},
  };
  for (const Case& c : cases) {
    double x, y;
    ternarycoords(c.a, c.b, c.c, x, y);
    EXPECT_NEAR(x, c.x, 1e-15) << c.a << c.b << c.c;
    EXPECT_NEAR(y, c.y, 1e-15) << c.a << c.b << c.c;
  }
}

TEST(Ternary, GridSplineMatchesPeer)
{
  // The distinct positions of the peer's rows, the coincident pair merged into its mean.
  auto a = peerrows();
  TarrayD x(1, 0.0), y(1, 0.0), z(1, 0.0);
  for (const TernaryRow& r : kTernaryRows) {
    double px, py;
    ternarycoords(r.a, r.b, r.c, px, py);
    if (x.size() > 1 && px == x[1] && py == y[1]) {
      z[1] = (z[1] + r.z) / 2;
      continue;
    }
    x.push_back(px);
    y.push_back(py);
    z.push_back(r.z);
  }
  const int n = highindex(x);
  ASSERT_EQ(n, 6);
  TarrayDD grid = newmatrix(ternarygridrows, ternarygridcolumns);
  ASSERT_TRUE(gridspline(grid, x, y, z, ternarygridrows, ternarygridcolumns, n));
  for (const TernaryNode& node : kTernaryNodes) EXPECT_NEAR(grid[node.r][node.i], node.spline, 1e-9) << node.r << " " << node.i;
}

TEST(Ternary, MapsOfThePlotMatchPeer)
{
  auto a = peerrows();
  Graph g = makegraph();
  TernaryOptions o;
  o.gridded = true;
  TernaryMaps maps;
  QStringList messages;
  ASSERT_TRUE(ternaryplot(g.get(), *a, o, maps, messages));
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(maps.M2, 6);
  ASSERT_TRUE(maps.gridok);
  // Clamped to the fourth column's range, which the colour scale spans.
  for (const TernaryNode& node : kTernaryNodes)
    EXPECT_NEAR(maps.grid[node.r][node.i], std::clamp(node.spline, 2.0, 9.0), 1e-9) << node.r << " " << node.i;
  EXPECT_TRUE(g->colorscale);
  EXPECT_EQ(g->colorscalemin, 2);
  EXPECT_EQ(g->colorscalemax, 9);
  const auto matrix = ofkind(g.get(), otype::Matrix);
  ASSERT_EQ(matrix.size(), 1u);
  EXPECT_EQ(matrix[0]->tag, 0);
  // The density map takes precedence and spans its own range.
  o.density = true;
  ASSERT_TRUE(ternaryplot(g.get(), *a, o, maps, messages));
  for (const TernaryNode& node : kTernaryNodes)
    EXPECT_NEAR(maps.density[node.r][node.i], node.density, 1e-9 * std::max(1.0, node.density));
  EXPECT_TRUE(g->colorscale);
  EXPECT_GT(g->colorscalemax, g->colorscalemin);
  EXPECT_EQ(countkind(g.get(), otype::Matrix), 1);
  // With bubbles the density map comes without a colour scale.
  o.gridded = false;
  ASSERT_TRUE(ternaryplot(g.get(), *a, o, maps, messages));
  EXPECT_FALSE(g->colorscale);
  EXPECT_EQ(countkind(g.get(), otype::Matrix), 1);
  EXPECT_EQ(g->scalex, g->scaley);
  EXPECT_DOUBLE_EQ(g->xscalestart + g->xscaleend, 1);
  EXPECT_EQ(g->ternarylabel2, QStringLiteral("c2"));
  // The triangle in the middle of the viewport, and every grid label inside it (those along the
  // base included), with the fine grid too.
  for (const bool fine : {false, true}) {
    o.finegrid = fine;
    ASSERT_TRUE(ternaryplot(g.get(), *a, o, maps, messages));
    EXPECT_NEAR(g->yscalestart + g->yscaleend, s3 / 2, 1e-12);
    int labels = 0;
    for (const grobject* t : ofkind(g.get(), otype::Txt))
      if (t->tag == 2 && t->Color == 0xFF000000u && t->visible) {
        ++labels;
        EXPECT_FALSE(groutsideview(g.get(), t->x1, t->y1)) << t->text.toStdString() << " at " << t->x1 << ", " << t->y1;
      }
    EXPECT_EQ(labels, fine ? 12 : 3);
  }
}

TEST(Ternary, MapsThatCannotBeMade)
{
  struct Case {
    std::vector<std::vector<double>> rows;
    QString message;
  };
  const std::vector<Case> cases = {
      // Two distinct positions however many rows.
      {{{1, 1, 1, 2}, {2, 2, 2, 3}, {1, 0, 0, 4}, {3, 3, 3, 5}}, QStringLiteral("Need at least 3 unique points for gridding")},
      // All points on one line: the spline system is singular.
      {{{1, 1, 0, 2}, {1, 3, 0, 3}, {2, 1, 0, 4}, {5, 1, 0, 1}},
       QStringLiteral("Singular spline system (points on one line): no gridded map")},
  };
  for (const Case& c : cases) {
    auto a = makearray(c.rows);
    Graph g = makegraph();
    TernaryOptions o;
    o.gridded = true;
    TernaryMaps maps;
    QStringList messages;
    ASSERT_TRUE(ternaryplot(g.get(), *a, o, maps, messages));
    EXPECT_EQ(messages, QStringList{c.message});
    EXPECT_EQ(countkind(g.get(), otype::Matrix), 0);
    EXPECT_FALSE(g->colorscale);
    // The rest of the graph is drawn; the failure is reported once for the selection.
    EXPECT_EQ(countkind(g.get(), otype::Dot), static_cast<int>(c.rows.size()));
    messages.clear();
    o.finegrid = true;
    ASSERT_TRUE(ternaryplot(g.get(), *a, o, maps, messages));
    EXPECT_TRUE(messages.isEmpty());
  }
}

TEST(Ternary, Bubbles)
{
  struct Case {
    double slider;
    bool subtract;
    std::vector<double> radii; // largest first
  };
  const Case cases[] = {
      {50, false, {0.1, 0.05}}, {75, false, {1, 0.5}}, {0, false, {0.001, 0.0005}}, {50, true, {0.05, 0}},
  };
  for (const Case& c : cases) {
    auto a = makearray({{1, 2, 3, 50}, {1, 1, 1, 100}, {2, 1, 1, M}});
    Graph g = makegraph();
    TernaryOptions o;
    o.size = c.slider;
    o.subtract = c.subtract;
    o.labels = true;
    TernaryMaps maps;
    QStringList messages;
    ASSERT_TRUE(ternaryplot(g.get(), *a, o, maps, messages));
    const auto b = ofkind(g.get(), otype::Bubble);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[0]->r, c.radii[0], 1e-12) << c.slider;
    EXPECT_NEAR(b[1]->r, c.radii[1], 1e-12) << c.slider;
    // The larger bubble is drawn first, at (0.5, sqrt(3)/6).
    EXPECT_NEAR(b[0]->x1, 0.5, 1e-12);
    EXPECT_NEAR(b[0]->y1, s3 / 6, 1e-12);
    // No markers in bubble mode; the row without a fourth value still has its label.
    EXPECT_EQ(countkind(g.get(), otype::Dot), 0);
    EXPECT_EQ(countkind(g.get(), otype::Txt) - 3, 3); // three grid labels
  }
}

TEST(Ternary, RowsThatDrawNothing)
{
  // A missing value among the first three columns: no marker, no label, not in the density map.
  auto a = makearray({{1, 2, 3}, {M, 1, 1}, {1, 1, 1}});
  Graph g = makegraph();
  TernaryOptions o;
  o.density = true;
  o.hulls = true;
  TernaryMaps maps;
  QStringList messages;
  ASSERT_TRUE(ternaryplot(g.get(), *a, o, maps, messages));
  EXPECT_EQ(countkind(g.get(), otype::Dot), 2);
  EXPECT_EQ(countkind(g.get(), otype::Txt), 3 + 2);
  EXPECT_TRUE(g->colorscale);
  auto two = makearray({{1, 2, 3}, {1, 1, 1}});
  Graph h = makegraph();
  TernaryMaps other;
  ASSERT_TRUE(ternaryplot(h.get(), *two, o, other, messages));
  EXPECT_EQ(maps.density, other.density);
  // A row of three zeros stops the drawing, reported once per selection.
  auto zeros = makearray({{1, 2, 3}, {0, 0, 0}});
  TernaryMaps zmaps;
  EXPECT_FALSE(ternaryplot(g.get(), *zeros, o, zmaps, messages));
  EXPECT_EQ(messages, QStringList{QStringLiteral("A row contains all zeros")});
  messages.clear();
  EXPECT_FALSE(ternaryplot(g.get(), *zeros, o, zmaps, messages));
  EXPECT_TRUE(messages.isEmpty());
}

TEST(Ternary, Checks)
{
  for (const auto& [cols, ok] : std::vector<std::pair<int, bool>>{{2, false}, {3, true}, {4, true}, {5, false}}) {
    Tmyarray a;
    a.numcolumns = cols;
    EXPECT_EQ(ternarycheck(a).isEmpty(), ok);
  }
  EXPECT_EQ(ternarycheck(Tmyarray()), QStringLiteral("3 or 4 columns required"));
}
