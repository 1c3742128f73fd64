// LOWESS against R's lowess (iter = 2, delta = 0), the neighbour count, the degenerate inputs and
// the residual bootstrap band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "analyses/curvefit/loess.h"
#include "numerics/random.h"

#include "curvefit/loess_peer.h"

namespace {

TarrayD onebased(const double* v, int n)
{
  TarrayD a(1, 0.0);
  a.insert(a.end(), v, v + n);
  return a;
}

TarrayD smoothed(const TarrayD& x, const TarrayD& y, double f, int nsteps = 2)
{
  const int n = static_cast<int>(x.size()) - 1;
  TarrayD ys = newvector(n), rw = newvector(n), res = newvector(n);
  loess::lowess(x, y, n, f, nsteps, 0, ys, rw, res);
  return ys;
}

TEST(Lowess, AgreesWithR)
{
  struct Case {
    const char* name;
    const double *x, *y, *fit;
    int n;
    double f;
  };
  const Case cases[] = {
      {"cars, tied x", kCarsX, kCarsY, kCarsFit, static_cast<int>(std::size(kCarsX)), kCarsF},
      {"wave with outliers", kWaveX, kWaveY, kWaveFit, static_cast<int>(std::size(kWaveX)), kWaveF},
      {"wave, wide span", kWaveWideX, kWaveWideY, kWaveWideFit, static_cast<int>(std::size(kWaveWideX)), kWaveWideF},
  };
  for (const Case& c : cases) {
    const TarrayD ys = smoothed(onebased(c.x, c.n), onebased(c.y, c.n), c.f);
    for (int i = 1; i <= c.n; ++i)
      EXPECT_NEAR(ys[static_cast<std::size_t>(i)], c.fit[i - 1], 1e-9 * (1 + std::fabs(c.fit[i - 1]))) << c.name << " " << i;
  }
}

// Times in seconds since 1970 smooth as the same times counted from the first reading (the local
// lines took a weighted mean of the raw times, which moved the smooth by about 1e-8 of itself);
// values far from zero keep the robustness steps (they were judged against the values' size);
// values times powers of two come back scaled.
TEST(Lowess, TimesAndValuesFarFromZero)
{
  const int n = static_cast<int>(std::size(kCarsX));
  TarrayD fromfirst = newvector(n), since1970 = newvector(n), far = newvector(n);
  for (int i = 1; i <= n; ++i) {
    fromfirst[static_cast<std::size_t>(i)] = 86400 * (kCarsX[i - 1] - kCarsX[0]);
    since1970[static_cast<std::size_t>(i)] = 1.7e9 + fromfirst[static_cast<std::size_t>(i)];
    far[static_cast<std::size_t>(i)] = kCarsY[i - 1] + 1e9;
  }
  const TarrayD y = onebased(kCarsY, n);
  const TarrayD a = smoothed(fromfirst, y, kCarsF), b = smoothed(since1970, y, kCarsF), c = smoothed(fromfirst, far, kCarsF);
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    EXPECT_NEAR(a[k], kCarsFit[i - 1], 1e-9 * (1 + std::fabs(kCarsFit[i - 1]))) << i;
    EXPECT_NEAR(b[k], a[k], 1e-13 * std::fabs(a[k])) << "since 1970, " << i;
    EXPECT_NEAR(c[k] - 1e9, kCarsFit[i - 1], 1e-5) << "values + 1e9, " << i;
  }
  const int m = static_cast<int>(std::size(kWaveX));
  const TarrayD wx = onebased(kWaveX, m), wy = onebased(kWaveY, m);
  for (const int e : {-900, 900}) {
    TarrayD sx = wx, sy = wy;
    for (double& v : sx) v = std::ldexp(v, e);
    for (double& v : sy) v = std::ldexp(v, -e);
    const TarrayD ys = smoothed(sx, sy, kWaveF);
    for (int i = 1; i <= m; ++i)
      EXPECT_NEAR(std::ldexp(ys[static_cast<std::size_t>(i)], e), kWaveFit[i - 1], 1e-9 * (1 + std::fabs(kWaveFit[i - 1]))) << e << " " << i;
  }
}

TEST(Lowess, TiedXShareOneValueAndOnePairIsItsOwnSmooth)
{
  const TarrayD ys = smoothed(onebased(kCarsX, 50), onebased(kCarsY, 50), 0.2);
  for (std::size_t i = 2; i <= 50; ++i) {
    if (kCarsX[i - 1] == kCarsX[i - 2]) {
      EXPECT_EQ(ys[i], ys[i - 1]) << i;
    }
  }

  TarrayD x{0, 3}, y{0, 7}, one = newvector(1), rw = newvector(1), res{0, 99};
  loess::lowess(x, y, 1, 0.2, 2, 0, one, rw, res);
  EXPECT_EQ(one[1], 7);
  EXPECT_EQ(res[1], 0);
}

