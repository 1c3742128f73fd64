// The rose and arrow diagram of the one-sample circular window: sector counts by hand (360
// degrees, axial data), the grid of each option, the mean line and the viewport.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/spatial/circone.h"
#include "graphics/grcontext.h"
#include "numerics/random.h"
#include "angletestdata.h"

namespace {

circone::Result stats(const std::vector<double>& values, bool axial = false, bool geo = false)
{
  setrandomseed(-2);
  circone::Result r;
  circone::Options o;
  o.axial = axial;
  o.geo = geo;
  EXPECT_TRUE(circone::compute(makecolumn(values), o, r));
  return r;
}

struct Drawing {
  grcontextP g = grcreate(QImage(385, 405, QImage::Format_ARGB32), nullptr);
  ~Drawing() { grfree(g); }
  std::vector<const grobject*> of(otype t) const
  {
    std::vector<const grobject*> v;
    for (const auto& o : g->grobjects)
      if (o->otyp == t) v.push_back(o.get());
    return v;
  }
  std::vector<double> sectorradii() const
  {
    std::vector<double> v;
    for (const grobject* o : of(otype::Sector)) v.push_back(o->r);
    return v;
  }
};

TEST(CircRose, SectorCountsByHand)
{
  // Sector trunc(bins * a / 360) + 1: 0 in the first, 90 in the second, 359 in the last and
  // 360, one past the range of that rule, also in the last.
  const circone::Result r = stats({0, 10, 89.9, 90, 180, 270, 300, 359, 360});
  circone::RoseOptions o;
  o.bins = 4;
  Drawing d;
  ASSERT_TRUE(circone::roseplot(d.g, r, o));
  EXPECT_EQ(d.sectorradii(), (std::vector<double>{3, 1, 1, 4}));

  // One bin: one full sector of radius n, 2n for axial data.
  o.bins = 1;
  Drawing one;
  circone::roseplot(one.g, r, o);
  EXPECT_EQ(one.sectorradii(), std::vector<double>{9});
  const circone::Result ax = stats({10, 20, 100, 175}, true);
  o.axial = true;
  Drawing axone;
  circone::roseplot(axone.g, ax, o);
  EXPECT_EQ(axone.sectorradii(), std::vector<double>{8});

  // Axial: symmetric through the origin, count labels on the first half of the sectors only.
  o.bins = 4;
  o.counts = true;
  o.grid = circone::RoseOptions::None;
  Drawing axd;
  circone::roseplot(axd.g, ax, o);
  const std::vector<double> radii = axd.sectorradii();
  ASSERT_EQ(radii.size(), 4u);
  EXPECT_EQ(radii, (std::vector<double>{2, 2, 2, 2}));
  EXPECT_EQ(axd.of(otype::TxtCenter).size(), 2u);

  // No positive bin count: nothing drawn.
  Drawing none;
  o.bins = 0;
  EXPECT_FALSE(circone::roseplot(none.g, r, o));
  EXPECT_TRUE(none.g->grobjects.empty());
}

TEST(CircRose, GridsAndViewport)
{
  const circone::Result r = stats({10, 12, 20, 30, 40, 45, 50, 200}); // 4 in 0..36 with 10 bins
  struct Case {
    circone::RoseOptions::Grid grid;
    bool arrows, equalarea;
    int circles, lines;
  } cases[] = {
      {circone::RoseOptions::Coarse, false, false, 2, 2},
      {circone::RoseOptions::Coarse, true, false, 1, 2 + 8},
      {circone::RoseOptions::Fine, false, false, 4, 12},
      {circone::RoseOptions::Fine, true, false, 1, 12 + 8},
      {circone::RoseOptions::None, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.grid) * 10 + c.arrows);
    circone::RoseOptions o;
    o.grid = c.grid;
    o.arrows = c.arrows;
    o.equalarea = c.equalarea;
    Drawing d;
    circone::roseplot(d.g, r, o);
    EXPECT_EQ(int(d.of(otype::Ellipse).size()), c.circles);
    EXPECT_EQ(int(d.of(otype::Line).size()), c.lines);
    EXPECT_EQ(d.of(otype::Sector).empty(), c.arrows);
    const double rim = c.equalarea ? 2 : 4;
    EXPECT_DOUBLE_EQ(d.g->xscaleend, 1.25 * rim);
    EXPECT_DOUBLE_EQ(d.g->yscalestart, -1.25 * rim);
    if (c.arrows) {
      // Arrow plots end at the rim; the fine grid's spokes are ticks from 0.9 of it.
      for (const grobject* l : d.of(otype::Line))
        EXPECT_NEAR(std::hypot(l->x2, l->y2), rim, 1e-12);
    }
  }

