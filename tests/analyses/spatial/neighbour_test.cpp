// Nearest-neighbour analysis against spatstat (Clark-Evans R and Z, Donnelly's correction, the
// periodic distances of the wrap-around torus), the bucket search against a full scan, the
// corner cases of the area, and the two-column point reader.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "analyses/spatial/neighbour.h"
#include "analyses/spatial/pointpattern.h"
#include "numerics/random.h"
#include "onebased.h"

namespace {

struct PeerPattern {
  const char* name;
  std::vector<double> x, y;
  double rhull, zhull, phull, rdonnelly, dwrap, rwrap;
};

const PeerPattern kPeer[] = {
#include "spatial/neighbour.inc"
};

TEST(Neighbour, AgreesWithSpatstat)
{
  for (const PeerPattern& p : kPeer) {
    SCOPED_TRACE(p.name);
    const TarrayD x = onebased(p.x), y = onebased(p.y);
    const int N = static_cast<int>(p.x.size());
    neighbour::Result r;
    ASSERT_TRUE(neighbour::compute(x, y, N, neighbour::ConvexHull, neighbour::NoCorrection, r));
    EXPECT_NEAR(r.R, p.rhull, 1e-12);
    EXPECT_NEAR(r.z, p.zhull, 1e-10);
    EXPECT_NEAR(r.p, p.phull, 1e-6);
    ASSERT_TRUE(neighbour::compute(x, y, N, neighbour::SmallestRectangle, neighbour::Donnelly, r));
    EXPECT_NEAR(r.R, p.rdonnelly, 1e-12);
    // Donnelly's perimeter is the rectangle's also with the hull's area.
    neighbour::Result h;
    ASSERT_TRUE(neighbour::compute(x, y, N, neighbour::ConvexHull, neighbour::Donnelly, h));
    const double A = neighbour::convexarea(x, y), P = 2 * (r.W + r.H);
    EXPECT_NEAR(h.delta, std::sqrt(A / N) / 2 + (0.0412 / std::sqrt(N) + 0.0514) * P / N, 1e-12);
    // The torus: either area choice gives the torus's own area.
    for (int area : {neighbour::ConvexHull, neighbour::SmallestRectangle}) {
      ASSERT_TRUE(neighbour::compute(x, y, N, area, neighbour::WrapAround, r));
      EXPECT_NEAR(r.dmean, p.dwrap, 1e-12);
      EXPECT_NEAR(r.R, p.rwrap, 1e-12);
    }
  }
  EXPECT_LT(kPeer[1].rhull, 1); // the clustered pattern is reported as clustered
  neighbour::Result r;
  ASSERT_TRUE(neighbour::compute(onebased(kPeer[1].x), onebased(kPeer[1].y), static_cast<int>(kPeer[1].x.size()),
                                 neighbour::ConvexHull, neighbour::NoCorrection, r));
  EXPECT_TRUE(neighbour::report(r).contains("There is statistically significant clustering<br>"));
}

struct LatticeScale {
  double scale, rnone, znone, rdonnelly, dmean;
};

#include "spatial/neighbourlattice.inc"

// A jittered lattice (a regular pattern) at every scale: no nearest distance is too large or too
// small to be found, and the statistics are those of spatstat. Scales spatstat cannot take are
// held against the unit scale; scales by a power of two give the lengths scaled to the bit.
TEST(Neighbour, RegularLatticeAtAnyScale)
{
  const int N = static_cast<int>(kLatticeX.size());
  const LatticeScale& unit = kLatticeScales[0];
  std::vector<LatticeScale> table(std::begin(kLatticeScales), std::end(kLatticeScales));
  for (const double s : {1e-170, 1e-250, 1e-300, 1e170, 1e250})
    table.push_back({s, unit.rnone, unit.znone, unit.rdonnelly, unit.dmean * s});
  for (const LatticeScale& c : table) {
    SCOPED_TRACE(c.scale);
    TarrayD x = onebased(kLatticeX), y = onebased(kLatticeY);
    for (int i = 1; i <= N; ++i) {
      x[i] *= c.scale;
      y[i] *= c.scale;
    }
    neighbour::Result r;
    ASSERT_TRUE(neighbour::compute(x, y, N, neighbour::SmallestRectangle, neighbour::NoCorrection, r));
    EXPECT_NEAR(r.R, c.rnone, 1e-12);
    EXPECT_NEAR(r.z, c.znone, 1e-10);
    EXPECT_NEAR(r.dmean / c.dmean, 1, 1e-12);
    EXPECT_TRUE(neighbour::report(r).contains("There is statistically significant overdispersion<br>"));
    ASSERT_TRUE(neighbour::compute(x, y, N, neighbour::SmallestRectangle, neighbour::Donnelly, r));
    EXPECT_NEAR(r.R, c.rdonnelly, 1e-12);
    ASSERT_TRUE(neighbour::compute(x, y, N, neighbour::ConvexHull, neighbour::WrapAround, r));
    EXPECT_GT(r.R, 1.5);
  }
  neighbour::Result home;
  TarrayD x = onebased(kLatticeX), y = onebased(kLatticeY);
  ASSERT_TRUE(neighbour::compute(x, y, N, neighbour::ConvexHull, neighbour::Donnelly, home));
  for (const int k : {-1000, -600, -60, 60, 600, 1000}) {
    SCOPED_TRACE(k);
    TarrayD sx = x, sy = y;
    for (int i = 1; i <= N; ++i) {
      sx[i] = std::ldexp(x[i], k);
      sy[i] = std::ldexp(y[i], k);
    }
    neighbour::Result r;
    ASSERT_TRUE(neighbour::compute(sx, sy, N, neighbour::ConvexHull, neighbour::Donnelly, r));
    EXPECT_EQ(r.R, home.R);
    EXPECT_EQ(r.z, home.z);
    EXPECT_EQ(r.dmean, std::ldexp(home.dmean, k));
    EXPECT_EQ(r.delta, std::ldexp(home.delta, k));
    for (int i = 1; i <= N; ++i) {
      EXPECT_EQ(r.nndists[i], std::ldexp(home.nndists[i], k));
      EXPECT_EQ(r.directions[i], home.directions[i]);
    }
  }
}

// The nearest distance and the axial direction of every point by comparing all pairs, the first
// of equal distances winning.
void fullscan(const TarrayD& x, const TarrayD& y, int N, bool wrap, double tw, double th, TarrayD& dist, TarrayD& dir)
{
  dist = newvector(N);
  dir = newvector(N);
  for (int i = 1; i <= N; ++i) {
    double best = 1e10;
    for (int j = 1; j <= N; ++j) {
      if (j == i) continue;
      double dx = std::fabs(x[i] - x[j]), dy = std::fabs(y[i] - y[j]);
      if (wrap) {
        if (dx > tw - dx) dx = tw - dx;
        if (dy > th - dy) dy = th - dy;
      }
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d < best) {
        best = d;
        double a = std::atan2(y[i] - y[j], x[i] - x[j]) * 180 / 3.141592653589793;
        while (a > 180) a -= 180;
        while (a < 0) a += 180;
        dir[i] = a;
      }
    }
    dist[i] = best;
  }
}

