// The percentiles of the percentile plot by both methods, its refusals and its curves.
#include <gtest/gtest.h>

#include "graphobjects.h"
#include "plotrecords.h"
#include "plots/percentiles.h"

#include "plots/percentiles.inc"

TEST(Percentiles, RoundingPicksTheNearestIndexHalvesToEven)
{
  const TarrayD three = {0, 10, 20, 30}, four = {0, 1, 2, 3, 4};
  struct Case { const TarrayD* x; int n, p; double expected; };
  const Case cases[] = {
      {&three, 3, 1, 10},   {&three, 3, 12, 10}, // q below 0.5 comes up to 1
      {&three, 3, 13, 10},                       // q = 0.52
      {&three, 3, 37, 10},  {&three, 3, 38, 20}, // 1.48 and 1.52
      {&three, 3, 63, 30},  {&three, 3, 100, 30}, // q = 4 comes down to 3
      {&four, 4, 30, 2},                           // 1.5 rounds to 2
      {&four, 4, 50, 2},                           // 2.5 rounds to 2
      {&four, 4, 70, 4},                           // 3.5 rounds to 4
  };
  for (const Case& c : cases) EXPECT_EQ(plotpercentile(*c.x, c.n, c.p, false), c.expected) << "n " << c.n << " p " << c.p;
  // Interpolation at the defined points for n = 3.
  EXPECT_EQ(plotpercentile(three, 3, 50, true), 20);
  EXPECT_EQ(plotpercentile(three, 3, 10, true), 10);
  EXPECT_EQ(plotpercentile(three, 3, 90, true), 30);
}

TEST(Percentiles, InterpolationAgreesWithRQuantileType6)
{
  for (const PercentileCase& c : kPercentileCases) {
    auto cols = makecolumns({{QStringLiteral("A"), TarrayD(1, 0.0)}});
    cols->columnlist[0]->vec.insert(cols->columnlist[0]->vec.end(), c.x.begin(), c.x.end());
    cols->columnlist[0]->nall = static_cast<int>(c.x.size());
    const QList<TarrayD> curves = percentilecurves(*cols, true);
    ASSERT_EQ(curves.size(), 1);
    for (int p = 1; p <= 100; ++p) EXPECT_NEAR(curves[0][static_cast<std::size_t>(p)], c.q[p - 1], 1e-12) << "p " << p;
  }
}

TEST(Percentiles, RefusalsAndCurves)
{
  const double M = MISSING_VALUE;
  Tcolumns none;
  EXPECT_EQ(percentilescheck(none), QStringLiteral("No data selected"));
  // Only the first column must have two values; missing cells do not count.
  auto one = makecolumns({{QStringLiteral("A"), {0, 5, M}}, {QStringLiteral("B"), {0, 1, 2}}});
  EXPECT_EQ(percentilescheck(*one), QStringLiteral("More than one value must be given"));
  auto two = makecolumns({{QStringLiteral("A"), {0, 3, M, 1, 2}}, {QStringLiteral("B"), {0, 7}}});
  EXPECT_EQ(percentilescheck(*two), QString());

  Graph g = makegraph();
  const QList<TarrayD> curves = percentilecurves(*two, false);
  for (const bool flip : {false, true}) {
    percentilesplot(g.get(), *two, curves, flip);
    EXPECT_TRUE(g->legend);
    EXPECT_EQ(g->legendstringlist, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    const auto lines = ofkind(g.get(), otype::Polyline);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->Color, 0xFF000000u);
    EXPECT_EQ(lines[1]->Color, 0xFFFF0000u);
    ASSERT_EQ(lines[0]->pointlistx.size(), 100u);
    // Percentile 50 of 1, 2, 3 is 2; a single value gives a flat curve.
    const auto& percent = flip ? lines[0]->pointlisty : lines[0]->pointlistx;
    const auto& value = flip ? lines[0]->pointlistx : lines[0]->pointlisty;
    EXPECT_EQ(percent[49], 50);
    EXPECT_EQ(value[49], 2);
    for (double v : flip ? lines[1]->pointlistx : lines[1]->pointlisty) EXPECT_EQ(v, 7);
    EXPECT_EQ(flip ? g->yscalestart : g->xscalestart, 0);
    EXPECT_EQ(flip ? g->yscaleend : g->xscaleend, 100);
  }
  // One column: no legend.
  auto single = makecolumns({{QStringLiteral("A"), {0, 1, 2}}});
  percentilesplot(g.get(), *single, percentilecurves(*single, true), false);
  EXPECT_FALSE(g->legend);
}