  // Equal area: the circle of the half count lies at 0.707 of the rim.
  circone::RoseOptions o;
  o.grid = circone::RoseOptions::Coarse;
  o.equalarea = true;
  Drawing d;
  circone::roseplot(d.g, r, o);
  std::vector<double> radii;
  for (const grobject* e : d.of(otype::Ellipse)) radii.push_back(e->x2);
  std::sort(radii.begin(), radii.end());
  ASSERT_EQ(radii.size(), 2u);
  EXPECT_NEAR(radii[0] / radii[1], std::sqrt(0.5), 1e-12);
}

TEST(CircRose, MeanLineAndLabelsInBothConventions)
{
  // A sample about north: with the geographic convention the mean points straight up and the
  // label "0" stands at the top, "90" at the right.
  const circone::Result geo = stats({350, 355, 0, 5, 10}, false, true);
  circone::RoseOptions o;
  o.geo = true;
  o.mean = true;
  o.grid = circone::RoseOptions::Coarse;
  Drawing d;
  circone::roseplot(d.g, geo, o);
  const grobject* mean = nullptr;
  for (const grobject* l : d.of(otype::Line))
    if (l->Color == 0xFFFF0000) mean = l;
  ASSERT_NE(mean, nullptr);
  EXPECT_NEAR(mean->x2, 0, 1e-9 * mean->y2);
  EXPECT_NEAR(mean->y2, 1.2 * 5, 1e-9);
  for (const grobject* t : d.of(otype::TxtCenter)) {
    if (t->text == "0") {
      EXPECT_GT(t->y1, 0);
    }
    if (t->text == "90") {
      EXPECT_GT(t->x1, 0);
    }
  }
  EXPECT_EQ(d.of(otype::Arc).size(), 1u);

  // Axial data: the mean is a line through the origin and the interval is drawn twice.
  const circone::Result ax = stats({10, 20, 190, 200, 15}, true);
  circone::RoseOptions a;
  a.axial = true;
  a.mean = true;
  Drawing da;
  circone::roseplot(da.g, ax, a);
  EXPECT_EQ(da.of(otype::Arc).size(), 2u);
  const grobject* line = nullptr;
  for (const grobject* l : da.of(otype::Line))
    if (l->Color == 0xFFFF0000) line = l;
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(line->x1, -line->x2, 1e-9);
  EXPECT_NEAR(line->y1, -line->y2, 1e-9);
}

TEST(CircRose, ArrowColoursAndDensity)
{
  const circone::Result r = stats({30, 60, 90});
  circone::RoseOptions o;
  o.arrows = true;
  o.grid = circone::RoseOptions::None;
  o.density = true;
  Drawing d;
  circone::roseplot(d.g, r, o, TarrayCol{0, 0xFF0000FF, 0, 0xFF00FF00});
  const auto lines = d.of(otype::Line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]->Color, 0xFF0000FFu);
  EXPECT_EQ(lines[1]->Color, 0xFF000000u); // no colour: black
  EXPECT_EQ(lines[2]->Color, 0xFF00FF00u);
  EXPECT_NEAR(lines[0]->x2, std::cos(M_PI / 6), 1e-12);
  EXPECT_EQ(d.of(otype::Polyline).size(), 1u);
}

} // namespace
