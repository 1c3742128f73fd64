// Rose diagrams: bin counts and edges, labels, the equal-area scale, the kernel density curve
// against a script's values, the refusals, and one rose drawn whole.
#include <gtest/gtest.h>

#include <cmath>

#include "graphobjects.h"
#include "grtesthelp.h"
#include "onebased.h"

#include "graphics/rose.inc"

namespace {

double radius(const grobject* o) { return o->r; }

} // namespace

TEST(GrRose, BinsEdgesAndMaxcount)
{
  Graph g = makegraph();
  int maxcount = -1;
  // 0 and 29.9 in bin 1, 30 on the edge in bin 2, 360 in the last bin.
  ASSERT_TRUE(grrose(g.get(), onebased({0, 29.9, 30, 360}), 12, false, false, true, true, false, false, maxcount));
  EXPECT_EQ(maxcount, 2);
  const auto s = ofkind(g.get(), otype::Sector);
  ASSERT_EQ(s.size(), 12u);   // empty bins too
  for (int m = 0; m < 12; ++m) {
    EXPECT_DOUBLE_EQ(s[static_cast<std::size_t>(m)]->a1, m * 30.0);
    EXPECT_DOUBLE_EQ(s[static_cast<std::size_t>(m)]->a2, (m + 1) * 30.0);
    EXPECT_EQ(s[static_cast<std::size_t>(m)]->tag, 1);
    EXPECT_EQ(s[static_cast<std::size_t>(m)]->Color, 0xFFD2B48Cu);
  }
  EXPECT_EQ(radius(s[0]), 2);
  EXPECT_EQ(radius(s[1]), 1);
  EXPECT_EQ(radius(s[11]), 1);
  EXPECT_EQ(radius(s[5]), 0);
  EXPECT_EQ(countkind(g.get(), otype::Polyline), 0);
  // 7 bins: the edges are formed as (i - 1) * 360 / 7.
  Graph h = makegraph();
  grrose(h.get(), onebased({1}), 7, false, false, true, true, false, false, maxcount);
  EXPECT_DOUBLE_EQ(ofkind(h.get(), otype::Sector)[3]->a1, 1080.0 / 7);
}

TEST(GrRose, DrawOffAndRefusals)
{
  Graph g = makegraph();
  int maxcount = -1;
  EXPECT_TRUE(grrose(g.get(), onebased({10, 20, 200}), 4, false, false, false, true, true, true, maxcount));
  EXPECT_EQ(maxcount, 2);
  EXPECT_TRUE(g->grobjects.empty());
  for (int bins : {0, -3}) {
    maxcount = -1;
    EXPECT_FALSE(grrose(g.get(), onebased({10, 20}), bins, false, false, true, true, true, true, maxcount));
    EXPECT_EQ(maxcount, 0);
    EXPECT_TRUE(g->grobjects.empty());
  }
  // An empty sample: all sectors of radius 0, no curve, maxcount 0.
  EXPECT_TRUE(grrose(g.get(), TarrayD(1, 0.0), 6, false, false, true, true, true, true, maxcount));
  EXPECT_EQ(maxcount, 0);
  EXPECT_EQ(countkind(g.get(), otype::Sector), 6);
  EXPECT_EQ(countkind(g.get(), otype::Polyline), 0);
  // Directions outside 0..360 are not counted anywhere (and never index outside the bins).
  Graph h = makegraph();
  EXPECT_TRUE(grrose(h.get(), onebased({-5, 400, NAN, 90}), 4, false, false, true, true, false, false, maxcount));
  EXPECT_EQ(maxcount, 1);
}

TEST(GrRose, NoSpreadDrawsNoCurve)
{
  for (const TarrayD& v : {onebased({45}), onebased({45, 45, 45, 45})}) {
    Graph g = makegraph();
    int maxcount = 0;
    ASSERT_TRUE(grrose(g.get(), v, 8, false, false, true, true, true, false, maxcount));
    EXPECT_EQ(countkind(g.get(), otype::Sector), 8);
    EXPECT_EQ(countkind(g.get(), otype::Polyline), 0);
  }
}

