// Combining measurements: the weighted mean by hand, the selection's refusals, and the graph with
// its error curve and the range written back at full precision.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/univariate/combineErrors.h"
#include "graphics/graphics.h"
#include "graphobjects.h"
#include "shifts.h"
#include "workbench/selectionreaders.h"

namespace {

using namespace combineerrors;
constexpr double M = MISSING_VALUE;

Tmyarray rows(const std::vector<std::vector<double>>& v)
{
  Tmyarray a;
  a.numrows = static_cast<int>(v.size());
  a.numcolumns = v.empty() ? 0 : static_cast<int>(v[0].size());
  a.arr = newmatrix(a.numrows, a.numcolumns);
  for (int i = 1; i <= a.numrows; ++i)
    for (int j = 1; j <= a.numcolumns; ++j) a.arr[i][j] = v[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  return a;
}

TEST(CombineErrors, WeightedMeanByHand)
{
  // Weights 1 and 1/4: (10 + 12 / 4) / 1.25 = 10.4; se = sqrt(1 / 1.25) = 0.89443.
  Measurements d;
  ASSERT_EQ(read(rows({{10, 1}, {12, 2}}), d), QString());
  double mean = 0, se = 0;
  weightedmean(d, mean, se);
  EXPECT_DOUBLE_EQ(mean, 10.4);
  EXPECT_DOUBLE_EQ(se, std::sqrt(0.8));
  // Incomplete rows are left out, a zero deviation among them unseen.
  ASSERT_EQ(read(rows({{10, 1}, {M, 0}, {11, M}, {12, 2}}), d), QString());
  EXPECT_EQ(d.n(), 2);
  weightedmean(d, mean, se);
  EXPECT_DOUBLE_EQ(mean, 10.4);
}

// Measurements 1e15 from zero or scaled to the ends of the range: the weighted mean follows them
// (the measurements are whole numbers with whole deviations, so that it is 10.4 exactly shifted).
TEST(CombineErrors, WeightedMeanFarFromZeroAndAtTheEndsOfTheRange)
{
  std::vector<std::vector<double>> v;
  for (int i = 0; i < 400; ++i) v.push_back({double(i % 2 == 0 ? 10 : 12), double(i % 2 == 0 ? 1 : 2)});
  for (const Shift& s : kShifts) {
    SCOPED_TRACE(testing::Message() << s.offset << " " << s.scale);
    std::vector<std::vector<double>> w = v;
    for (auto& row : w) {
      row[0] = shifted(row[0], s);
      row[1] *= s.scale;
    }
    Measurements d;
    ASSERT_EQ(read(rows(w), d), QString());
    double mean = 0, se = 0;
    weightedmean(d, mean, se);
    EXPECT_NEAR(mean, shifted(10.4, s), 1e-15 * std::fabs(shifted(10.4, s)));
    EXPECT_NEAR(se, std::sqrt(0.8 / 200) * s.scale, 1e-12 * std::sqrt(0.8 / 200) * s.scale);
  }
  // Beyond about 1e154 the weights 1 / s^2 vanished, below 1e-154 they overflowed: NaN either way.
  // Deviations of very different sizes weigh as they should.
  for (const double scale : {1e160, 1e-160, 0x1p-1000, 0x1p+1000}) {
    SCOPED_TRACE(scale);
    Measurements d;
    ASSERT_EQ(read(rows({{10 * scale, 1 * scale}, {12 * scale, 2 * scale}}), d), QString());
    double mean = 0, se = 0;
    weightedmean(d, mean, se);
    EXPECT_NEAR(mean, 10.4 * scale, 1e-15 * 10.4 * scale);
    EXPECT_NEAR(se, std::sqrt(0.8) * scale, 1e-15 * std::sqrt(0.8) * scale);
  }
  Measurements d;
  ASSERT_EQ(read(rows({{10, 1e-200}, {12, 1e200}}), d), QString());
  double mean = 0, se = 0;
  weightedmean(d, mean, se);
  EXPECT_EQ(mean, 10);
  EXPECT_EQ(se, 1e-200);
}

TEST(CombineErrors, Refusals)
{
  const struct {
    Tmyarray a;
    const char* message;
  } cases[] = {
      {rows({{1}, {2}}), "Two columns required"},
      {rows({{1, 1, 1}, {2, 1, 1}}), "Two columns required"},
      {rows({{1, 1}}), "More than one value must be given"},
      {rows({{1, 1}, {2, 0}}), "Standard deviations must be positive"},
      {rows({{1, 1}, {2, -0.5}}), "Standard deviations must be positive"},
      {rows({{1, M}, {M, 2}}), "No row holds both a value and its standard deviation"},
      {rows({{5, 1}, {5, 2}, {M, 1}}), "No spread in data"},
      {rows({{5, 1}, {6, M}}), "No spread in data"},
  };
  for (const auto& c : cases) {
    Measurements d;
    EXPECT_EQ(read(c.a, d), QString::fromLatin1(c.message));
  }
}

TEST(CombineErrors, GraphWithCurveAndFullRange)
{
  Measurements d;
  ASSERT_EQ(read(rows({{1.23456, 0.5}, {3.5, 1}, {4.25, 0.8}, {9.87654, 2}}), d), QString());
  for (bool flip : {false, true}) {
    grcontextP g = grcreate(QImage(300, 300, QImage::Format_ARGB32), nullptr);
    double start = MISSING_VALUE, end = MISSING_VALUE;
    ASSERT_EQ(plot(g, d, QStringLiteral("x"), 3, start, end, flip), HistogramResult::Drawn);
    EXPECT_EQ(start, 1.23456);
    EXPECT_EQ(end, 9.87654);
    const auto curves = ofkind(g, otype::Polyline);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->Color, 0xFFFF0000u);
    EXPECT_EQ(curves[0]->tag, 2);
    EXPECT_EQ(curves[0]->pointlistx.size(), 101u);
    // All four values fall in the three bins: area 4 (end - start) / 3.
    EXPECT_DOUBLE_EQ(g->doublescalefact, 3 / (4 * (end - start)));
    EXPECT_EQ(flip ? g->xscalestart : g->yscalestart, 0);
    EXPECT_EQ(flip ? g->ylabeltext : g->xlabeltext, QStringLiteral("x"));
    grfree(g);
  }
  // A range without spread or turned round draws nothing.
  grcontextP g = grcreate(QImage(300, 300, QImage::Format_ARGB32), nullptr);
  double start = 4, end = 4;
  EXPECT_EQ(plot(g, d, QStringLiteral("x"), 3, start, end, false), HistogramResult::NoSpread);
  start = 5;
  EXPECT_EQ(plot(g, d, QStringLiteral("x"), 3, start, end, false), HistogramResult::Empty);
  EXPECT_EQ(countkind(g, otype::Polyline), 0);
  grfree(g);
}

} // namespace
