// Contour tracing and the contour plot: rings of simple grids, circles of a cone, levels, masks and
// missing cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "grtesthelp.h"
#include "numerics/hooks.h"

namespace {

std::vector<const grobject*> polylines(grcontextP g)
{
  std::vector<const grobject*> out;
  for (const auto& o : g->grobjects)
    if (o->otyp == otype::Polyline) out.push_back(o.get());
  return out;
}

// A grid of m rows by n columns, from index 1, filled by f(row, column).
template <class F>
TarrayDD grid(int m, int n, F f)
{
  TarrayDD g = newmatrix(m, n);
  for (int r = 1; r <= m; ++r)
    for (int c = 1; c <= n; ++c) g[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = f(r, c);
  return g;
}

// A data matrix [x][y] with the given cells high (1) and the rest 0.
TDataMatrix data(int nx, int ny, std::initializer_list<std::pair<int, int>> high, double rest = 0, double hi = 1)
{
  TDataMatrix d(static_cast<std::size_t>(nx), std::vector<double>(static_cast<std::size_t>(ny), rest));
  for (auto [x, y] : high) d[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = hi;
  return d;
}

using Points = std::vector<std::pair<double, double>>;
Points points(const grobject& o)
{
  Points p;
  for (std::size_t i = 0; i < o.pointlistx.size(); ++i) p.push_back({o.pointlistx[i], o.pointlisty[i]});
  return p;
}

} // namespace

TEST(GrContour, PeakOfThreeByThree)
{
  Graph g = makegraph();
  const TarrayDD z = grid(3, 3, [](int r, int c) { return r == 2 && c == 2 ? 5.0 : 0.0; });
  grcontourplot(g.get(), z, 0, 0, 3, 3, false, {}, {}, 1, 0, 5, 0xFF000000u);
  const auto lines = polylines(g.get());
  ASSERT_EQ(lines.size(), 1u);
  // Below, left, above, right and back below; every crossing comes twice and is kept once.
  EXPECT_EQ(points(*lines[0]), (Points{{1.5, 1}, {1, 1.5}, {1.5, 2}, {2, 1.5}, {1.5, 1}}));
  EXPECT_EQ(lines[0]->tag, 2);
  EXPECT_EQ(lines[0]->Color, 0xFF000000u);
  EXPECT_EQ(lines[0]->style, TStrokeDash::Solid);
}

TEST(GrContour, RingsOfSimpleGrids)
{
  std::unique_ptr<TContour> c;
  // Two high cells touching at a corner share one ring.
  tracecontour(false, 0.5, data(4, 4, {{1, 1}, {2, 2}}), c);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->NumOf(), 1);
  EXPECT_EQ(c->Height, 0.5);
  // Rings already there are kept.
  tracecontour(false, 0.5, data(3, 3, {{1, 1}}), c);
  EXPECT_EQ(c->NumOf(), 2);
  c->Clear();
  // A high grid with a low cell in its middle: an outer ring of frame crossings only, and the
  // ring about the hole.
  tracecontour(false, 0.5, data(3, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}), c);
  ASSERT_EQ(c->NumOf(), 2);
  for (int i = 1; i <= c->Get(1).NumOf(); ++i) EXPECT_EQ(c->Get(1).Get(i).Location, TMoveLocation::tmlBorder);
  int inner = 0;
  for (int i = 1; i <= c->Get(2).NumOf(); ++i) {
    const TMoveRecord& m = c->Get(2).Get(i);
    EXPECT_EQ(m.Location, TMoveLocation::tmlInner);
    EXPECT_EQ(m.MovePosX, 1);
    EXPECT_EQ(m.MovePosY, 1);
    ++inner;
  }
  EXPECT_EQ(inner, 7);  // four edges seen from two mask cells each; the last one closes the ring
  EXPECT_EQ(c->Get(2).Get(1).CorrectY(0.5), 1.5);
  c->DebugSTDIO();
  // A level equal to a cell: that cell counts as low.
  c->Clear();
  tracecontour(false, 1, data(3, 3, {{1, 1}}), c);
  EXPECT_EQ(c->NumOf(), 0);
}

TEST(GrContour, LevelsAndEdges)
{
  Graph g = makegraph();
  const TarrayDD flat = grid(4, 4, [](int, int) { return 3.0; });
  grcontourplot(g.get(), flat, 0, 0, 4, 4, false, {}, {}, 5, MISSING_VALUE, MISSING_VALUE, 0xFF000000u);
  EXPECT_TRUE(g->grobjects.empty());  // every level equals the value: nothing above it
  const TarrayDD ramp = grid(4, 4, [](int r, int c) { return r + c; });
  grcontourplot(g.get(), ramp, 0, 0, 4, 4, false, {}, {}, 1, -10, -8, 0xFF000000u);
  EXPECT_TRUE(g->grobjects.empty());  // a level below everything is closed through the frame
  grcontourplot(g.get(), grid(1, 5, [](int, int c) { return c; }), 0, 0, 5, 1, false, {}, {}, 3, 0, 5, 0xFF000000u);
  EXPECT_TRUE(g->grobjects.empty());  // a single row draws nothing
  // A high corner: one open line from edge to edge; nlevels 1 of 0..2 is the level 1.
  const TarrayDD corner = grid(4, 4, [](int r, int c) { return r <= 2 && c <= 2 ? 2.0 : 0.0; });
  grcontourplot(g.get(), corner, 0, 0, 4, 4, false, {}, {}, 1, 0, 2, 0xFF0000FFu);
  const auto lines = polylines(g.get());
  ASSERT_EQ(lines.size(), 1u);
  const Points p = points(*lines[0]);
  EXPECT_NE(p.front(), p.back());
  for (auto [x, y] : p) {
    EXPECT_GE(x, 0.5); EXPECT_LE(x, 2);
    EXPECT_GE(y, 2); EXPECT_LE(y, 3.5);
  }
  EXPECT_EQ(p.front(), (std::pair<double, double>{2, 3.5}));    // halfway between columns 2 and 3 of row 1
  EXPECT_EQ(p.back(), (std::pair<double, double>{0.5, 2}));     // halfway between rows 2 and 3 of column 1
}

