// Kernel density: the Gaussian map against spatstat, every kernel integrating to 1, the hand
// cases of the uniform kernel and the support's edge, the square box and the proposed radius.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/spatial/kerneldens2d.h"
#include "onebased.h"

namespace {

#include "spatial/kerneldens.inc"

using namespace kerneldens2d;

TEST(KernelDensity, GaussianAgreesWithSpatstat)
{
  const TarrayD x = onebased(kdX), y = onebased(kdY);
  Box b;
  ASSERT_TRUE(boundgridding(x, y, 15, b));
  TarrayDD grid;
  ASSERT_TRUE(kerneldens(x, y, 15, b, kdR, Gaussian, 10, 12, grid, {}));
  ASSERT_EQ(grid.size(), 11u);
  ASSERT_EQ(grid[1].size(), 13u);
  for (int r = 1; r <= 10; ++r)
    for (int i = 1; i <= 12; ++i)
      EXPECT_NEAR(grid[r][i], kdGaussian[(r - 1) * 12 + i - 1], 1e-12 * 0.01) << r << " " << i;
}

// Numerical integration over the plane (a fine midpoint rule over a square wider than the
// support): each kernel is a density.
TEST(KernelDensity, EveryKernelIntegratesToOne)
{
  const double R = 2.0;
  for (int kernel : {Gaussian, Paraboloid, Triangular, Uniform}) {
    const double half = kernel == Gaussian ? 10 * R : R;
    const int n = 2000;
    const double h = 2 * half / n;
    double sum = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double u = -half + (i + 0.5) * h, v = -half + (j + 0.5) * h;
        sum += kernelvalue(kernel, u * u + v * v, R);
      }
    EXPECT_NEAR(sum * h * h, 1.0, 2e-3) << kernel;
  }
  // The grid agrees with the kernel values.
  TarrayDD grid;
  const Box b{0, 4, 0, 4};
  for (int kernel : {Paraboloid, Triangular, Uniform}) {
    kerneldens(onebased({1.3}), onebased({2.2}), 1, b, 1.5, kernel, 5, 5, grid, {});
    EXPECT_NEAR(grid[3][2], kernelvalue(kernel, 0.3 * 0.3 + 0.2 * 0.2, 1.5), 1e-15) << kernel;
  }
}

TEST(KernelDensity, UniformCountsAndTheSupportsEdge)
{
  // Node (2, 2) of a 3 x 3 grid over 0..4: three points within R = 1, one exactly at R, one
  // beyond.
  const Box b{0, 4, 0, 4};
  const TarrayD x = onebased({2, 2.5, 1.6, 3, 2}), y = onebased({2, 2, 1.7, 2, 3.5});
  TarrayDD grid;
  kerneldens(x, y, 5, b, 1.0, Uniform, 3, 3, grid, {});
  EXPECT_NEAR(grid[2][2], 3 / 3.141592653589793, 1e-15);
  // The point at (3, 2), exactly R away, adds nothing to any compact kernel.
  for (int kernel : {Paraboloid, Triangular, Uniform}) {
    TarrayDD one;
    kerneldens(onebased({3}), onebased({2}), 1, b, 1.0, kernel, 3, 3, one, {});
    EXPECT_EQ(one[2][2], 0) << kernel;
  }
  // Asked before every row with the share done, and a stop leaves at once, with either kind of
  // kernel.
  for (int kernel : {Gaussian, Uniform}) {
    std::vector<double> rows;
    EXPECT_TRUE(kerneldens(x, y, 5, b, 1.0, kernel, 4, 10, grid, [&](double f) {
      if (f > 0) rows.push_back(f);
      return true;
    }));
    EXPECT_EQ(rows, (std::vector<double>{0.25, 0.5, 0.75})) << kernel;
    int asked = 0;
    EXPECT_FALSE(kerneldens(x, y, 5, b, 1.0, kernel, 45, 10, grid, [&](double f) { return f == 0 || ++asked < 3; }));
    EXPECT_EQ(asked, 3) << kernel;
  }
}

TEST(KernelDensity, SquareBoxAndProposedRadius)
{
  Box b;
  // Spread only in x: a square of side 1.05 times the x extent, centred on the points.
  ASSERT_TRUE(boundgridding(onebased({2, 10, 6}), onebased({5, 5, 5}), 3, b));
  EXPECT_NEAR(b.maxx - b.minx, 8.4, 1e-12);
  EXPECT_NEAR(b.maxy - b.miny, 8.4, 1e-12);
  EXPECT_NEAR(b.minx + b.maxx, 12, 1e-12);
  EXPECT_NEAR(b.miny + b.maxy, 10, 1e-12);
  EXPECT_NEAR(proposeradius(onebased({2, 10, 6}), onebased({5, 5, 5}), 3), 0.4, 1e-15);
  // All x equal: the radius comes from the y extent, never 0.
  EXPECT_NEAR(proposeradius(onebased({3, 3}), onebased({1, 9}), 2), 0.4, 1e-15);
  // All points at one place: no box.
  b.minx = -1;
  EXPECT_FALSE(boundgridding(onebased({3, 3}), onebased({4, 4}), 2, b));
  EXPECT_EQ(b.minx, -1);
  EXPECT_EQ(proposeradius(onebased({3, 3}), onebased({4, 4}), 2), 0);
}

} // namespace