TEST(Neighbour, BucketSearchMatchesAFullScan)
{
  setrandomseed(-5);
  struct Pattern {
    const char* name;
    TarrayD x, y;
  };
  std::vector<Pattern> patterns;
  {
    // Uniform, strongly clustered with coincident points, and a lattice full of ties.
    Pattern u{"uniform", newvector(1500), newvector(1500)};
    for (int i = 1; i <= 1500; ++i) {
      u.x[i] = 1000 * randomuniform();
      u.y[i] = 30 * randomuniform();
    }
    patterns.push_back(u);
    Pattern c{"clustered", newvector(800), newvector(800)};
    for (int i = 1; i <= 800; ++i) {
      const bool left = i % 3 != 0;
      c.x[i] = (left ? 5 : 900) + (i % 7 == 0 ? 0 : randomuniform());
      c.y[i] = (left ? 5 : 400) + (i % 7 == 0 ? 0 : randomuniform());
    }
    patterns.push_back(c);
    Pattern l{"lattice", newvector(400), newvector(400)};
    for (int i = 1; i <= 400; ++i) {
      l.x[i] = (i - 1) % 20 * 2.5;
      l.y[i] = (i - 1) / 20 * 2.5;
    }
    patterns.push_back(l);
  }
  for (const Pattern& p : patterns)
    for (bool wrap : {false, true}) {
      SCOPED_TRACE(std::string(p.name) + (wrap ? " wrap" : ""));
      const int N = highindex(p.x);
      neighbour::Result r;
      ASSERT_TRUE(neighbour::compute(p.x, p.y, N, neighbour::SmallestRectangle,
                                     wrap ? neighbour::WrapAround : neighbour::NoCorrection, r));
      TarrayD d, a;
      fullscan(p.x, p.y, N, wrap, neighbour::torusside(r.W, N), neighbour::torusside(r.H, N), d, a);
      int wrong = 0;
      for (int i = 1; i <= N; ++i)
        if (std::fabs(d[i] - r.nndists[i]) > 1e-12 || a[i] != r.directions[i]) ++wrong;
      EXPECT_EQ(wrong, 0);
    }
}

