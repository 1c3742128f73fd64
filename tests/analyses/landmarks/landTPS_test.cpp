// The thin-plate spline of the deformation window against scipy's RBFInterpolator at grid nodes,
// its expansion factors against finite differences, principal strains of known affine maps, and
// the picture: grid box, singular systems, links beyond the landmarks.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/landTPS.h"
#include "numerics/tpswarp.h"

#include "landmarks/landTPS.inc"

namespace {

constexpr int kK = 6;

// Row 1 the source, row 2 the target.
TarrayDD twoshapes(const std::vector<double>& a, const std::vector<double>& b, int k)
{
  TarrayDD arr = newmatrix(2, 2 * k);
  for (int j = 1; j <= 2 * k; ++j) {
    arr[1][j] = a[static_cast<std::size_t>(j - 1)];
    arr[2][j] = b[static_cast<std::size_t>(j - 1)];
  }
  return arr;
}

TEST(LandTPS, SplineAndExpansionFactorsMatchScipy)
{
  const TarrayDD arr = twoshapes(kTpsSource, kTpsTarget, kK);
  TarrayD fx, fy, tx, ty;
  landTPS::configuration(arr, 2, kK, 1, fx, fy);
  landTPS::configuration(arr, 2, kK, 2, tx, ty);
  TarrayDD B;
  ASSERT_TRUE(tpssolve(fx, fy, tx, ty, kK, B));
  const TpsGrid g = tpsmapgrid(fx, fy, kK, B, true, kTpsGridBox[0], kTpsGridBox[1], kTpsGridBox[2], kTpsGridBox[3], 5);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      const std::size_t n = static_cast<std::size_t>(i * 5 + j);
      EXPECT_NEAR(g.at(g.x, i, j), kTpsMapped[2 * n], 1e-9);
      EXPECT_NEAR(g.at(g.y, i, j), kTpsMapped[2 * n + 1], 1e-9);
      EXPECT_NEAR(g.at(g.factor, i, j), kTpsJacobian[n], 1e-6);
      double X, Y;
      landTPS::tpsvalue(fx, fy, kK, B, g.at(g.x, 0, 0) * 0 + kTpsGridBox[0] + i * (kTpsGridBox[2] - kTpsGridBox[0]) / 4,
                        kTpsGridBox[1] + j * (kTpsGridBox[3] - kTpsGridBox[1]) / 4, X, Y);
      EXPECT_NEAR(X, kTpsMapped[2 * n], 1e-9);
      EXPECT_NEAR(Y, kTpsMapped[2 * n + 1], 1e-9);
    }
  // The spline interpolates.
  for (int p = 1; p <= kK; ++p) {
    double X, Y;
    landTPS::tpsvalue(fx, fy, kK, B, fx[p], fy[p], X, Y);
    EXPECT_NEAR(X, tx[p], 1e-10);
    EXPECT_NEAR(Y, ty[p], 1e-10);
  }
}

TEST(LandTPS, PrincipalStrainsOfAffineMaps)
{
  // The strains are relative to the stretch of the baseline (the mapped x direction).
  struct Case {
    const char* name;
    double a11, a12, a21, a22;
    double s1, s2;
  } cases[] = {{"identity", 1, 0, 0, 1, 1, 1},
               {"uniform scale", 3, 0, 0, 3, 1, 1},
               {"rotation", 0, -1, 1, 0, 1, 1},
               {"stretch y", 1, 0, 0, 2, 2, 1},
               {"stretch x", 2, 0, 0, 1, 1, 0.5}};
  const std::vector<double> src = {0, 0, 1, 0, 0, 1, 1, 1.2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> tgt(8);
    for (int p = 0; p < 4; ++p) {
      tgt[2 * p] = c.a11 * src[2 * p] + c.a12 * src[2 * p + 1] + 0.5;
      tgt[2 * p + 1] = c.a21 * src[2 * p] + c.a22 * src[2 * p + 1] - 1;
    }
    const TarrayDD arr = twoshapes(src, tgt, 4);
    TarrayD fx, fy, tx, ty;
    landTPS::configuration(arr, 2, 4, 1, fx, fy);
    landTPS::configuration(arr, 2, 4, 2, tx, ty);
    TarrayDD B;
    ASSERT_TRUE(tpssolve(fx, fy, tx, ty, 4, B));
    const landTPS::Strain s = landTPS::principalstrain(fx, fy, 4, B, 0.3, 0.4);
    EXPECT_NEAR(s.s1, c.s1, 1e-6);
    EXPECT_NEAR(s.s2, c.s2, 1e-6);
    EXPECT_NEAR(std::hypot(s.u1x, s.u1y), 1, 1e-9);
  }
}

