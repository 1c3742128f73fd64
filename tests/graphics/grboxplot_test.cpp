// Box plots: quartiles against R, whiskers, outliers, notches, flipping; the bar chart and box plot
// window's graph with its jitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graphobjects.h"
#include "grtesthelp.h"
#include "numerics/descriptive.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "onebased.h"

#include "graphics/boxhist.inc"

// Tests box plots in three layers: grboxstatistics computes quartiles and whisker ends from sorted
// values, grboxplot turns them into graph objects, and grboxchartgraph builds a whole chart from
// several samples. Data vectors are one-based, with a filler at index 0. Many checks find objects
// by position, so they rely on the order in which the code adds them: markers, then lines, then
// the box. Charts reuse one graph, which has to be emptied with grclear between runs.
TEST(GrBoxplot, InterpolatedQuartilesMatchRType6)
{
  for (const QuartileCase& c : kQuartileCases) {
    // The reference values are zero-based arrays, so the vector starts with a filler and the c.n
    // values land at 1 to c.n, where the sort and the statistics look for them.
    TarrayD v(1, 0.0);
    v.insert(v.end(), c.v, c.v + c.n);
    sortvector(c.n, v);
    const BoxStatistics s = grboxstatistics(v, c.n, grboxinterpolation, false);
    // The tolerance is relative for quartiles above 1 in size and absolute below: a quartile of
    // 250 may be off by 2.5e-10, one of 0.01 by 1e-12.
    EXPECT_NEAR(s.q1, c.q1, 1e-12 * std::max(1.0, std::fabs(c.q1))) << c.n;
    EXPECT_NEAR(s.q2, c.q2, 1e-12 * std::max(1.0, std::fabs(c.q2))) << c.n;
    EXPECT_NEAR(s.q3, c.q3, 1e-12 * std::max(1.0, std::fabs(c.q3))) << c.n;
  }
}

TEST(GrBoxplot, RoundingQuartilesAndSingleValues)
{
  // Positions 1.25, 2.5, 3.75 round to 1, 2 (halves to even) and 4.
  const BoxStatistics r = grboxstatistics(onebased({1, 2, 3, 4}), 4, grboxrounding, false);
  EXPECT_EQ(r.q1, 1);
  EXPECT_EQ(r.q2, 2);
  EXPECT_EQ(r.q3, 4);
  // With two values the median position is 3 * 0.5 = 1.5, which rounds to the even 2 and so picks
  // the second value.
  EXPECT_EQ(grboxstatistics(onebased({1, 2}), 2, grboxrounding, false).q2, 2);
  // A single value puts the outer quartile positions at 0.5 and 1.5, outside the data. They must
  // be held at the one value there is, and the whiskers end there too.
  const BoxStatistics one = grboxstatistics(onebased({7}), 1, grboxinterpolation, true);
  EXPECT_EQ(one.q1, 7); EXPECT_EQ(one.q3, 7); EXPECT_EQ(one.lo, 7); EXPECT_EQ(one.hi, 7);
  Graph g = makegraph();
  TarrayD v = onebased({7});
  grboxplot(g.get(), v, 1, 1, grboxinterpolation, false, false, false);
  const auto box = ofkind(g.get(), otype::Rec);
  ASSERT_EQ(box.size(), 1u);
  // The box is still drawn, with no height.
  EXPECT_EQ(box[0]->y1, box[0]->y2);
}

