// The nets: projections against their closed forms and their inverse, the clipping to the net's
// circle, the edge crossings of a contour, and Kamb counts by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analyses/spatial/stereonet.h"

namespace {

using namespace stereonet;
constexpr double pi = std::numbers::pi;

TEST(Stereonet, ProjectionsAgainstClosedForms)
{
  // Trend t, plunge p (downward): equal area at radius sqrt(2) sin((90 - p) / 2), equal angle at
  // tan((90 - p) / 2), both along the trend (north up, east right).
  const double table[][2] = {{0, 90}, {0, 0}, {90, 30}, {135, 45}, {200, 10}, {300, 75}, {45, -30}};
  for (const auto& row : table) {
    SCOPED_TRACE(row[0] * 1000 + row[1]);
    double t = row[0] * pi / 180, p = row[1] * pi / 180;
    const double dx = std::cos(p) * std::sin(t), dy = std::cos(p) * std::cos(t), dz = -std::sin(p);
    if (p < 0) { // drawn at the antipode
      p = -p;
      t += pi;
    }
    const double colat = pi / 2 - p;
    const double ra = std::sqrt(2.0) * std::sin(colat / 2), rs = std::tan(colat / 2);
    double x, y;
    ASSERT_TRUE(SphereProject2(dx, dy, dz, x, y, EqualArea));
    EXPECT_NEAR(x, ra * std::sin(t), 1e-12);
    EXPECT_NEAR(y, ra * std::cos(t), 1e-12);
    double bx, by, bz;
    SphereBProject(x, y, EqualArea, bx, by, bz);
    ASSERT_TRUE(SphereProject2(dx, dy, dz, x, y, EqualAngle));
    EXPECT_NEAR(x, rs * std::sin(t), 1e-12);
    EXPECT_NEAR(y, rs * std::cos(t), 1e-12);
    // The inverse gives back the lower-hemisphere vector.
    const double s = row[1] < 0 ? -1 : 1;
    EXPECT_NEAR(bx, s * dx, 1e-12);
    EXPECT_NEAR(by, s * dy, 1e-12);
    EXPECT_NEAR(bz, s * dz, 1e-12);
    SphereBProject(x, y, EqualAngle, bx, by, bz);
    EXPECT_NEAR(bx, s * dx, 1e-12);
    EXPECT_NEAR(bz, s * dz, 1e-12);
  }
  double x, y;
  EXPECT_TRUE(SphereProject2(0, 0, 1, x, y, EqualArea)); // upward vertical: its antipode, the centre
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_FALSE(SphereProject2(std::nan(""), 0, std::nan(""), x, y, EqualArea));
  // 30 degrees below the horizontal.
  SphereProject2(std::cos(pi / 6), 0, -0.5, x, y, EqualArea);
  EXPECT_NEAR(x, std::sqrt(0.5), 1e-12);
  SphereProject2(std::cos(pi / 6), 0, -0.5, x, y, EqualAngle);
  EXPECT_NEAR(x, std::tan(pi / 6), 1e-12);
}

TEST(Stereonet, ClippingAndCrossings)
{
  struct Case {
    double x1, y1, x2, y2;
    bool kept;
    double cx1, cy1, cx2, cy2;
  } cases[] = {
      {-0.5, 0, 0.5, 0, true, -0.5, 0, 0.5, 0},  // inside: unchanged
      {-2, 0, 2, 0, true, -1, 0, 1, 0},          // across: cut at the circle
      {0, 0, 0, 3, true, 0, 0, 0, 1},            // leaving
      {2, 2, 3, 3, false, 0, 0, 0, 0},           // beyond one side of the square
      {0.9, 0.9, 1.1, 0.7, false, 0, 0, 0, 0},   // in the square's corner, outside the circle
      {-2, 1, 2, 1, false, 0, 0, 0, 0},          // tangent
  };
  for (const Case& c : cases) {
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(ClipLineCircle(x1, y1, x2, y2, 1), c.kept) << c.x1 << " " << c.y1;
    if (!c.kept) continue;
    EXPECT_NEAR(x1, c.cx1, 1e-12);
    EXPECT_NEAR(y1, c.cy1, 1e-12);
    EXPECT_NEAR(x2, c.cx2, 1e-12);
    EXPECT_NEAR(y2, c.cy2, 1e-12);
  }

  double x = 0, y = 0;
  EXPECT_TRUE(Interpolate(0, 0, 1, 1, 0, 3, 2, x, y));
  EXPECT_DOUBLE_EQ(x, 0.5);
  EXPECT_FALSE(Interpolate(0, 0, 1, 1, 0, 3, 5, x, y));
  // A level on a node: the edge starting there crosses, the edge ending there does not.
  EXPECT_TRUE(Interpolate(0, 0, 2, 1, 0, 3, 2, x, y));
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_FALSE(Interpolate(1, 0, 3, 0, 0, 2, 2, x, y));
}

TEST(Stereonet, KambCountsByHand)
{
  // Two data at the downward vertical, inverse-area smoothing with sigma 1: A = 1/3, d = 2/3,
  // c = 6, b = sqrt(2 * 1/3 * 2/3). The centre node sees l = 1 twice: (2 * 6 * 1/3 - 0.5) / b.
  const std::vector<Direction> data = {{0, 0, -1}, {0, 0, 1}};
  Grid grid;
  double zmin, zmax;
  GridKamb(data, 1, InverseArea, EqualArea, 3, grid, zmin, zmax);
  const double b = std::sqrt(2 * (1.0 / 3) * (2.0 / 3));
  EXPECT_NEAR(grid[1][1], (4 - 0.5) / b, 1e-12);
  // Node (1, 0) on the primitive: the data are horizontal to it, nothing counts.
  EXPECT_NEAR(grid[1][0], -0.5 / b, 1e-12);
  EXPECT_NEAR(zmax, grid[1][1], 1e-12);
  EXPECT_NEAR(zmin, -0.5 / b, 1e-12);
  // Squared and exponential kernels at the centre.
  GridKamb(data, 1, InverseAreaSquared, EqualArea, 3, grid, zmin, zmax);
  EXPECT_NEAR(grid[1][1], (2 * 27 * (1.0 / 9) - 0.5) / b, 1e-12);
  GridKamb(data, 1, Exponential, EqualArea, 3, grid, zmin, zmax);
  const double c = 2 * (2 + 1.0), be = std::sqrt(2 * (c / 2 - 1) / (c * c));
  EXPECT_NEAR(grid[1][1], (2 - 0.5) / be, 1e-12);

  // A uniform-ish sample puts the nodes inside the net near sigma = 3 standard deviations.
  std::vector<Direction> spread;
  for (int i = 0; i < 400; ++i) {
    const double z = -(i + 0.5) / 400, r = std::sqrt(1 - z * z), a = i * 2.399963229728653;
    spread.push_back({r * std::cos(a), r * std::sin(a), z});
  }
  GridKamb(spread, 3, InverseArea, EqualArea, 11, grid, zmin, zmax);
  const double A = 9.0 / 409;
  EXPECT_NEAR(grid[5][5], (400 * A - 0.5) / std::sqrt(400 * A * (1 - A)), 0.4);

  // One oblique datum under a narrow kernel reaches no node: every density is below zero, and
  // the range is the grid's own (its top once stayed at a starting value of 1e-30).
  const double r3 = 1 / std::sqrt(3.0);
  GridKamb({{r3, r3, -r3}}, 0.1, InverseAreaSquared, EqualArea, 3, grid, zmin, zmax);
  double lo = grid[0][0], hi = grid[0][0];
  for (const auto& row : grid)
    for (double v : row) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  EXPECT_LT(hi, 0);
  EXPECT_EQ(zmax, hi);
  EXPECT_EQ(zmin, lo);

  // Asked before every row of nodes with the share done: a stop leaves at once; a run told to go
  // on gives the grid of the plain call.
  std::vector<double> shares;
  const auto until = [&](double stopat) {
    return [&shares, stopat](double f) {
      shares.push_back(f);
      return f < stopat;
    };
  };
  EXPECT_FALSE(GridKamb(spread, 3, InverseArea, EqualArea, 10, grid, zmin, zmax, until(0.5)));
  EXPECT_EQ(shares, (std::vector<double>{0, 0.1, 0.2, 0.3, 0.4, 0.5}));
  Grid plain;
  GridKamb(spread, 3, Exponential, EqualArea, 10, plain, zmin, zmax);
  EXPECT_TRUE(GridKamb(spread, 3, Exponential, EqualArea, 10, grid, zmin, zmax, until(2)));
  EXPECT_EQ(grid, plain);
}

} // namespace
