/*
 * Checks the sorting, ranking and summary routines on one-based vectors, whose element 0 is
 * filler. Small cases worked by hand pin exact results, tie order and the answers for empty or
 * constant data; the included tables supply reference values for larger samples. Sorting comes
 * first where percentile and rankties follow, since both are given ascending values. The later
 * tests shift and scale samples towards the limits of double, where plain sums and squares would
 * lose digits, overflow or vanish.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/descriptive.h"
#include "numerics/sorting.h"
#include "onebased.h"

#include "numerics/descriptive.inc"
#include "univariate/offsets.inc"

namespace {

constexpr double M = MISSING_VALUE;

// With four equal keys no sift moves anything: each step puts the root at the end and the last
// element at the root. Tag 1 goes to place 4, then tag 4 to place 3 and tag 3 to place 2, which
// leaves 2, 3, 4, 1.
TEST(SortVector, HeapsortTieOrderCarriesTheSecondVectorExactly)
{
  // Expected orders follow the heapsort steps by hand; other sorts put equal keys elsewhere.
  struct Case {
    TarrayD keys;
    TarrayD tags;
    TarrayD sortedKeys;
    TarrayD sortedTags;
  } cases[] = {
      {onebased({2, 1, 2}), onebased({1, 2, 3}), onebased({1, 2, 2}), onebased({2, 3, 1})},
      {onebased({5, 5, 5, 5}), onebased({1, 2, 3, 4}), onebased({5, 5, 5, 5}), onebased({2, 3, 4, 1})},
      {onebased({3, 1, 3, 1, 2}), onebased({1, 2, 3, 4, 5}), onebased({1, 1, 2, 3, 3}), onebased({4, 2, 5, 3, 1})},
      {onebased({7}), onebased({1}), onebased({7}), onebased({1})},
  };
  for (auto& c : cases) {
    const int n = highindex(c.keys);
    TarrayD keys = c.keys, tags = c.tags;
    sortvector2(n, keys, tags);
    EXPECT_EQ(keys, c.sortedKeys);
    EXPECT_EQ(tags, c.sortedTags);
    TarrayD alone = c.keys;
    sortvector(n, alone);
    EXPECT_EQ(alone, c.sortedKeys);
    EXPECT_EQ(alone[0], -777.0);
  }
}

TEST(SortVector, SortsLargeRandomVectors)
{
  TarrayD a = newvector(10001), b = newvector(10001);
  for (int i = 1; i <= 10001; ++i) {
    // The remainders take only 1013 values, so each key occurs nine or ten times. Equal keys have
    // equal companions, and the pairing check below holds whatever order the ties end in.
    a[i] = std::fmod(i * 7919.0, 1013.0);
    b[i] = a[i] * 2;
  }
  sortvector2(10001, a, b);
  for (int i = 2; i <= 10001; ++i) ASSERT_LE(a[i - 1], a[i]);
  for (int i = 1; i <= 10001; ++i) ASSERT_EQ(b[i], 2 * a[i]);
}

TEST(SelectKth, MatchesSortedOrderForEveryK)
{
  const TarrayD data = onebased({9, 3, 7, 3, 1, 8, 8, 2, 6, 5, 3});
  TarrayD sorted = data;
  sortvector(11, sorted);
  for (int k = 1; k <= 11; ++k) {
    // Each k gets a fresh copy, so no selection starts from an order that an earlier one left. The
    // value 3 fills places 3 to 5, which covers ties.
    TarrayD work = data;
    EXPECT_EQ(selectkth(k, 11, work), sorted[k]) << k;
  }
}

TEST(MedianPercentile, SmallCases)
{
  const TarrayD v = onebased({3, 1, 2, 4});
  EXPECT_EQ(median(v), 2.5);
  EXPECT_EQ(v, onebased({3, 1, 2, 4})) << "median leaves its argument alone";
  EXPECT_EQ(median(onebased({5})), 5);
  EXPECT_EQ(median(onebased({5, 1, 9})), 5);
  const TarrayD s = onebased({1, 2, 3, 4});
  // The position is p * (n + 1), interpolated between neighbours: 0.25 * 5 = 1.25 lies a quarter
  // of the way from 1 to 2. For p = 0.1 it is 0.5, before the first value, and the result is held
  // at that value.
  EXPECT_DOUBLE_EQ(percentile(s, 0.25), 1.25);
  EXPECT_DOUBLE_EQ(percentile(s, 0.75), 3.75);
  EXPECT_DOUBLE_EQ(percentile(s, 0.1), 1);
}

TEST(RankTies, SmallCases)
{
  TarrayD w = onebased({1, 2, 2, 3});
  double s = -1;
  rankties(4, w, s);
  EXPECT_EQ(w, onebased({1, 2.5, 2.5, 4}));
  // Tied values share the mean of their ranks, and s sums t^3 - t over groups of t ties: 8 - 2 = 6
  // here and 27 - 3 = 24 below. The second call starts with s at 6, so it must be reset, not added
  // to.
  EXPECT_EQ(s, 6);
  w = onebased({4, 4, 4});
  rankties(3, w, s);
  EXPECT_EQ(w, onebased({2, 2, 2}));
  EXPECT_EQ(s, 24);
  w = onebased({9});
  rankties(1, w, s);
  EXPECT_EQ(w, onebased({1}));
}

TEST(Descriptive, AgainstScipyAndR)
{
  for (const auto& c : kDescriptiveCases) {
    const int n = static_cast<int>(c.x.size());
    TarrayD x = newvector(n), order = newvector(n);
    for (int i = 1; i <= n; ++i) {
      x[i] = c.x[i - 1];
      // The sort carries these numbers along, so order[i] ends as the original place of the i-th
      // smallest value.
      order[i] = i;
    }
    EXPECT_NEAR(skewness(x), c.skew, 1e-12 * (1 + std::fabs(c.skew)));
    EXPECT_NEAR(kurtosis(x), c.kurt, 1e-12 * (1 + std::fabs(c.kurt)));

    TarrayD sorted = x;
    sortvector2(n, sorted, order);
    for (int q = 0; q < 5; ++q)
      EXPECT_NEAR(percentile(sorted, kProbs[q]), c.quantiles[q], 1e-12 * (1 + std::fabs(c.quantiles[q])));
    double s = 0;
    // This overwrites the sorted values with their ranks, so the percentiles have to be taken
    // first. Ties share a rank, hence their order after the sort does not matter when order leads
    // back to the table.
    rankties(n, sorted, s);
    for (int i = 1; i <= n; ++i) EXPECT_EQ(sorted[i], c.ranks[static_cast<int>(order[i]) - 1]);
  }
}

TEST(Descriptive, KnownValueStatistics)
{
  // With no known value the mean and sum are 0, and a single known value has variance 0, not NaN.
  EXPECT_EQ(meanknown(onebased({M, M})), 0);
  EXPECT_EQ(sumknown(onebased({M, M})), 0);
  EXPECT_EQ(varianceknown(onebased({M, 4})), 0);
  EXPECT_DOUBLE_EQ(meanknown(onebased({1, M, 3})), 2);
  EXPECT_DOUBLE_EQ(varianceknown(onebased({1, M, 3, 5})), 4);
  EXPECT_DOUBLE_EQ(stdevknown(onebased({1, M, 3, 5})), 2);
  // The third pair is dropped whole. The rest has y = 2x with x = 1, 2, 4, whose variance is 7/3,
  // so the covariance is 14/3 with divisor 2.
  EXPECT_DOUBLE_EQ(covarianceknown(onebased({1, 2, M, 4}), onebased({2, 4, 5, 8}), 4), 14.0 / 3);
}

TEST(Descriptive, MomentsOfSmallSamples)
{
  EXPECT_EQ(skewness(onebased({1, 5})), 0);
  EXPECT_EQ(skewness(onebased({2, 2, 2, 2})), 0);
  EXPECT_EQ(kurtosis(onebased({2, 2, 2})), 0);
  // Three unequal values: the plain fourth moment minus 3.
  const TarrayD three = onebased({1, 2, 4});
  // The deviation uses divisor n - 1 = 2, while the fourth powers are averaged over all 3 values.
  // The usual small-sample correction divides by n - 3, which is zero here.
  const double m = 7.0 / 3, sd = std::sqrt(((1 - m) * (1 - m) + (2 - m) * (2 - m) + (4 - m) * (4 - m)) / 2);
  double z4 = 0;
  for (double x : {1.0, 2.0, 4.0}) z4 += std::pow((x - m) / sd, 4);
  EXPECT_NEAR(kurtosis(three), z4 / 3 - 3, 1e-14);
}

TEST(Descriptive, GeometricMeanAndSign)
{
  EXPECT_EQ(geometricmean(onebased({2, 0, 8})), 0);
  EXPECT_DOUBLE_EQ(geometricmean(onebased({2, 8})), 4);
  // The result has the size of the first argument and the sign of the second, with zero counted as
  // positive.
  EXPECT_EQ(signtransfer(3, -1), -3);
  EXPECT_EQ(signtransfer(-3, 0), 3);
  EXPECT_EQ(signtransfer(-3, 2), 3);
}

// Values 1e15 from zero and scaled to the ends of the range: the mean follows them to its last
// place, the spread and shape are R's (whose deviations are taken from that rounded mean too), and
// missing values change nothing.
TEST(Descriptive, FarFromZeroAndAtTheEndsOfTheRangeAsR)
{
  for (const OffsetCase& c : kOffsetCases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", scale " << c.scale);
    const TarrayD a = offsetsample('A', c.offset, c.scale), y = offsetsample('C', c.offset, c.scale);
    const int n = highindex(a);
    // Of the summary, entry 4 is compared with the mean, 6 with the variance, 7 with the standard
    // deviation, 11 with the skewness and 12 with the kurtosis.
    const auto& want = c.summary;
    const auto near = [](double v, double expected, double tolerance) { EXPECT_NEAR(v, expected, tolerance * std::fabs(expected)); };
    TarrayD holes = a;
    // One gap goes inside at index 3 and one at the end; the known values and their order stay the
    // same.
    holes.insert(holes.begin() + 3, M);
    holes.push_back(M);
    const TarrayD* both[] = {&a, &holes};
    for (const TarrayD* v : both) {
      near(meanknown(*v), want[4], 4e-16);
      near(varianceknown(*v), want[6], 1e-13);
      near(stdevknown(*v), want[7], 1e-13);
      const Spread s = spreadknown(*v);
      EXPECT_EQ(s.mean, meanknown(*v));
      EXPECT_EQ(s.variance, varianceknown(*v));
      EXPECT_EQ(s.sd, stdevknown(*v));
    }
    // meanof takes a plain zero-based array and a count, so the filler element is stepped over.
    near(meanof(a.data() + 1, n), want[4], 4e-16);
    EXPECT_NEAR(skewness(a), want[11], 1e-12);
    EXPECT_NEAR(kurtosis(a), want[12], 1e-12);
    near(covarianceknown(a, y, n), c.cov, 1e-12);
    TarrayDD m = newmatrix(n, 2);
    for (int i = 1; i <= n; ++i) m[i] = {0, y[i], a[i]};
    EXPECT_EQ(columnmeanknown(m, 2, n), meanknown(a));
    TarrayD pooled = y;
    // The filler of a is left out here, as it would otherwise count as a value in the pooled mean.
    pooled.insert(pooled.end(), a.begin() + 1, a.end());
    near(meanofmatrix(m, n, 2), meanknown(pooled), 4e-16);
  }
}

// Beyond the range: a variance whose value no number holds is infinite (shown "not computable"),
// never an overflowed sum's wrong number; the deviation and shape still follow the values.
// The means of the columns read row by row are meanof's of each column gathered, to the bit: for
// every offset and scale of the table side by side (values far from zero, at the ends of the
// range), with a constant, an infinite and a zero column, over rows taken in a shuffled order.
TEST(Descriptive, MeansOfRowsAreMeanofOfEachColumn)
{
  std::vector<TarrayD> columns;
  for (const OffsetCase& c : kOffsetCases) columns.push_back(offsetsample('A', c.offset, c.scale));
  const int n = highindex(columns.front());
  columns.push_back(TarrayD(static_cast<std::size_t>(n) + 1, 1.0e15 + 0.5));
  TarrayD infinite(static_cast<std::size_t>(n) + 1, 1.0);
  infinite[3] = HUGE_VAL;
  columns.push_back(infinite);
  columns.push_back(TarrayD(static_cast<std::size_t>(n) + 1, 0.0));
  const int p = static_cast<int>(columns.size());
  TarrayDD x = newmatrix(n, p);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= p; ++j) x[i][j] = columns[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i)];
  std::vector<int> rows;
  // Steps of 7 round n visit each row once as long as 7 does not divide n.
  for (int i = 1; i <= n; ++i) rows.push_back(1 + (i * 7) % n);
  for (int count : {0, 1, 2, n}) {
    SCOPED_TRACE(count);
    TarrayD mean = newvector(p);
    // The row list is read from its first element, but the means are written from index 1, leaving
    // element 0 of mean unused.
    meansofrows(x, rows.data(), count, p, mean.data());
    for (int j = 1; j <= p; ++j) {
      std::vector<double> column;
      for (int k = 0; k < count; ++k) column.push_back(x[rows[static_cast<std::size_t>(k)]][j]);
      const double want = meanof(column.data(), count);
      // NaN never equals itself, so the columns where both means are NaN need their own test.
      EXPECT_TRUE(mean[j] == want || (std::isnan(mean[j]) && std::isnan(want))) << "column " << j << ": " << mean[j] << " " << want;
    }
  }
}

TEST(Descriptive, VarianceBeyondTheRange)
{
  const TarrayD a = offsetsample('A', 0, 1);
  // Squares of values near 1e200 pass the largest double and those near 1e-200 fall below the
  // smallest. The deviation itself still fits, so it cannot be had as the root of the returned
  // variance.
  for (const double scale : {1e200, 1e-200}) {
    SCOPED_TRACE(scale);
    TarrayD big = a;
    for (double& v : big) v *= scale;
    const Spread s = spreadknown(big);
    EXPECT_NEAR(s.mean / scale, kOffsetCases[0].summary[4], 1e-9 * kOffsetCases[0].summary[4]);
    if (scale > 1) EXPECT_TRUE(std::isinf(s.variance));
    else EXPECT_EQ(s.variance, 0) << "below the smallest number";
    EXPECT_NEAR(s.sd / scale, kOffsetCases[0].summary[7], 1e-9 * kOffsetCases[0].summary[7]);
    EXPECT_NEAR(skewness(big), kOffsetCases[0].summary[11], 1e-9);
    EXPECT_NEAR(kurtosis(big), kOffsetCases[0].summary[12], 1e-9);
  }
  // Equal values have no spread at any size: their mean is the value itself.
  for (const double v : {0.1, 1.7e15 + 3, -1e300, 3e-310}) {
    // A running sum of seven equal values may round, so dividing it by 7 need not give the value
    // back; the comparison here is exact.
    const TarrayD flat = onebased({v, v, v, v, v, v, v});
    EXPECT_EQ(meanknown(flat), v);
    EXPECT_EQ(varianceknown(flat), 0);
    EXPECT_EQ(skewness(flat), 0);
  }
}

TEST(Descriptive, FillingMissingValues)
{
  // Gaps at the ends take the nearest known value. The two inner ones split the way from 2 to 8
  // into three equal steps, giving 4 and 6.
  TarrayD v = onebased({M, 2, M, M, 8, M});
  interpolatemissing(v);
  EXPECT_EQ(v, onebased({2, 2, 4, 6, 8, 8}));
  TarrayD none = onebased({M, M});
  interpolatemissing(none);
  EXPECT_EQ(none, onebased({M, M}));

  TarrayDD m = newmatrix(3, 2);
  m[1] = onebased({1, M});
  m[2] = onebased({M, 5});
  m[3] = onebased({3, 7});
  // Each gap takes the mean of its own column's known values: (1 + 3) / 2 = 2 and (5 + 7) / 2 = 6.
  fillmissingmeans(m);
  EXPECT_EQ(m[2][1], 2);
  EXPECT_EQ(m[1][2], 6);
}

} // namespace