TEST(Lowess, NeighbourCount)
{
  struct Case {
    double f;
    int n, ns;
  };
  const Case cases[] = {{0.2, 10, 2},  {1, 7, 7},    {5, 7, 7},     {0.29, 100, 28}, {0, 10, 2},
                        {-3, 10, 2},   {1e300, 50, 50}, {NAN, 10, 2}, {0.5, 3, 2},     {0.5, 40, 20}};
  for (const Case& c : cases) EXPECT_EQ(loess::neighbours(c.f, c.n), c.ns) << c.f << " " << c.n;
}

TEST(Lowess, LineIsReproducedThroughTheRobustnessPasses)
{
  // A straight line: every local line fits it; residuals at rounding level must not become weights.
  TarrayD x = newvector(12), y = newvector(12);
  for (int i = 1; i <= 12; ++i) {
    x[static_cast<std::size_t>(i)] = i * 0.5;
    y[static_cast<std::size_t>(i)] = 3 - 2 * x[static_cast<std::size_t>(i)];
  }
  TarrayD ys = smoothed(x, y, 0.4);
  for (std::size_t i = 1; i <= 12; ++i) EXPECT_NEAR(ys[i], y[i], 1e-12);
}

TEST(LowessBootstrap, BandIsCentredOnTheSmoothAndAsWideAsItsNoise)
{
  setrandomseed(-5);
  constexpr int n = 150;
  loess::Pairs p;
  p.N = p.nomiss = n;
  p.x = newvector(n);
  p.y = newvector(n);
  for (int i = 1; i <= n; ++i) {
    const double xi = i / 15.0;
    p.x[static_cast<std::size_t>(i)] = xi;
    p.y[static_cast<std::size_t>(i)] = std::sin(xi) + 0.3 * randomnormal();
  }
  const double f = 0.3;
  loess::Smooth s = loess::smooth(p, f);
  // Asked with the share done, rising, at least before every block of replicates.
  std::vector<double> asked;
  ASSERT_TRUE(loess::bootstrap(p, f, s, [&](double fraction) {
    asked.push_back(fraction);
    return true;
  }));
  ASSERT_GE(asked.size(), 5u);
  EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
  EXPECT_GE(asked.front(), 0);
  EXPECT_LT(asked.back(), 1);
  ASSERT_TRUE(s.boot);
  // Replicates scatter around the smooth of the smooth; the basic limits then sit around
  // 2 ys - L(ys). Resampling onto the observed values would centre them on ys instead.
  const TarrayD yss = smoothed(p.x, s.ys, f);
  double width = 0, offcentre = 0, shift = 0;
  int inside = 0;
  for (std::size_t j = 1; j <= n; ++j) {
    ASSERT_LT(s.bootlo[j], s.boothi[j]);
    width += s.boothi[j] - s.bootlo[j];
    offcentre += std::fabs((s.bootlo[j] + s.boothi[j]) / 2 - (2 * s.ys[j] - yss[j]));
    shift += std::fabs(s.ys[j] - yss[j]);
    if (s.bootlo[j] <= std::sin(p.x[j]) && std::sin(p.x[j]) <= s.boothi[j]) ++inside;
  }
  width /= n;
  offcentre /= n;
  shift /= n;
  // Noise sd 0.3 over about 45 tricube-weighted neighbours: a half-width near 1.96 * 0.3 / 5.
  EXPECT_GT(width / 2, 0.06);
  EXPECT_LT(width / 2, 0.25);
  EXPECT_LT(offcentre, 0.25 * width);
  EXPECT_GT(inside, n * 0.7);
  (void)shift;
}

// A stop ends the smooth and the bootstrap early, with nothing taken for a result.
TEST(LowessBootstrap, StopsWhenAsked)
{
  constexpr int n = 3000;
  loess::Pairs p;
  p.N = p.nomiss = n;
  p.x = newvector(n);
  p.y = newvector(n);
  for (int i = 1; i <= n; ++i) {
    p.x[static_cast<std::size_t>(i)] = i;
    p.y[static_cast<std::size_t>(i)] = std::sin(i / 100.0) + (i % 7) * 0.01;
  }
  int calls = 0;
  const loess::Smooth stopped = loess::smooth(p, 0.5, [&](double) { return ++calls < 3; });
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(calls, 3);
  loess::Smooth s = loess::smooth(p, 0.5);
  ASSERT_FALSE(s.stopped);
  calls = 0;
  EXPECT_FALSE(loess::bootstrap(p, 0.5, s, [&](double) { return ++calls < 3; }));
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(s.boot);
  EXPECT_TRUE(s.bootlo.empty());
}

} // namespace