TEST(GrRose, LabelsAxialAndEqualArea)
{
  Graph g = makegraph();
  int maxcount = 0;
  // One angle in each of 8 bins but bin 3: axial leaves the second half without labels, an
  // empty bin gets none either.
  ASSERT_TRUE(grrose(g.get(), onebased({10, 50, 150, 190, 230, 280, 320}), 8, false, true, true, true, false, true,
                     maxcount));
  const auto labels = ofkind(g.get(), otype::TxtCenter);
  ASSERT_EQ(labels.size(), 3u);
  for (const grobject* l : labels) EXPECT_GT(l->y1, 0);   // all in the upper half (bins 1, 2, 4)

  Graph e = makegraph();
  TarrayD nine(1, 0.0);
  for (int i = 0; i < 9; ++i) nine.push_back(100);
  nine.push_back(10);
  ASSERT_TRUE(grrose(e.get(), nine, 4, true, false, true, true, false, false, maxcount));
  EXPECT_EQ(maxcount, 9);
  EXPECT_DOUBLE_EQ(radius(ofkind(e.get(), otype::Sector)[1]), 3);
  EXPECT_DOUBLE_EQ(radius(ofkind(e.get(), otype::Sector)[0]), 1);
}

TEST(GrRose, DensityCurveMatchesScript)
{
  const TarrayD v = onebased({10, 20, 35, 50, 80, 200, 350, 355});
  for (bool equalarea : {false, true}) {
    Graph g = makegraph();
    int maxcount = 0;
    ASSERT_TRUE(grrose(g.get(), v, 12, equalarea, false, true, true, true, false, maxcount));
    const auto curves = ofkind(g.get(), otype::Polyline);
    ASSERT_EQ(curves.size(), 1u);
    // The sectors come first, the curve last.
    EXPECT_EQ(g->grobjects.back()->otyp, otype::Polyline);
    const grobject* c = curves[0];
    EXPECT_EQ(c->Color, 0xFF800000u);
    EXPECT_EQ(c->tag, 1);
    ASSERT_EQ(c->pointlistx.size(), 50u);
    for (std::size_t j = 0; j < 50; ++j) {
      const double want = equalarea ? std::sqrt(roseradii[j]) : roseradii[j];
      EXPECT_NEAR(std::hypot(c->pointlistx[j], c->pointlisty[j]), want, 1e-9 * want) << j;
    }
    // The 50th point closes the curve on the first direction.
    EXPECT_NEAR(c->pointlistx[49], c->pointlistx[0], 1e-9);
    EXPECT_NEAR(c->pointlisty[49], c->pointlisty[0], 1e-9);
  }
}

TEST(GrRose, DensityOfDirectionsAtZeroPeaksOnTheAxis)
{
  Graph g = makegraph();
  int maxcount = 0;
  ASSERT_TRUE(grrose(g.get(), onebased({0, 0, 5, 355, 10, 350, 0}), 12, false, false, true, false, true, false, maxcount));
  const auto c = ofkind(g.get(), otype::Polyline);
  ASSERT_EQ(c.size(), 1u);
  const auto& x = c[0]->pointlistx;
  const auto& y = c[0]->pointlisty;
  EXPECT_NEAR(y[0], 0, 1e-12);
  for (std::size_t j = 1; j < 50; ++j) EXPECT_LE(std::hypot(x[j], y[j]), x[0] + 1e-12);
  // Symmetric about the horizontal axis: point j mirrors point 49 - j.
  for (std::size_t j = 0; j < 50; ++j) {
    EXPECT_NEAR(x[j], x[49 - j], 1e-9);
    EXPECT_NEAR(y[j], -y[49 - j], 1e-9);
  }
}

namespace {

Graph onerose()
{
  Graph g = makegraph(500, 500, -4, 4, -4, 4);
  int maxcount = 0;
  grrose(g.get(), onebased({10, 20, 35, 50, 80, 200, 350, 355}), 12, false, false, true, true, true, true, maxcount);
  grdraw(g.get());
  return g;
}

} // namespace

TEST(GrRoseGolden, OneRose)
{
  Graph g = onerose();
  expectgoldensvg(svgof(g.get()), QStringLiteral("rose.svg"));
  expecttoolsaccept(g.get());
}
