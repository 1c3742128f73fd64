/*
 * Checks a thin-plate spline warp against stored reference values and cases with known answers.
 * Most tests follow one path: tpssolve fits coefficients B from reference to target landmarks,
 * then tpsmapgrid uses B with the same reference landmarks to map an N by N grid and, on request,
 * fill in area factors. Landmark arrays and B are indexed from 1, but the grid's arrays from 0. B
 * is used only after tpssolve has returned true, hence the ASSERT around each successful solve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/hooks.h"
#include "numerics/tpswarp.h"
#include "onebased.h"

#include "numerics/tpswarp.inc"

namespace {

TEST(TpsKernel, IsRSquaredLogRAndZeroAtZero)
{
  EXPECT_EQ(tpskernel(0.0), 0.0);
  EXPECT_EQ(tpskernel(1.0), 0.0);
  EXPECT_NEAR(tpskernel(2.0), 4.0 * std::log(2.0), 1e-15);
  // Below r = 1 the logarithm is negative, so the kernel is too: about -0.173 here.
  EXPECT_NEAR(tpskernel(0.5), 0.25 * std::log(0.5), 1e-16);
}

TEST(TpsWarp, MatchesScipyThinPlateSplineAndItsAreaFactor)
{
  const TarrayD rx = onebased(kTpsRefX), ry = onebased(kTpsRefY), tx = onebased(kTpsTargX),
                ty = onebased(kTpsTargY);
  const int n = highindex(rx);
  TarrayDD B;
  ASSERT_TRUE(tpssolve(rx, ry, tx, ty, n, B));
  const TpsGrid g = tpsmapgrid(rx, ry, n, B, true, kTpsRect[0], kTpsRect[1], kTpsRect[2], kTpsRect[3], kTpsN);
  ASSERT_EQ(g.N, kTpsN);
  // These start beyond any expected factor, so the first grid point replaces both.
  double lo = 1e300, hi = -1e300;
  for (int k = 0; k < kTpsN * kTpsN; ++k) {
    EXPECT_NEAR(g.x[k], kTpsMappedX[k], 1e-10) << k;
    EXPECT_NEAR(g.y[k], kTpsMappedY[k], 1e-10) << k;
    EXPECT_NEAR(g.factor[k], kTpsFactor[k], 1e-7) << k;
    lo = std::min(lo, g.factor[k]);
    hi = std::max(hi, g.factor[k]);
  }
  // The range covers every grid point, the last row and column included.
  EXPECT_EQ(g.minfactor, lo);
  EXPECT_EQ(g.maxfactor, hi);
  // The spline interpolates: the reference landmarks go onto the targets.
  for (int k = 1; k <= n; ++k) {
    // The grid's first corner is the landmark itself, so element 0 is its image; the added 1.0
    // only gives the rectangle some extent.
    const TpsGrid one = tpsmapgrid(rx, ry, n, B, false, rx[k], ry[k], rx[k] + 1.0, ry[k] + 1.0, 2);
    EXPECT_NEAR(one.x[0], tx[k], 1e-10);
    EXPECT_NEAR(one.y[0], ty[k], 1e-10);
  }
}

TEST(TpsWarp, IdentityAndScalingWarps)
{
  const TarrayD rx = onebased(kTpsRefX), ry = onebased(kTpsRefY);
  const int n = highindex(rx);
  for (double scale : {1.0, 2.0}) {
    TarrayD tx = rx, ty = ry;
    for (int k = 1; k <= n; ++k) {
      tx[k] *= scale;
      ty[k] *= scale;
    }
    TarrayDD B;
    ASSERT_TRUE(tpssolve(rx, ry, tx, ty, n, B));
    for (int k = 1; k <= n; ++k) {
      // A purely linear map needs no bending, so each landmark's kernel weight vanishes in both
      // output columns.
      EXPECT_NEAR(B[k][1], 0.0, 1e-12);
      EXPECT_NEAR(B[k][2], 0.0, 1e-12);
    }
    // Rows n + 2 and n + 3 hold the linear x and y coefficients; the column picks the output
    // coordinate.
    EXPECT_NEAR(B[n + 2][1], scale, 1e-12);
    EXPECT_NEAR(B[n + 3][2], scale, 1e-12);
    EXPECT_NEAR(B[n + 3][1], 0.0, 1e-12);
    EXPECT_NEAR(B[n + 2][2], 0.0, 1e-12);
    const int N = 7;
    const TpsGrid g = tpsmapgrid(rx, ry, n, B, true, 0.0, 0.0, 4.0, 4.0, N);
    for (int i = 0; i < N; ++i)
      for (int j = 0; j < N; ++j) {
        // Index i runs along x and j along y, both ends included: with scale 2, i = 3 gives 2 * 4
        // * 3 / 6 = 4.
        EXPECT_NEAR(g.at(g.x, i, j), scale * 4.0 * i / (N - 1), 1e-11);
        EXPECT_NEAR(g.at(g.y, i, j), scale * 4.0 * j / (N - 1), 1e-11);
        // Both axes stretch by scale, so area grows by its square: 4 for scale 2.
        EXPECT_NEAR(g.at(g.factor, i, j), scale * scale, 1e-10);
      }
  }
}

TEST(TpsWarp, LandmarkOnAGridPointOrCellCentreTakesNoLogOfZero)
{
  // Grid 0..3 with N = 4: (1, 1) is a grid point, (1.5, 0.5) a cell centre.
  const TarrayD rx = onebased({1.0, 1.5, 3.2, 0.2}), ry = onebased({1.0, 0.5, 2.7, 2.9});
  const TarrayD tx = onebased({1.1, 1.4, 3.0, 0.3}), ty = onebased({0.9, 0.6, 2.9, 2.8});
  TarrayDD B;
  ASSERT_TRUE(tpssolve(rx, ry, tx, ty, 4, B));
  const TpsGrid g = tpsmapgrid(rx, ry, 4, B, true, 0.0, 0.0, 3.0, 3.0, 4);
  // A kernel evaluating 0 * log(0) would give NaN, which spreads through the sum and fails these
  // checks.
  for (int k = 0; k < 16; ++k) {
    EXPECT_TRUE(std::isfinite(g.x[k]));
    EXPECT_TRUE(std::isfinite(g.y[k]));
    EXPECT_TRUE(std::isfinite(g.factor[k]));
  }
  EXPECT_NEAR(g.at(g.x, 1, 1), 1.1, 1e-12);
  EXPECT_NEAR(g.at(g.y, 1, 1), 0.9, 1e-12);
}

TEST(TpsWarp, WithoutJacobianTheFactorsStayZero)
{
  const TarrayD rx = onebased(kTpsRefX), ry = onebased(kTpsRefY);
  TarrayDD B;
  ASSERT_TRUE(tpssolve(rx, ry, onebased(kTpsTargX), onebased(kTpsTargY), highindex(rx), B));
  const TpsGrid g = tpsmapgrid(rx, ry, highindex(rx), B, false, 0.0, 0.0, 1.0, 1.0, 3);
  for (double f : g.factor) EXPECT_EQ(f, 0.0);
  // With no factor computed the range stays inverted, minimum above maximum, so it can't serve as
  // a real range.
  EXPECT_EQ(g.minfactor, 2147483647.0);
  EXPECT_EQ(g.maxfactor, -2147483647.0);
}

TEST(TpsSolve, SingularLandmarksFail)
{
  // Coincident landmarks, all on one line, and none at all.
  struct Case {
    std::vector<double> x, y;
  } cases[] = {
      {{0.0, 1.0, 1.0, 2.0}, {0.0, 1.0, 1.0, 0.0}},
      {{0.0, 1.0, 2.0, 3.0}, {0.0, 1.0, 2.0, 3.0}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    const TarrayD x = onebased(c.x), y = onebased(c.y);
    // Created afresh for each case, so the count below is that case's messages alone.
    MessageCollector messages;
    TarrayDD B;
    // The targets equal the references, so only the landmark layout can cause the failure.
    EXPECT_FALSE(tpssolve(x, y, x, y, highindex(x), B));
    EXPECT_EQ(messages.messages().size(), 1u);
  }
}

} // namespace
