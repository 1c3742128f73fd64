// The smoothing-spline window's computations: merging repeated x, the fit of merged points, the
// stalled search, and the bootstrap limits checked statistically where the replicate spline is a
// straight line through two merged points (so its distribution is known).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/curvefit/deboordata.h"
#include "numerics/random.h"

namespace {

inline std::size_t at(int i) { return static_cast<std::size_t>(i); }

deboor::Data make(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int ncols)
{
  deboor::Data d;
  d.ncols = ncols;
  d.npoints = static_cast<int>(x.size()) - 1;
  d.x = x;
  d.y = y;
  d.dy = dy;
  d.dx1 = d.dx2 = d.dy2 = newvector(d.npoints);
  d.interpx = newvector(0);
  d.npointsred = deboor::merge(d.x, d.y, d.dy, d.npoints, d.xred, d.yred, d.dyred, d.indred);
  return d;
}

TEST(SplineData, MergesRepeatedXByInverseVariance)
{
  // Unsorted, x = 2 three times with errors 1, 2, 2: weights 1, 1/4, 1/4.
  const TarrayD x{0, 2, 5, 2, 1, 2}, y{0, 10, 7, 4, 3, 16}, dy{0, 1, 0.5, 2, 0.25, 2};
  TarrayD xr, yr, dyr, ind;
  ASSERT_EQ(deboor::merge(x, y, dy, 5, xr, yr, dyr, ind), 3);
  EXPECT_EQ(xr, (TarrayD{0, 1, 2, 5}));
  EXPECT_EQ(yr[1], 3);
  EXPECT_EQ(dyr[1], 0.25);
  EXPECT_NEAR(yr[2], (10 + 4 / 4.0 + 16 / 4.0) / 1.5, 1e-12);
  EXPECT_NEAR(dyr[2], 1 / std::sqrt(1.5), 1e-12);
  EXPECT_EQ(yr[3], 7);
  EXPECT_EQ(ind[1], 4);
  EXPECT_EQ(ind[5], 2);
}

TEST(SplineData, FitEvaluatesEveryRowAndInterpolation)
{
  // S = 0: interpolation of the merged points; the repeated x rows share one fitted value.
  deboor::Data d = make(TarrayD{0, 0, 1, 1, 2, 3}, TarrayD{0, 0, 1, 3, 0, 1}, TarrayD{0, 1, 1, 1, 1, 1}, 4);
  d.interpx = TarrayD{0, 1, 2.5, 4};
  d.ninterp = 3;
  Deboor s;
  deboor::Fit f;
  ASSERT_TRUE(deboor::fit(s, d, 0, f));
  EXPECT_NEAR(f.expy[2], 2, 1e-12);
  EXPECT_NEAR(f.expy[3], 2, 1e-12);
  EXPECT_NEAR(f.expy[4], 0, 1e-12);
  EXPECT_NEAR(f.interpy[1], 2, 1e-12);
  ASSERT_EQ(f.diff.size(), 3u);
  EXPECT_NEAR(f.diff[2], f.interpy[3] - f.interpy[2], 1e-15);
}

TEST(SplineData, StalledSearchGivesNoSpline)
{
  // These values make two successive secant steps reach the same sum of squares at S = 4.
  const TarrayD x{0, 1.3849093724703621, 2.4497392610755946, 3.139945462993873, 4.0155507242183512},
      y{0, 29323301.993371602, 175939811.96022961, 87969905.980114803, 205263113.95360121},
      dy{0, 1949622.3907333582, 3977688.8584634592, 7574458.2610532222, 4172550.1659652395};
  deboor::Data d = make(x, y, dy, 3);
  Deboor s;
  deboor::Fit f;
  f.expy = TarrayD{0, 42};
  EXPECT_FALSE(deboor::fit(s, d, 1, f));
  EXPECT_EQ(s.err, 1);
  EXPECT_EQ(f.expy, (TarrayD{0, 42})) << "a stalled fit leaves the result alone";
  EXPECT_TRUE(deboor::fit(s, d, 1.05, f));
}

// Two distinct x: every replicate is the line through its two merged points, and cross-validation
// has no interior point (factor 0). At x the value is normal with the stated mean and sd.
struct LineCase {
  const char* name;
  TarrayD x, y, dy;
  double at, mean, sd;
};

TEST(SplineData, BootstrapLimitsOfALineAreItsNormalQuantiles)
{
  const std::vector<LineCase> cases{
      // Midway: (y1* + y2*) / 2 with sd sqrt(1 + 4) / 2.
      {"two points", {0, 0, 2}, {0, 1, 5}, {0, 1, 2}, 1, 3, std::sqrt(5.0) / 2},
      // Three rows at x = 0 (errors 1) merge to their mean with sd 1/sqrt(3); read at that x.
      {"merged", {0, 0, 0, 0, 4}, {0, 1, 2, 3, 10}, {0, 1, 1, 1, 3}, 0, 2, 1 / std::sqrt(3.0)},
      // Beyond the data: 2 y2* - y1* with sd sqrt(4 + 1).
      {"extrapolated", {0, 0, 1}, {0, 0, 1}, {0, 1, 1}, 2, 2, std::sqrt(5.0)},
  };
  seedPlatformRandom(5);
  for (const LineCase& c : cases) {
    deboor::Data d = make(c.x, c.y, c.dy, 4);
    d.interpx = TarrayD{0, c.at, c.at + 1};
    d.ninterp = 2;
    Deboor s;
    deboor::Gasdev g;
    deboor::Boot b;
    // Asked with the share of the replicates done, rising, at least before every replicate.
    std::vector<double> asked;
    ASSERT_TRUE(deboor::bootstrap(s, d, false, g, b, [&](double done) {
      asked.push_back(done);
      return true;
    })) << c.name;
    EXPECT_GE(asked.size(), 1000u) << c.name;
    EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end())) << c.name;
    EXPECT_LT(asked.back(), 1) << c.name;
    // The 25th and 975th of 1000 sorted values: the quantiles within 4 of their standard errors.
    const double se = 0.0845 * c.sd;
    EXPECT_NEAR(b.interplo[1], c.mean - 1.96 * c.sd, 4 * se) << c.name;
    EXPECT_NEAR(b.interphi[1], c.mean + 1.96 * c.sd, 4 * se) << c.name;
    // The band's ends lie on the data's x range.
    EXPECT_EQ(b.confx[1], d.xred[1]);
    EXPECT_EQ(b.confx[50], d.xred[at(d.npointsred)]);
    EXPECT_LT(b.difflo[1], b.diffhi[1]);
  }
}