TEST(GrContour, ConeGivesCirclesWithinAPixel)
{
  // z = -distance from the centre cell: the level -r is a circle of radius r cells.
  const int n = 61;
  Graph g = makegraph(600, 620, 0, n, 0, n);  // the same scale on both axes
  const TarrayDD cone = grid(n, n, [](int r, int c) { return -std::hypot(r - 31.0, c - 31.0); });
  grcontourplot(g.get(), cone, 0, 0, n, n, false, {}, {}, 4, -30, 0, 0xFF000000u);
  const auto lines = polylines(g.get());
  ASSERT_EQ(lines.size(), 4u);
  const double radii[4] = {24, 18, 12, 6};
  double cx = 30.5, cy = 30.5;
  grtopixel(g.get(), cx, cy);
  for (int k = 0; k < 4; ++k) {
    const Points p = points(*lines[static_cast<std::size_t>(k)]);
    EXPECT_EQ(p.front(), p.back());  // a closed ring
    EXPECT_GT(p.size(), static_cast<std::size_t>(4 * radii[k]));
    const double rpx = radii[k] * g->scalex;
    for (auto [x, y] : p) {
      double px = x, py = y;
      grtopixel(g.get(), px, py);
      EXPECT_NEAR(std::hypot(px - cx, py - cy), rpx, 1.0);
    }
  }
}

TEST(GrContour, MasksSplitLines)
{
  Graph g = makegraph();
  const TarrayDD z = grid(5, 5, [](int r, int c) { return -std::hypot(r - 3.0, c - 3.0); });
  // A mask over the right half of the rectangle (counter-clockwise).
  const TarrayD mx{0, 2.5, 6, 6, 2.5}, my{0, -1, -1, 6, 6};
  grcontourplot(g.get(), z, 0, 0, 5, 5, true, mx, my, 1, -2.2, 0, 0xFF000000u);
  const auto lines = polylines(g.get());
  ASSERT_GE(lines.size(), 1u);
  for (const grobject* l : lines)
    for (double x : l->pointlistx) EXPECT_GE(x, 2.5);
}

TEST(GrContour, MissingCellsNeitherSetLevelsNorCarryLines)
{
  Graph g = makegraph();
  // Peak 5 among zeros, with a missing cell far away: the one level is 2.5, not half a billion.
  TarrayDD z = grid(5, 5, [](int r, int c) { return r == 2 && c == 2 ? 5.0 : 0.0; });
  z[5][5] = MISSING_VALUE;
  grcontourplot(g.get(), z, 0, 0, 5, 5, false, {}, {}, 1, MISSING_VALUE, MISSING_VALUE, 0xFF000000u);
  auto lines = polylines(g.get());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(points(*lines[0]), (Points{{1.5, 3}, {1, 3.5}, {1.5, 4}, {2, 3.5}, {1.5, 3}}));
  // A missing neighbour of the peak: the line stops there instead of running to a huge value.
  grclear(g.get());
  z[2][1] = MISSING_VALUE;
  grcontourplot(g.get(), z, 0, 0, 5, 5, false, {}, {}, 1, MISSING_VALUE, MISSING_VALUE, 0xFF000000u);
  lines = polylines(g.get());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(points(*lines[0]), (Points{{1.5, 4}, {2, 3.5}, {1.5, 3}}));
  // A missing cell above the level is no high cell either.
  grclear(g.get());
  const TarrayDD holes = grid(3, 3, [](int r, int c) { return r == 2 && c == 2 ? MISSING_VALUE : 1.0; });
  grcontourplot(g.get(), holes, 0, 0, 3, 3, false, {}, {}, 1, 0, 2, 0xFF000000u);
  EXPECT_TRUE(g->grobjects.empty());
}

TEST(GrContour, DiagnosticsGoToTheLog)
{
  std::vector<std::string> lines;
  setLogHook([&](const std::string& s) { lines.push_back(s); });
  std::unique_ptr<TContour> c;
  tracecontour(true, 0.5, data(3, 2, {{1, 0}}), c);
  setLogHook({});
  ASSERT_EQ(c->NumOf(), 1);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], " --- original array ---");
  EXPECT_EQ(lines[1], "    0 1 2");
  EXPECT_EQ(lines[2], " 1  . . .");
  EXPECT_EQ(lines[3], " 0  . X .");
  EXPECT_EQ(lines[4], " --- over sampled array with border ---");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "B | MD | tfx  tfy  | mx my | tx ty | f(mx,my) f(tx,ty) "), lines.end());
  // The start move: from below the high cell, at the frame.
  EXPECT_EQ(c->Get(1).Get(1).myToString(0.5), "B |  1 | 1.000000 -1.000000 |  1 -1 |  1  0 | NAN 1.000000 ");
}