TEST(GrBoxplot, WhiskersOutliersAndObjects)
{
  // Sorted 0..8 then the two extremes: q1 = v[3] = 2, q3 = v[9] = 8, 1.5 IQR = 9.
  struct Case {
    // The two values added to 0..8. In these cases a is the smaller one and b the larger.
    double a, b;
    double hi;
    int circles, stars;
  };
  // The limits are 8 + 9 = 17 for the whisker and 8 + 18 = 26 for a circle, and both include the
  // limit itself. So 17 still carries the whisker, 17.5 and 26 become circles, and 30 and 26.5
  // become stars. In the second case the whisker falls back to 8, the largest value within reach.
  const Case cases[] = {{17, 30, 17, 0, 1}, {17.5, 26, 8, 2, 0}, {16, 26.5, 16, 0, 1}};
  for (const Case& c : cases) {
    Graph g = makegraph();
    // The values go in unsorted on purpose: grboxplot sorts the vector it is given, which the next
    // check relies on.
    TarrayD v = onebased({c.b, 8, 7, 6, 5, 4, 3, 2, 1, 0, c.a});
    grboxplot(g.get(), v, 2, 1, grboxinterpolation, false, true, false);
    EXPECT_TRUE(std::is_sorted(v.begin() + 1, v.end()));  // the caller's vector comes back sorted
    EXPECT_EQ(ofkind(g.get(), otype::Circle).size(), static_cast<std::size_t>(c.circles)) << c.a;
    EXPECT_EQ(ofkind(g.get(), otype::Star).size(), static_cast<std::size_t>(c.stars)) << c.a;
    const auto lines = ofkind(g.get(), otype::Line);
    // Stops before the fixed indices below: 0 is the lower cap, 1 the upper cap and 2 the median.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1]->y1, c.hi);                 // upper cap
    EXPECT_EQ(lines[0]->y1, 0);                    // lower cap
    EXPECT_DOUBLE_EQ(lines[0]->x1, 1.9);           // caps 0.2 wide
    EXPECT_EQ(lines[2]->x1, 1.75);                 // the median across the box
    for (const grobject* l : lines) {
      EXPECT_EQ(l->tag, 2);
      EXPECT_EQ(l->width, -1);
      EXPECT_EQ(l->Color, 0xFF000000u);
    }
    // The box comes last in the object list, after markers and lines.
    const grobject& box = *g->grobjects.back();
    EXPECT_EQ(box.otyp, otype::Rec);
    EXPECT_EQ(box.tag, 1);
    EXPECT_EQ(box.Color, 0xFF00FFFFu);
    EXPECT_FALSE(box.transparent);
    EXPECT_EQ(box.x1, 1.75); EXPECT_EQ(box.x2, 2.25); EXPECT_EQ(box.y1, 2); EXPECT_EQ(box.y2, 8);
    // Markers first, at the box's position, in layer 1.
    if (c.circles + c.stars > 0) {
      EXPECT_NE(g->grobjects[0]->otyp, otype::Line);
      EXPECT_EQ(g->grobjects[0]->x1, 2);
      EXPECT_EQ(g->grobjects[0]->tag, 1);
    }
  }
}