TEST(SplineData, BootstrapWithXIntervalsAndSeparateErrors)
{
  // Six or seven columns: x drawn within [dx1, dx2] (or normal with dx1 when dx2 is 0), y with
  // the seventh column's errors; a zero there leaves y as it is.
  deboor::Data d = make(TarrayD{0, 0, 1, 2, 3}, TarrayD{0, 0, 1, 0, 1}, TarrayD{0, 1, 1, 1, 1}, 7);
  d.dx1 = TarrayD{0, -0.1, 0.9, 0.05, 2.9};
  d.dx2 = TarrayD{0, 0.1, 1.1, 0, 3.1};
  d.dy2 = TarrayD{0, 0, 0, 0, 0};
  d.interpx = TarrayD{0, 1.5};
  d.ninterp = 1;
  seedPlatformRandom(9);
  Deboor s;
  deboor::Gasdev g;
  deboor::Boot b;
  ASSERT_TRUE(deboor::bootstrap(s, d, false, g, b));
  EXPECT_LT(b.interplo[1], b.interphi[1]) << "x draws alone spread the replicates";
  EXPECT_TRUE(std::isfinite(b.interplo[1]) && std::isfinite(b.interphi[1]));

  // A stop ends it at the next question and leaves the limits held as they were.
  const deboor::Boot before = b;
  int calls = 0;
  EXPECT_FALSE(deboor::bootstrap(s, d, false, g, b, [&](double) { return ++calls < 50; }));
  EXPECT_EQ(calls, 50);
  EXPECT_EQ(b.interplo, before.interplo);
  EXPECT_EQ(b.confhi, before.confhi);
}

TEST(SplineData, GasdevIsStandardNormal)
{
  seedPlatformRandom(3);
  deboor::Gasdev g;
  double s = 0, s2 = 0;
  int below = 0;
  constexpr int n = 200000;
  for (int i = 0; i < n; ++i) {
    const double v = g();
    s += v;
    s2 += v * v;
    below += v < -1.96;
  }
  EXPECT_NEAR(s / n, 0, 0.01);
  EXPECT_NEAR(s2 / n, 1, 0.01);
  EXPECT_NEAR(below / double(n), 0.025, 0.0015);
}

} // namespace
