// The normal probability plot's order statistic medians, reference line and correlation.
#include <gtest/gtest.h>

#include "graphobjects.h"
#include "numerics/descriptive.h"
#include "plotrecords.h"
#include "plots/normprob.h"

#include "plots/normprob.inc"

// The library's normal quantile (AS 111, refined once) is good to about 1e-6, not to the last digit.
const double quantiletol = 1e-6;

TEST(NormProb, MediansAndCorrelationAgreeWithScipy)
{
  for (const NormProbCase& c : kNormProbCases) {
    TarrayD v(1, 0.0);
    v.insert(v.end(), c.x.begin(), c.x.end());
    auto cols = makecolumns({{QStringLiteral("A"), v}});
    const QList<NormProbColumn> r = normprobcolumns(*cols);
    ASSERT_EQ(r.size(), 1);
    ASSERT_EQ(r[0].X.size(), c.osm.size() + 1);
    for (std::size_t i = 0; i < c.osm.size(); ++i) {
      EXPECT_NEAR(r[0].X[i + 1], c.osm[i], quantiletol);
      EXPECT_EQ(r[0].Y[i + 1], c.osr[i]);
    }
    ASSERT_TRUE(r[0].line);
    EXPECT_NEAR(r[0].r, c.r, quantiletol);
  }
}

TEST(NormProb, LineIsTheRatioOfSpreadsThroughTheMeans)
{
  const double M = MISSING_VALUE;
  auto cols = makecolumns({{QStringLiteral("A"), {0, 4, M, 1, 9, 2}}});
  const QList<NormProbColumn> r = normprobcolumns(*cols);
  const NormProbColumn& c = r[0];
  ASSERT_TRUE(c.line);
  EXPECT_EQ(c.Y, (TarrayD{0, 1, 2, 4, 9}));
  const double b = stdevknown(c.Y) / stdevknown(c.X);
  EXPECT_NEAR(c.b, b, 1e-12);
  EXPECT_NEAR(c.a, 4 - b * meanknown(c.X), 1e-12);
  // Not the least-squares slope, which is r times this one.
  EXPECT_GT(std::fabs(c.b - c.r * b), 0.05);

  Graph g = makegraph();
  normprobplot(g.get(), *cols, r);
  const auto lines = ofkind(g.get(), otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->Color, 0xFFFF0000u);
  EXPECT_EQ(lines[0]->tag, 2);
  EXPECT_DOUBLE_EQ(lines[0]->x1, c.X[1]);
  EXPECT_DOUBLE_EQ(lines[0]->x2, c.X[4]);
  EXPECT_DOUBLE_EQ(lines[0]->y1, c.a + c.b * c.X[1]);
  EXPECT_EQ(countkind(g.get(), otype::Dot), 4);
  EXPECT_FALSE(g->legend);
}

TEST(NormProb, ShortAndFlatColumnsHaveNoLine)
{
  auto cols = makecolumns({{QStringLiteral("one"), {0, 5}},
                           {QStringLiteral("flat"), {0, 0.1, 0.1, 0.1}},
                           {QStringLiteral("two"), {0, 1, 3}}});
  const QList<NormProbColumn> r = normprobcolumns(*cols);
  // One value: the median of one uniform order statistic is 0.5.
  EXPECT_NEAR(r[0].X[1], 0, quantiletol);
  EXPECT_FALSE(r[0].line);
  EXPECT_FALSE(r[0].zeroy);
  EXPECT_FALSE(r[1].line);
  EXPECT_TRUE(r[1].zeroy);
  EXPECT_FALSE(r[1].zerox);
  EXPECT_TRUE(r[2].line);
  EXPECT_NEAR(r[2].X[2], 0.5449521356173604, quantiletol);
  EXPECT_NEAR(r[2].r, 1, 1e-12);
  EXPECT_EQ(normprobreport(r), QStringLiteral("<b>Correlation coefficient</b><br><br>one<ind x=\"80\">N/A<br>"
                                              "flat<ind x=\"80\">N/A<br>two<ind x=\"80\">1<br>"));

  Graph g = makegraph();
  normprobplot(g.get(), *cols, r);
  EXPECT_TRUE(g->legend);
  EXPECT_EQ(g->legendcolors, (TarrayCol{0, 0xFF000000u, 0xFFFF0000u, 0xFF0000FFu}));
  // Only the third column has a line, in its palette colour.
  const auto lines = ofkind(g.get(), otype::Line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->Color, 0xFF0000FFu);
  EXPECT_EQ(countkind(g.get(), otype::Dot), 6);
}
