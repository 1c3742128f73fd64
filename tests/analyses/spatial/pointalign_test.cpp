// Point alignments by hand: the local test on doubled angles with its table of critical values,
// the strict radius, the boundary and dispersion rules, and the listed angles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analyses/spatial/pointalign.h"
#include "workbench/cellgrid.h"

namespace {

using namespace pointalign;

constexpr double deg = std::numbers::pi / 180;

// A centre at (50, 50) with neighbours at distance r in the given directions (degrees), inside a
// box spanned by two far corners.
Points star(const std::vector<double>& dirs, double r = 5)
{
  Points p;
  p.vec1 = {0, 50, 0, 100};
  p.vec2 = {0, 50, 0, 100};
  for (double a : dirs) {
    p.vec1.push_back(50 + r * std::cos(a * deg));
    p.vec2.push_back(50 + r * std::sin(a * deg));
  }
  p.NP = static_cast<int>(p.vec1.size()) - 1;
  boundingbox(p);
  return p;
}

TEST(PointAlign, LocalTestOnDoubledAngles)
{
  // Chi-square with 2 degrees of freedom: p = exp(-x / 2) at the modified Rayleigh statistic.
  auto rayleigh = [](int n, double Rbar) {
    return std::exp(-((2 * n - 1) * Rbar * Rbar + n * std::pow(Rbar, 4) / 2) / 2);
  };
  struct {
    std::vector<double> dirs;
    int n;
    double Rbar, p, axis; // axis in degrees, -1: not checked
  } cases[] = {
      {{20, 200}, 2, 1, 0, 20},                        // a line through the centre
      // Two neighbours 180 + d apart: Rbar = cos d, placed in the table's three bands.
      {{0, 188.11}, 2, std::cos(8.11 * deg), 0.07, -1},
      {{0, 183.5}, 2, std::cos(3.5 * deg), 0.03, -1},
      {{0, 181}, 2, std::cos(1 * deg), 0, -1},
      {{0, 90, 180, 270}, 4, 0, 1, -1},               // a cross: no axis
      {{0, 180, 40}, 3, std::hypot(2 + std::cos(80 * deg), std::sin(80 * deg)) / 3, -2, -1}, // below the table
      {{10, 190, 10, 190, 10, 190, 10, 190}, 8, 1, -3, 10}, // beyond the table
      {{-30, 150}, 2, 1, 0, -30},
      {{45}, 1, 0, 1, -1},                            // one neighbour: no test
  };
  for (const auto& c : cases) {
    const Points p = star(c.dirs);
    const Circle r = insidecircle(p, 1, 5.0001);
    SCOPED_TRACE(c.dirs.size());
    EXPECT_EQ(r.n, c.n);
    EXPECT_NEAR(r.Rbar, c.Rbar, 1e-12);
    // The library's incomplete gamma function is good to about 1e-7 relative.
    const double pe = c.p == -2 ? rayleigh(3, c.Rbar) : c.p == -3 ? rayleigh(8, 1) : c.p;
    EXPECT_NEAR(r.p, pe, 1e-7 * pe);
    if (c.axis != -1) {
      EXPECT_NEAR(r.thetabar / deg, c.axis, 1e-9);
    }
    if (c.n >= 2) {
      EXPECT_NEAR(r.mean, 5 / 5.0001, 1e-12);
    }
  }
  // A neighbour at exactly the radius is not counted.
  EXPECT_EQ(insidecircle(star({0, 180}, 5), 1, 5).n, 0);
}

TEST(PointAlign, AlignmentsBoundaryFilterAndTable)
{
  // -30 degrees is listed as 150.
  Points p = star({-30, 150});
  Result r = compute(p, 6, 0.1, false);
  // The neighbours themselves have one neighbour each within 6 (the centre): no test.
  ASSERT_EQ(r.numlines, 1);
  EXPECT_EQ(r.alignindex[1], 1);
  CellGrid g;
  filltable(g, p, r);
  ASSERT_EQ(g.rows(), 2);
  EXPECT_EQ(g.cell(0, 2), "Angle");
  EXPECT_EQ(g.cell(1, 0), "50");
  EXPECT_EQ(g.cell(1, 2), "150");

  // Dispersion filter: the mean distance is 5/6 R, outside (0.6, 0.74); at R = 7, 5/7 inside.
  EXPECT_EQ(compute(p, 6, 0.1, true).numlines, 0);
  EXPECT_EQ(compute(p, 7, 0.1, true).numlines, 1);
  // A radius beyond half the box, or of 0 or less: nothing.
  EXPECT_EQ(compute(p, 51, 0.1, false).numlines, 0);
  EXPECT_EQ(compute(p, 0, 0.1, false).numlines, 0);
  EXPECT_EQ(compute(p, -3, 0.1, false).numlines, 0);
  // The two neighbours lie inside the boundary with one neighbour each: no level lets them pass
  // without a direction of their own.
  EXPECT_EQ(compute(p, 6, 1, false).numlines, 1);
  EXPECT_EQ(compute(p, 6, 1.5, false).numlines, 1);

  // A centre closer than R to the edge is no centre, but counts as a neighbour.
  Points edge;
  edge.vec1 = {0, 3, 2.4, 3.4, 0, 100};
  edge.vec2 = {0, 50, 50, 50, 0, 100};
  edge.NP = 5;
  boundingbox(edge);
  const Circle c = insidecircle(edge, 1, 3.5);
  EXPECT_EQ(c.n, 2);
  EXPECT_EQ(c.p, 0);
  EXPECT_EQ(compute(edge, 3.5, 0.1, false).numlines, 0);
  EXPECT_FALSE(insideboundary(edge, 1, 3.5));
  EXPECT_TRUE(insideboundary(edge, 1, 3));

  // The box of points wholly beyond ±2^31 is theirs, not one reaching back to ±2147483647.
  Points far;
  far.vec1 = {0, -5e9, -4e9, -4.5e9};
  far.vec2 = {0, 3e9, 3.5e9, 4e9};
  far.NP = 3;
  boundingbox(far);
  EXPECT_EQ(far.xmin, -5e9);
  EXPECT_EQ(far.xmax, -4e9);
  EXPECT_EQ(far.ymin, 3e9);
  EXPECT_EQ(far.ymax, 4e9);
}

} // namespace