TEST(Neighbour, AreasAndLattice)
{
  // A right triangle with legs 3 and 4.
  const TarrayD tx = onebased({0, 3, 0}), ty = onebased({0, 0, 4});
  neighbour::Result r;
  ASSERT_TRUE(neighbour::compute(tx, ty, 3, neighbour::ConvexHull, neighbour::NoCorrection, r));
  EXPECT_DOUBLE_EQ(r.A, 6);
  ASSERT_TRUE(neighbour::compute(tx, ty, 3, neighbour::SmallestRectangle, neighbour::NoCorrection, r));
  EXPECT_DOUBLE_EQ(r.A, 12);
  // Points on the hull's edges and inside add nothing.
  EXPECT_DOUBLE_EQ(neighbour::convexarea(onebased({0, 1, 2, 2, 2, 1, 0, 0, 1}), onebased({0, 0, 0, 1, 2, 2, 2, 1, 1})), 4);
  // The same far from the origin (seconds since 1970): the products of coordinates cancel.
  const double t0 = 1.7e9;
  EXPECT_DOUBLE_EQ(neighbour::convexarea(onebased({t0, t0 + 2, t0 + 2, t0}), onebased({t0, t0, t0 + 2, t0 + 2})), 4);

  // A 10 x 10 lattice without correction: every distance the spacing, R = 2n/(n - 1).
  TarrayD lx = newvector(100), ly = newvector(100);
  for (int i = 1; i <= 100; ++i) {
    lx[i] = (i - 1) % 10 * 3.0;
    ly[i] = (i - 1) / 10 * 3.0;
  }
  ASSERT_TRUE(neighbour::compute(lx, ly, 100, neighbour::ConvexHull, neighbour::NoCorrection, r));
  EXPECT_DOUBLE_EQ(r.A, 27 * 27);
  EXPECT_NEAR(r.R, 20.0 / 9, 1e-12);
  EXPECT_TRUE(neighbour::report(r).contains("There is statistically significant overdispersion<br>"));

  // The same lattice wholly beyond ±2^31, on either side: the same extent, area and statistics.
  neighbour::Result home;
  ASSERT_TRUE(neighbour::compute(lx, ly, 100, neighbour::SmallestRectangle, neighbour::Donnelly, home));
  for (const double shift : {3e9, -3e9, 1e12}) {
    SCOPED_TRACE(shift);
    TarrayD sx = lx, sy = ly;
    for (int i = 1; i <= 100; ++i) {
      sx[i] += shift;
      sy[i] -= shift;
    }
    for (const int edge : {neighbour::Donnelly, neighbour::WrapAround}) {
      ASSERT_TRUE(neighbour::compute(sx, sy, 100, neighbour::SmallestRectangle, edge, r));
      EXPECT_DOUBLE_EQ(r.W, 27);
      EXPECT_DOUBLE_EQ(r.H, 27);
    }
    ASSERT_TRUE(neighbour::compute(sx, sy, 100, neighbour::SmallestRectangle, neighbour::Donnelly, r));
    EXPECT_DOUBLE_EQ(r.A, home.A);
    EXPECT_NEAR(r.R, home.R, 1e-9);
    EXPECT_NEAR(r.z, home.z, 1e-9);
  }
}

TEST(Neighbour, ExtentsBeyondTheRangeOfNumbersAreRefused)
{
  struct Case {
    std::vector<double> x, y;
    bool accepted;
  };
  const Case cases[] = {
      {{-1e308, 1e308, 0}, {0, 1, 2}, false},            // the width overflows
      {{0, 1e200, 2}, {0, 1, 1e200}, false},             // the squared distances overflow
      {{1.7e308, 1.6e308, 1.65e308}, {0, 1, 2}, false},  // no room around the points
      {{-3e9, -3e9 + 5, -3e9 + 1}, {4e12, 4e12, 4e12 + 2}, true},
      {{0, 1e150, 2}, {0, 1, 1e150}, true},
  };
  for (const Case& c : cases) {
    const TarrayD x = onebased(c.x), y = onebased(c.y);
    const pointpattern::Extent e = pointpattern::extent(x, y, 3);
    EXPECT_EQ(e.xmin, *std::min_element(c.x.begin(), c.x.end()));
    EXPECT_EQ(e.ymax, *std::max_element(c.y.begin(), c.y.end()));
    QString message;
    EXPECT_EQ(pointpattern::finiteextent(x, y, 3, message), c.accepted) << c.x[1];
    EXPECT_EQ(message, c.accepted ? QString()
                                  : QStringLiteral("The coordinates are too large: their distances are not finite numbers"));
  }
}

