// The simple smoothers: worked cases with gaps and ends, the interior against R's stats::filter
// (moving and Gaussian-weighted averages, the exponential smooth) and runmed and scipy's
// savgol_filter, and the non-local means.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "analyses/timeseries/smooth.h"
#include "numerics/types.h"

#include "timeseries/savgol_coeffs.inc"
#include "timeseries/smooth_options.inc"
#include "timeseries/smooth_r.inc"
#include "timeseries/smooth_scipy.inc"

namespace {

using smooth::Smoother;
constexpr double M = MISSING_VALUE;

TarrayD onebased(const std::vector<double>& v)
{
  TarrayD r(v.size() + 1, 0.0);
  std::copy(v.begin(), v.end(), r.begin() + 1);
  return r;
}

TEST(Smoothers, WorkedCases)
{
  const double g = std::exp(-3.125);
  const struct {
    std::vector<double> in;
    Smoother kind;
    int w;
    std::vector<double> out;
  } cases[] = {
      {{1, 2, 3, 10, 5}, Smoother::MovingAverage, 3, {1.5, 2, 5, 6, 7.5}},
      {{1, 2, 3, 10, 5}, Smoother::MovingAverage, 2, {1.5, 2, 5, 6, 7.5}}, // an even w acts as w + 1
      {{1, 2, 3, 10, 5}, Smoother::MovingMedian, 3, {1.5, 2, 3, 5, 7.5}},
      {{1, 2, M, 10, 5}, Smoother::MovingMedian, 3, {1.5, 1.5, M, 7.5, 7.5}},
      {{2, 4, M, 8}, Smoother::AR1, 3, {2, 3, M, 5.5}},
      {{1, 2, 3}, Smoother::Gaussian, 3, {(1 + 2 * g) / (1 + g), (g + 2 + 3 * g) / (1 + 2 * g), (2 * g + 3) / (1 + g)}},
      {{1, 2, 3, 10, 5}, Smoother::MovingAverage, 4, {2, 4, 4.2, 5, 6}},
  };
  for (const auto& c : cases) {
    const TarrayD out = smooth::smoothseries(onebased(c.in), c.kind, c.w, 0.5, 1);
    for (std::size_t i = 0; i < c.out.size(); ++i) EXPECT_NEAR(out[i + 1], c.out[i], 1e-12) << static_cast<int>(c.kind) << " at " << i;
  }
}

TEST(Smoothers, InteriorAgreesWithRAndScipy)
{
  const TarrayD x = onebased(smoothSeries);
  const int n = highindex(x);
  auto check = [&](Smoother kind, int w, const std::vector<double>& expected) {
    const TarrayD out = smooth::smoothseries(x, kind, w, 0.5, 1);
    const int h = w / 2;
    ASSERT_EQ(static_cast<int>(expected.size()), n - 2 * h);
    for (int i = h + 1; i <= n - h; ++i) EXPECT_NEAR(out[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i - h - 1)], 1e-9) << w << " at " << i;
  };
  check(Smoother::MovingAverage, 3, movingAverage3);
  check(Smoother::MovingAverage, 5, movingAverage5);
  check(Smoother::MovingAverage, 9, movingAverage9);
  check(Smoother::MovingMedian, 3, movingMedian3);
  check(Smoother::MovingMedian, 5, movingMedian5);
  check(Smoother::MovingMedian, 9, movingMedian9);
  check(Smoother::SavitzkyGolay2, 5, savgol5_2);
  check(Smoother::SavitzkyGolay2, 7, savgol7_2);
  check(Smoother::SavitzkyGolay4, 9, savgol9_4);
  check(Smoother::SavitzkyGolay4, 11, savgol11_4);
  check(Smoother::Gaussian, 3, gaussian3);
  check(Smoother::Gaussian, 5, gaussian5);
  check(Smoother::Gaussian, 9, gaussian9);
  // The exponential smooth at three values of alpha, ends included, against R's recursive filter.
  for (const auto& [alpha, expected] : {std::pair{0.3, &ar1_3}, {0.5, &ar1_5}, {0.9, &ar1_9}}) {
    const TarrayD out = smooth::smoothseries(x, Smoother::AR1, 3, alpha, 1);
    ASSERT_EQ(static_cast<int>(expected->size()), n);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(out[static_cast<std::size_t>(i)], (*expected)[static_cast<std::size_t>(i - 1)], 1e-12) << alpha << " at " << i;
  }
  // Order 4 with 3 points uses 5.
  EXPECT_EQ(smooth::smoothseries(x, Smoother::SavitzkyGolay4, 3, 0, 0), smooth::smoothseries(x, Smoother::SavitzkyGolay4, 5, 0, 0));
}