TEST(LandTPS, PlotBoxSingularSystemsAndLinks)
{
  grcontextP grc = grcreate(QImage(381, 369, QImage::Format_ARGB32), nullptr);
  const TarrayDD arr = twoshapes(kTpsSource, kTpsTarget, kK);
  landTPS::Options o;
  o.to = 2;
  o.gridlines = 4;
  o.jacobian = true;
  o.strains = true;
  landTPS::Box box;
  scripted().clear();
  // Links beyond the six landmarks are skipped.
  const landlink3d::Links links = {{1, 2}, {2, 3, 9}, {1, 7}, {3, 4, 5}};
  ASSERT_TRUE(landTPS::plot(grc, arr, 2, kK, links, o, box));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // From the mean shape: the box spans the mean and the target.
  EXPECT_DOUBLE_EQ(box.xstart, -0.2);
  EXPECT_DOUBLE_EQ(box.xend, 2.3);
  int cells = 0, polygons = 0;
  for (const auto& p : grc->grobjects) {
    const grobject& ob = *p;
    if (ob.otyp != otype::Polygon) continue;
    if (ob.tag == 0) ++cells;
    else ++polygons;
  }
  EXPECT_EQ(cells, 9);
  EXPECT_EQ(polygons, 1);
  EXPECT_TRUE(grc->colorscale);
  // A specimen as source keeps the box of the mean-shape drawing.
  o.from = 2;
  o.to = 1;
  const landTPS::Box before = box;
  ASSERT_TRUE(landTPS::plot(grc, arr, 2, kK, links, o, box));
  EXPECT_EQ(box.xstart, before.xstart);
  EXPECT_EQ(box.yend, before.yend);

  // From a specimen to itself the grid is its nodes: the box widened by a quarter of its extent
  // on each side, by half in x alone with "Extend grid x".
  o.from = o.to = 1;
  for (bool extend : {false, true}) {
    o.extendx = extend;
    ASSERT_TRUE(landTPS::plot(grc, arr, 2, kK, links, o, box));
    const grobject* cell = nullptr;
    for (const auto& ob : grc->grobjects)
      if (!cell && ob->otyp == otype::Polygon && ob->tag == 0) cell = ob.get();
    ASSERT_NE(cell, nullptr);
    const double w = box.xend - box.xstart, h = box.yend - box.ystart;
    EXPECT_NEAR(cell->pointlistx[0], box.xstart - (extend ? 0.5 : 0.25) * w, 1e-9);
    EXPECT_NEAR(cell->pointlisty[0], box.ystart - 0.25 * h, 1e-9);
    EXPECT_NEAR(cell->pointlistx[1] - cell->pointlistx[0], (extend ? 2.0 : 1.5) * w / 3, 1e-9);
  }
  o.extendx = false;

  // All source landmarks on one line: the solver says so, the picture has no grid.
  std::vector<double> line = kTpsSource;
  for (int p = 0; p < kK; ++p) line[2 * p + 1] = 2 * line[2 * p];
  const TarrayDD flat = twoshapes(line, kTpsTarget, kK);
  o.from = 1;
  o.to = 2;
  EXPECT_FALSE(landTPS::plot(grc, flat, 2, kK, links, o, box));
  EXPECT_FALSE(scripted().messageTexts().isEmpty());
  for (const auto& ob : grc->grobjects) EXPECT_FALSE(ob->otyp == otype::Polygon && ob->tag == 0);
  EXPECT_FALSE(grc->colorscale);
  grfree(grc);
  scripted().clear();
}

} // namespace
