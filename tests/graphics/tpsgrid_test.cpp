/*
 * Runs grtpsgrid on fresh contexts and inspects what it leaves there: the polygons in grobjects
 * and the colour scale fields. The warp is given by pairs of one-based landmark vectors, so a test
 * copies the shared reference points and moves the copies to make its target. An identity warp
 * pins cell order and corners, a scaling and a bent warp pin the area factors, and unsolvable
 * landmarks must leave the context as it was.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <vector>

#include "graphics/grdraw.h"
#include "graphics/tpsgrid.h"
#include "numerics/hooks.h"
#include "onebased.h"

namespace {

// The destructor frees the context at the end of a test, also when a failed ASSERT returns early.
struct Context {
  grcontextP grc = grcreate(QImage(400, 400, QImage::Format_ARGB32), nullptr);
  ~Context() { grfree(grc); }
};

const TarrayD refx = onebased({0.0, 4.0, 4.5, 1.0, 2.2}), refy = onebased({0.0, 0.5, 3.5, 4.0, 1.8});

TEST(GrTpsGrid, IdentityWarpAddsTheRegularGridInOrder)
{
  Context c;
  const double xs = 0.0, ys = 0.0, xe = 4.0, ye = 2.0;
  ASSERT_TRUE(grtpsgrid(c.grc, refx, refy, refx, refy, 5, false, xs, ys, xe, ye, 20));
  ASSERT_EQ(c.grc->grobjects.size(), 361u);
  const double dx = (xe - xs) / 19, dy = (ye - ys) / 19;
  for (int i = 0; i < 19; ++i)
    for (int j = 0; j < 19; ++j) {
      // The x index i is the slow one and j runs fastest, so cell (2, 3) is object 2 * 19 + 3 =
      // 41.
      const grobject& o = *c.grc->grobjects[static_cast<std::size_t>(i * 19 + j)];
      EXPECT_EQ(o.otyp, otype::Polygon);
      EXPECT_EQ(o.tag, 0);
      EXPECT_EQ(o.Color, 0xFF0000FFu);
      EXPECT_EQ(o.style, TStrokeDash::Solid);
      EXPECT_FALSE(o.nostroke);
      EXPECT_TRUE(o.colormapped);
      EXPECT_FALSE(o.transparent);
      EXPECT_EQ(o.fillColor, 0u);
      EXPECT_TRUE(o.force_nofill);
      EXPECT_EQ(o.fillValue, 0.0);
      ASSERT_EQ(o.pointlistx.size(), 4u);
      ASSERT_EQ(o.pointlisty.size(), 4u);
      // Corners (i, j), (i+1, j), (i+1, j+1), (i, j+1).
      const int ci[] = {i, i + 1, i + 1, i}, cj[] = {j, j, j + 1, j + 1};
      for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(o.pointlistx[k], xs + ci[k] * dx, 1e-10);
        EXPECT_NEAR(o.pointlisty[k], ys + cj[k] * dy, 1e-10);
      }
    }
  EXPECT_FALSE(c.grc->colorscale);
}

TEST(GrTpsGrid, JacobianFillsCellsAndSetsTheColourScale)
{
  Context c;
  // Scaling by 2 about the origin: every cell's area factor is 4.
  TarrayD tx = refx, ty = refy;
  for (int k = 1; k <= 5; ++k) {
    tx[k] *= 2.0;
    ty[k] *= 2.0;
  }
  const double xs = -1.0, ys = -1.0, xe = 5.0, ye = 5.0;
  // Two grid points a side make one cell over the whole square from -1 to 5, whose corners map to
  // -2 and 10.
  ASSERT_TRUE(grtpsgrid(c.grc, refx, refy, tx, ty, 5, true, xs, ys, xe, ye, 2));
  ASSERT_EQ(c.grc->grobjects.size(), 1u);
  const grobject& o = *c.grc->grobjects[0];
  EXPECT_EQ(o.fillColor, 0xFF808080u);
  EXPECT_FALSE(o.force_nofill);
  EXPECT_NEAR(o.fillValue, 4.0, 1e-10);
  const std::vector<double> wantx{-2.0, 10.0, 10.0, -2.0}, wanty{-2.0, -2.0, 10.0, 10.0};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(o.pointlistx[k], wantx[k], 1e-10);
    EXPECT_NEAR(o.pointlisty[k], wanty[k], 1e-10);
  }
  EXPECT_TRUE(c.grc->colorscale);
  EXPECT_NEAR(c.grc->colorscalemin, 4.0, 1e-10);
  EXPECT_NEAR(c.grc->colorscalemax, 4.0, 1e-10);

  // A bent warp: the range spans the factors of all grid points, and the cells carry theirs.
  Context bent;
  TarrayD bx = refx, by = refy;
  // Moving a single landmark makes the warp non-affine, so the area factor varies over the grid
  // and the limits must differ.
  bx[5] += 0.6;
  by[5] -= 0.4;
  ASSERT_TRUE(grtpsgrid(bent.grc, refx, refy, bx, by, 5, true, xs, ys, xe, ye, 6));
  ASSERT_EQ(bent.grc->grobjects.size(), 25u);
  double lo = 1e300, hi = -1e300;
  for (const auto& cell : bent.grc->grobjects) {
    lo = std::min(lo, cell->fillValue);
    hi = std::max(hi, cell->fillValue);
  }
  // The 6 by 6 points have 36 factors but there are only 25 cells, so the limits may lie outside
  // the cells' own range.
  EXPECT_LE(bent.grc->colorscalemin, lo);
  EXPECT_GE(bent.grc->colorscalemax, hi);
  EXPECT_LT(bent.grc->colorscalemin, bent.grc->colorscalemax);
  // Drawing the filled grid works with the graph engine's usual pass.
  bent.grc->xscalestart = -2;
  bent.grc->xscaleend = 7;
  bent.grc->yscalestart = -2;
  bent.grc->yscaleend = 7;
  EXPECT_TRUE(grdraw(bent.grc));

  // Without the Jacobian the colour scale is switched off and its limits stay.
  ASSERT_TRUE(grtpsgrid(c.grc, refx, refy, tx, ty, 5, false, xs, ys, xe, ye, 3));
  EXPECT_FALSE(c.grc->colorscale);
  EXPECT_NEAR(c.grc->colorscalemin, 4.0, 1e-10);
  EXPECT_NEAR(c.grc->colorscalemax, 4.0, 1e-10);
  // A second call appends to the first grid: one old cell plus the 2 by 2 cells between three
  // points a side.
  EXPECT_EQ(c.grc->grobjects.size(), 1u + 4u);
}

TEST(GrTpsGrid, FailedSolveAddsNoGrid)
{
  Context c;
  c.grc->colorscale = true;
  // The Jacobian is asked for below, so a scale written before the solve failed would replace this
  // marker.
  c.grc->colorscalemin = -3.0;
  // The landmarks lie on the line y = x, which leaves the affine part of the spline undetermined
  // and the system singular.
  const TarrayD lx = onebased({0.0, 1.0, 2.0}), ly = onebased({0.0, 1.0, 2.0});
  MessageCollector messages;
  const double xs = 0.0, ys = 0.0, xe = 1.0, ye = 1.0;
  EXPECT_FALSE(grtpsgrid(c.grc, lx, ly, lx, ly, 3, true, xs, ys, xe, ye, 10));
  EXPECT_EQ(messages.messages().size(), 1u);
  EXPECT_TRUE(c.grc->grobjects.empty());
  EXPECT_TRUE(c.grc->colorscale);
  EXPECT_EQ(c.grc->colorscalemin, -3.0);
  // No landmarks at all.
  const TarrayD none = newvector(0);
  EXPECT_FALSE(grtpsgrid(c.grc, none, none, none, none, 0, false, xs, ys, xe, ye, 10));
  EXPECT_TRUE(c.grc->grobjects.empty());
}

} // namespace