TEST(Smoothers, SavgolWeights)
{
  TarrayD c;
  ASSERT_TRUE(smooth::savgol(c, 5, 2, 2, 0, 2));
  // The textbook quadratic weights (-3, 12, 17, 12, -3) / 35: offset 0 first, then -1, -2, then
  // +2, +1 counting down.
  const double expected[] = {17, 12, -3, -3, 12};
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(c[static_cast<std::size_t>(i)], expected[i - 1] / 35, 1e-6);
}

// Up to 101 points: the exact least-squares weights, and scipy's to its own accuracy (the powers
// of the offsets summed in single precision were off by 7e-6 of a weight at 61 points).
TEST(Smoothers, SavgolWeightsOfWideWindows)
{
  for (const SavgolWeights& s : savgolWeights) {
    SCOPED_TRACE(testing::Message() << s.w << " points, order " << s.m);
    const int h = s.w / 2;
    TarrayD c;
    ASSERT_TRUE(smooth::savgol(c, s.w, h, h, 0, s.m));
    for (int k = -h; k <= h; ++k) {
      const double got = k > 0 ? c[static_cast<std::size_t>(s.w - k + 1)] : c[static_cast<std::size_t>(1 - k)];
      const std::size_t at = static_cast<std::size_t>(k + h);
      EXPECT_NEAR(got, s.exact[at], 1e-14) << "offset " << k;
      EXPECT_NEAR(got, s.scipy[at], 2e-11) << "offset " << k;
    }
  }
}

TEST(Smoothers, NonLocalMeans)
{
  const TarrayD x = onebased({1, 5, 2, 8, 3, 9, 4, M, 6, 7});
  TarrayD out = smooth::smoothseries(x, Smoother::NonLocalMeans, 3, 0, 2);
  // P = 1: the first two and the last value stay, so does the missing one.
  EXPECT_EQ(out[1], 1);
  EXPECT_EQ(out[2], 5);
  EXPECT_EQ(out[10], 7);
  EXPECT_EQ(out[8], M);
  for (int i = 3; i <= 9; ++i) {
    if (i == 8) continue;
    EXPECT_TRUE(std::isfinite(out[static_cast<std::size_t>(i)]) && out[static_cast<std::size_t>(i)] > 0.5 && out[static_cast<std::size_t>(i)] < 9.5);
  }
  // A huge lambda weighs every shift alike: the mean of the present values within the shifts.
  out = smooth::smoothseries(x, Smoother::NonLocalMeans, 3, 0, 1e12);
  double s = 0;
  int k = 0;
  for (int j = 1; j <= 10; ++j)
    if (j != 8 && std::abs(j - 4) <= 5) {
      s += x[static_cast<std::size_t>(j)];
      ++k;
    }
  EXPECT_NEAR(out[4], s / k, 1e-9);
  // A constant series gives lambda 0 in the window: no division by zero.
  out = smooth::smoothseries(onebased({3, 3, 3, 3, 3, 3}), Smoother::NonLocalMeans, 3, 0, 0);
  for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(out[static_cast<std::size_t>(i)], 3);
  // Values and lambda near the ends of the range smooth as at unit scale (the squared differences
  // overflowed or vanished).
  const TarrayD unit = smooth::smoothseries(x, Smoother::NonLocalMeans, 3, 0, 2);
  for (const int e : {-1000, 1000}) {
    TarrayD scaled = x;
    for (double& v : scaled)
      if (!ismissing(v)) v = std::ldexp(v, e);
    const TarrayD got = smooth::smoothseries(scaled, Smoother::NonLocalMeans, 3, 0, std::ldexp(2.0, e));
    for (int i = 1; i <= 10; ++i) {
      if (i == 8) continue;
      EXPECT_NEAR(std::ldexp(got[static_cast<std::size_t>(i)], -e), unit[static_cast<std::size_t>(i)], 1e-13 * std::fabs(unit[static_cast<std::size_t>(i)])) << e << " at " << i;
    }
  }
}

} // namespace
