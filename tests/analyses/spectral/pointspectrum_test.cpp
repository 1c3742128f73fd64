// The point events spectrum: R and the mean phase against scipy's directional statistics, the
// wrapping correction, the trial periods, and the simulated 95% level against the Rayleigh
// distribution of R for uniform event times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "analyses/spectral/pointspectrum.h"
#include "numerics/random.h"

#include "spectral/pointspectrum.inc"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

TarrayD sorted(const std::vector<double>& v)
{
  TarrayD t = newvector(0);
  t.insert(t.end(), v.begin(), v.end());
  std::sort(t.begin() + 1, t.end());
  return t;
}

TEST(PointSpectrum, AgainstScipyDirectionalStats)
{
  using namespace pointspectrumfixture;
  const TarrayD t = sorted(std::vector<double>(std::begin(times), std::end(times)));
  pointspectrum::Result plain, wrapped;
  pointspectrum::Options o;
  o.wrap = false;
  ASSERT_TRUE(pointspectrum::compute2(t, o, plain));
  o.wrap = true;
  ASSERT_TRUE(pointspectrum::compute2(t, o, wrapped));
  for (int k = 0; k < 4; ++k) {
    const std::size_t i = at(rows[k]);
    EXPECT_NEAR(plain.Rvec[i], Rplain[k], 1e-12) << rows[k];
    EXPECT_NEAR(plain.phasevec[i], phase[k], 1e-9) << rows[k];
    EXPECT_NEAR(wrapped.Rvec[i], Rwrapped[k], 1e-12) << rows[k];
  }
}

TEST(PointSpectrum, TrialPeriods)
{
  pointspectrum::Result r;
  ASSERT_TRUE(pointspectrum::compute2(sorted({0, 10, 20, 30, 40}), {}, r));
  EXPECT_NEAR(r.periodvec[1], 10 + 1.0 / 150, 1e-12);
  EXPECT_NEAR(r.periodvec[500], 40.0 / 3, 1e-12);
  EXPECT_NEAR(r.periodvec[2] - r.periodvec[1], 1.0 / 150, 1e-12);
  // Four times: a third of the span is the mean interval, so every period is the same.
  ASSERT_TRUE(pointspectrum::compute2(sorted({0, 1, 2, 3}), {}, r));
  EXPECT_EQ(r.periodvec[1], 1.0);
  EXPECT_EQ(r.periodvec[500], 1.0);
}

TEST(PointSpectrum, SimulatedLevelFollowsRayleigh)
{
  // For N uniform phases P(R > r) is about exp(-N r^2), so the 95% level is near sqrt(ln 20 / N).
  setrandomseed(11);
  for (int N : {24, 60}) {
    std::vector<double> v(at(N));
    for (double& x : v) x = 1000 * randomuniform();
    const TarrayD t = sorted(v);
    pointspectrum::Options o;
    o.wrap = false;
    pointspectrum::Result r;
    std::vector<int> steps;
    ASSERT_TRUE(pointspectrum::compute2(t, o, r, [&](int mont) {
      steps.push_back(mont);
      return true;
    }));
    EXPECT_GE(steps.size(), 20u);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back(), 1000);
    double mean = 0;
    for (int i = 1; i <= pointspectrum::specN; ++i) mean += r.sigvec[at(i)];
    mean /= pointspectrum::specN;
    EXPECT_NEAR(mean, std::sqrt(std::log(20.0) / N), 0.06 * std::sqrt(std::log(20.0) / N)) << N;
    int above = 0;
    for (int i = 1; i <= pointspectrum::specN; ++i) above += r.Rvec[at(i)] > r.sigvec[at(i)];
    EXPECT_LT(above, 150) << N; // about 25 expected; periods are correlated
  }
  // Gamma intervals of shape 2 and 3 give levels of R inside (0, 1).
  const TarrayD t = sorted({1, 4, 9, 13, 20, 22, 30, 31, 38, 45});
  for (int shape : {2, 3}) {
    pointspectrum::Options o;
    o.shape = shape;
    pointspectrum::Result r;
    ASSERT_TRUE(pointspectrum::compute2(t, o, r));
    for (int i = 1; i <= pointspectrum::specN; ++i) {
      EXPECT_GT(r.sigvec[at(i)], 0.0);
      EXPECT_LE(r.sigvec[at(i)], 1.0 + 1e-12);
    }
  }
}

TEST(PointSpectrum, StoppedRunLeavesResults)
{
  const TarrayD t = sorted({0, 3, 7, 8, 15});
  pointspectrum::Result r;
  ASSERT_TRUE(pointspectrum::compute2(t, {}, r));
  const TarrayD R = r.Rvec;
  EXPECT_FALSE(pointspectrum::compute2(sorted({0, 1, 5, 9, 12, 30}), {}, r, [](int) { return false; }));
  EXPECT_EQ(r.Rvec, R);
}

} // namespace