TEST(Neighbour, TheTorusNeverFoldsTheExtremePointsTogether)
{
  // The leftmost and rightmost points share y: on a torus of the extent itself they would be at
  // distance 0. The torus is widened by one mean spacing, 2W/(n - 1).
  const TarrayD x = onebased({0, 10, 4, 6}), y = onebased({5, 5, 0, 10});
  neighbour::Result r;
  ASSERT_TRUE(neighbour::compute(x, y, 4, neighbour::SmallestRectangle, neighbour::WrapAround, r));
  const double tw = 10 * 5.0 / 3, th = 10 * 5.0 / 3;
  EXPECT_DOUBLE_EQ(r.A, tw * th);
  EXPECT_NEAR(r.nndists[1], std::min(tw - 10, std::hypot(4, 5)), 1e-12);
  EXPECT_GT(r.nndists[1], 0);
  EXPECT_NEAR(r.delta, std::sqrt(tw * th / 4) / 2, 1e-12);
}

TEST(Neighbour, ZeroAreaDirectionsAndCoincidentPoints)
{
  neighbour::Result r;
  // Collinear points under the convex hull, also with the torus; coincident points.
  EXPECT_FALSE(neighbour::compute(onebased({0, 1, 2}), onebased({0, 1, 2}), 3, neighbour::ConvexHull, neighbour::NoCorrection, r));
  EXPECT_FALSE(neighbour::compute(onebased({0, 1, 2}), onebased({0, 1, 2}), 3, neighbour::ConvexHull, neighbour::WrapAround, r));
  EXPECT_FALSE(neighbour::compute(onebased({1, 1}), onebased({2, 2}), 2, neighbour::ConvexHull, neighbour::NoCorrection, r));
  // All y equal under the rectangle.
  EXPECT_FALSE(neighbour::compute(onebased({0, 1, 5}), onebased({2, 2, 2}), 3, neighbour::SmallestRectangle, neighbour::NoCorrection, r));
  EXPECT_EQ(r.N, 0);

  // Two points under the rectangle: each the other's neighbour.
  ASSERT_TRUE(neighbour::compute(onebased({0, 3}), onebased({0, 4}), 2, neighbour::SmallestRectangle, neighbour::NoCorrection, r));
  EXPECT_DOUBLE_EQ(r.nndists[1], 5);
  EXPECT_DOUBLE_EQ(r.nndists[2], 5);

  // A north-south pair gives 90 for both; an east-west pair 0 or 180 by the neighbour's side.
  ASSERT_TRUE(neighbour::compute(onebased({0, 0, 50, 54}), onebased({0, 1, 30, 30}), 4, neighbour::SmallestRectangle,
                                 neighbour::NoCorrection, r));
  EXPECT_DOUBLE_EQ(r.directions[1], 90);
  EXPECT_DOUBLE_EQ(r.directions[2], 90);
  EXPECT_DOUBLE_EQ(r.directions[3], 180);
  EXPECT_DOUBLE_EQ(r.directions[4], 0);

  // Twins at three places: every distance 0, still a result.
  ASSERT_TRUE(neighbour::compute(onebased({0, 0, 1, 1, 0, 0}), onebased({0, 0, 0, 0, 1, 1}), 6, neighbour::ConvexHull,
                                 neighbour::NoCorrection, r));
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(r.nndists[i], 0);
}

TEST(Neighbour, PointReader)
{
  auto column = [](std::vector<double> v) {
    auto c = std::make_unique<Tcolumn>();
    c->nall = static_cast<int>(v.size());
    c->vec = onebased(v);
    return c;
  };
  struct Case {
    std::vector<std::vector<double>> cols;
    const char* message; // null: accepted
    int N;
  };
  const double m = MISSING_VALUE;
  const Case cases[] = {
      {{{1, 2, 3}}, "Two columns must be selected", 0},
      {{{1, 2}, {1, 2}, {1, 2}}, "Two columns must be selected", 0},
      {{{1, 2, 3}, {1, 2}}, "Columns of different lengths", 0},
      {{{1, m, 3}, {m, 2, 4}}, "More than one value pair must be given", 0},
      {{{1, m, 3, 5}, {7, 2, 4, m}}, nullptr, 2},
  };
  for (const Case& c : cases) {
    Tcolumns cols;
    for (const auto& v : c.cols) cols.columnlist.push_back(column(v).release());
    cols.numcolumns = static_cast<int>(c.cols.size());
    TarrayD x, y;
    int N = 0;
    QString message;
    const bool ok = pointpattern::readpoints(cols, x, y, N, message);
    EXPECT_EQ(ok, c.message == nullptr);
    if (c.message) {
      EXPECT_EQ(messagerule(message), QString::fromLatin1(c.message));
    } else {
      EXPECT_EQ(N, c.N);
      ASSERT_EQ(highindex(x), 2);
      EXPECT_EQ(x[1], 1);
      EXPECT_EQ(x[2], 3);
      EXPECT_EQ(y[1], 7);
      EXPECT_EQ(y[2], 4);
    }
    for (TcolumnP p : cols.columnlist) delete p;
    cols.columnlist.clear();
  }
}

} // namespace