TEST(GrBoxplot, NotchesAndFlip)
{
  Graph g = makegraph();
  TarrayD v = onebased({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
  grboxplot(g.get(), v, 1, 1, grboxinterpolation, true, false, false);
  const grobject& p = *g->grobjects.back();
  // A notched box is a Polygon, where the plain box is a Rec.
  ASSERT_EQ(p.otyp, otype::Polygon);
  EXPECT_EQ(p.tag, 0);
  EXPECT_EQ(p.Color, 0xFF000000u);
  EXPECT_EQ(p.fillColor, 0xFF00FFFFu);
  ASSERT_EQ(p.pointlistx.size(), 10u);
  // The half height of the notch is 1.58 * IQR / sqrt(n), about 3.71 here. The notch thus runs
  // from about 6.79 to 14.21 and stays inside the quartiles, so nothing is clipped.
  const double d = 1.58 * 10.5 / std::sqrt(20.0);  // q1 5.25, q2 10.5, q3 15.75
  EXPECT_DOUBLE_EQ(p.pointlisty[2], 10.5 + d);
  EXPECT_DOUBLE_EQ(p.pointlisty[4], 10.5 - d);
  // At the median the box narrows to half its width: 0.125 on either side of position 1 instead of
  // 0.25.
  EXPECT_EQ(p.pointlistx[3], 1.125);
  EXPECT_EQ(g->grobjects[2]->x1, 0.875);           // notched median is narrower
  // Few values: the notch reaches beyond the box and is held at the quartiles.
  TarrayD few = onebased({1, 2, 10});
  // The quartiles are 1, 2 and 10, and the half height is 1.58 * 9 / sqrt(3), about 8.2.
  // Unclipped, the notch would reach from about -6.2 to 10.2, past both quartiles.
  const BoxStatistics s = grboxstatistics(few, 3, grboxinterpolation, false);
  EXPECT_EQ(s.nlo, s.q1);
  EXPECT_EQ(s.nhi, s.q3);
  // Flipped: the same box along the horizontal axis.
  Graph f = makegraph();
  TarrayD w = onebased({1, 2, 3, 4, 5, 6, 7});
  grboxplot(f.get(), w, 3, 1, grboxinterpolation, false, false, true);
  const grobject& box = *f->grobjects.back();
  // With seven values the quartiles are the second and sixth, 2 and 6. Flipped, they lie along x,
  // and the position 3 with its 0.25 on either side moves to y.
  EXPECT_EQ(box.x1, 2); EXPECT_EQ(box.x2, 6); EXPECT_EQ(box.y1, 2.75); EXPECT_EQ(box.y2, 3.25);
  EXPECT_EQ(f->grobjects[0]->y1, 2.9);
  EXPECT_EQ(f->grobjects[0]->x1, 1);
}

TEST(GrBoxWindow, BarChartWithWhiskers)
{
  Graph g(grboxchartcreate(QImage(404, 375, QImage::Format_ARGB32_Premultiplied), nullptr));
  EXPECT_TRUE(g->xlabels && g->filledpoly && g->axes);
  const std::vector<TarrayD> s{onebased({1, 2, 3}), onebased({2, 4, 6, 8}), onebased({5})};
  BoxChartOptions o;
  grboxchartgraph(g.get(), s, {3, 4, 1}, {"a", "b", "c"}, o, {});
  EXPECT_EQ(g->xlabelstringlist, (QStringList{"a", "b", "c"}));
  EXPECT_EQ(g->M, 3);
  EXPECT_EQ(g->xscalestart, 0);
  // Samples stand at 1, 2 and 3, so the axis from 0 to 4 leaves one unit free at both ends.
  EXPECT_EQ(g->xscaleend, 4);
  const auto bars = ofkind(g.get(), otype::Rec);
  ASSERT_EQ(bars.size(), 3u);
  // The second sample, 2, 4, 6, 8, has mean 5: its bar rises from 0 to 5 and is 0.5 wide around
  // position 2.
  EXPECT_EQ(bars[1]->x1, 1.75); EXPECT_EQ(bars[1]->x2, 2.25); EXPECT_EQ(bars[1]->y1, 0); EXPECT_EQ(bars[1]->y2, 5);
  EXPECT_EQ(bars[1]->Color, 0xFF00FFFFu);
  // Standard error of 2, 4, 6, 8: sd / 2.
  const double se = stdevknown(s[1]) / 2;
  const auto lines = ofkind(g.get(), otype::Line);
  // Three lines for a sample, also for the one with a single value, so the second sample's whisker
  // begins at index 3.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_DOUBLE_EQ(lines[3]->y1, 5 + se);
  EXPECT_NEAR(lines[3]->x2 - lines[3]->x1, 0.2, 1e-12);
  // Both whiskers at 95%: the standard deviation first.
  grclear(g.get());
  o.stdevwhisker = true;
  o.conf95 = true;
  o.type = BoxChartType::MeanWhisker;
  grboxchartgraph(g.get(), {s[1]}, {4}, {"b"}, o, {});
  const auto l2 = ofkind(g.get(), otype::Line);
  ASSERT_EQ(l2.size(), 6u);
  // The standard deviation is twice the standard error for four values, hence 1.96 * 2 * se. The
  // first three lines belong to it and the next three to the standard error.
  EXPECT_DOUBLE_EQ(l2[0]->y1, 5 + 1.96 * 2 * se);
  EXPECT_DOUBLE_EQ(l2[3]->y1, 5 + 1.96 * se);
  EXPECT_EQ(ofkind(g.get(), otype::Dot).size(), 1u);
  // Flipped: categories up the vertical axis, bars horizontal.
  grclear(g.get());
  // Starts again from default options, so the whisker and type settings of the previous chart do
  // not carry over.
  o = BoxChartOptions();
  o.flip = true;
  grboxchartgraph(g.get(), s, {3, 4, 1}, {"a", "b", "c"}, o, {});
  EXPECT_TRUE(g->flipaxes);
  EXPECT_EQ(g->yscalestart, 0);
  EXPECT_EQ(g->yscaleend, 4);
  const auto fb = ofkind(g.get(), otype::Rec);
  EXPECT_EQ(fb[1]->x1, 0); EXPECT_EQ(fb[1]->x2, 5); EXPECT_EQ(fb[1]->y1, 1.75);
  EXPECT_TRUE(grdraw(g.get()));
}

TEST(GrBoxWindow, JitterRepeatsAndLeavesTheProgramGeneratorsAlone)
{
  Graph g(grboxchartcreate(QImage(404, 375, QImage::Format_ARGB32_Premultiplied), nullptr));
  const std::vector<TarrayD> s{onebased({1, 2, 3}), onebased({4, 5})};
  BoxChartOptions o;
  o.type = BoxChartType::BoxJitter;
  // A full track of 100 spreads the points over one unit, half a unit to either side of the
  // category, which the bounds in collect check.
  o.jitter = 100;
  std::vector<TarrayD> seen;
  // Receives a sample's number and its jittered positions. The check on the last object only holds
  // if the call comes right after the box was added, before the next sample begins.
  auto collect = [&](int i, const TarrayD& j) {
    EXPECT_EQ(g->grobjects.back()->otyp, otype::Rec);  // after the sample's box
    for (int p = 1; p <= highindex(j); ++p) {
      EXPECT_GE(j[static_cast<std::size_t>(p)], i - 0.5);
      EXPECT_LT(j[static_cast<std::size_t>(p)], i + 0.5);
    }
    seen.push_back(j);
  };
  // Notes the first number after seeding, seeds again and draws the chart. If jitter took numbers
  // from this generator, the next one would no longer equal the noted one.
  seedPlatformRandom(7);
  const double expected = platformRandom();
  seedPlatformRandom(7);
  grboxchartgraph(g.get(), s, {4, 2}, {"a", "b"}, o, collect);
  EXPECT_EQ(platformRandom(), expected);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(highindex(seen[0]), 4);    // every position of the column, missing ones too
  grclear(g.get());
  const auto first = seen;
  seen.clear();
  // A second run over an emptied graph must give the same positions, so redrawing does not make
  // the points jump.
  grboxchartgraph(g.get(), s, {4, 2}, {"a", "b"}, o, collect);
  EXPECT_EQ(seen, first);
  // Track at 0: every point on its category line.
  grclear(g.get());
  seen.clear();
  o.type = BoxChartType::Jitter;
  o.jitter = 0;
  // Uses a plain collector, without the check in collect that a Rec was added last.
  grboxchartgraph(g.get(), s, {3, 2}, {"a", "b"}, o, [&](int, const TarrayD& j) { seen.push_back(j); });
  EXPECT_EQ(seen[1][1], 2);
  EXPECT_EQ(seen[1][2], 2);
  EXPECT_TRUE(grboxchartenabled(BoxChartType::BoxJitter).jitter);
  EXPECT_FALSE(grboxchartenabled(BoxChartType::BoxPlot).whiskers);
  EXPECT_TRUE(grboxchartenabled(BoxChartType::ViolinBox).boxoptions);
}

TEST(GrBoxWindow, Violins)
{
  Graph g(grboxchartcreate(QImage(404, 375, QImage::Format_ARGB32_Premultiplied), nullptr));
  BoxChartOptions o;
  o.type = BoxChartType::ViolinBox;
  grboxchartgraph(g.get(), {onebased({1, 2, 3, 4, 5}), onebased({3, 3, 3})}, {5, 3}, {"a", "b"}, o, {});
  const auto polys = ofkind(g.get(), otype::Polygon);
  ASSERT_EQ(polys.size(), 1u);  // the constant sample has no violin
  const grobject& p = *polys[0];
  // Must hold before index 399 is read. The outline begins and ends at 1, the smallest value of
  // the sample.
  ASSERT_EQ(p.pointlistx.size(), 400u);
  EXPECT_EQ(p.Color, 0xFF0000FFu);
  EXPECT_EQ(p.tag, 2);
  EXPECT_EQ(p.fillColor, 0u);
  // The widest part of the violin reaches 0.4 to either side of position 1.
  EXPECT_NEAR(*std::max_element(p.pointlistx.begin(), p.pointlistx.end()), 1.4, 1e-12);
  EXPECT_NEAR(*std::min_element(p.pointlistx.begin(), p.pointlistx.end()), 0.6, 1e-12);
  EXPECT_EQ(p.pointlisty[0], 1);
  EXPECT_EQ(p.pointlisty[399], 1);
  // Both samples get the narrow box.
  const auto boxes = ofkind(g.get(), otype::Rec);
  ASSERT_EQ(boxes.size(), 2u);
  // The box inside a violin is 0.1 wide, against 0.5 for a plain box plot. The tolerance absorbs
  // the rounding of the two edges.
  EXPECT_NEAR(boxes[1]->x2 - boxes[1]->x1, 0.1, 1e-12);
}
