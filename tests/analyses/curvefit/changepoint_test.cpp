// The change-point sampler: gap filling by hand, the routines' edge cases, and seeded runs on step
// sequences with known change points (strucchange's breakpoints as a sanity check).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/curvefit/changepoint.h"
#include "numerics/random.h"

#include "curvefit/changepoint_peer.h"

namespace {

using namespace changepoint;
constexpr double X = MISSING_VALUE;

TarrayDD matrixof(const std::vector<std::vector<double>>& cols)
{
  const int M = static_cast<int>(cols[0].size()), N = static_cast<int>(cols.size());
  TarrayDD a = newmatrix(M, N);
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= M; ++i) a[i][j] = cols[j - 1][i - 1];
  return a;
}

TEST(Interimpute, FillsEndsWithNearestAndGapsWithStraightLines)
{
  struct Case {
    std::vector<double> in, out;
  };
  const Case cases[] = {
      {{X, X, 3, 5}, {3, 3, 3, 5}},
      {{1, 2, X, X}, {1, 2, 2, 2}},
      {{1, X, X, X, 9}, {1, 3, 5, 7, 9}},
      {{X, 2, X, 4, X, X, 10, X}, {2, 2, 3, 4, 6, 8, 10, 10}},
      {{X, X, 7, X}, {7, 7, 7, 7}},
      {{1, 2, 3}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    TarrayDD a = matrixof({c.in, c.in});
    const int M = static_cast<int>(c.in.size());
    interimpute(a, M, 2);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= 2; ++j) EXPECT_DOUBLE_EQ(a[i][j], c.out[i - 1]) << "row " << i;
  }
}

TEST(Interimpute, AColumnWithoutValuesIsFoundAndLeftAlone)
{
  TarrayDD a = matrixof({{1, X, 3}, {X, X, X}, {X, 2, X}});
  EXPECT_EQ(emptycolumn(a, 3, 3), 2);
  interimpute(a, 3, 3);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(a[i][2], X);
  EXPECT_EQ(a[2][1], 2);
  EXPECT_EQ(a[1][3], 2);
  EXPECT_EQ(emptycolumn(matrixof({{1, 2}, {X, 4}}), 2, 2), 0);
}

TEST(ChangepointRoutines, SegmentStatisticsAndBoundaryLists)
{
  const std::vector<double> x = {9, 1, X, 3, 5, 9};
  double mu = 0, sigma = 0;
  Offset_nanstd(x, 1, 4, mu, sigma);
  EXPECT_DOUBLE_EQ(mu, 3);
  EXPECT_DOUBLE_EQ(sigma, 2);
  // Near the ends of the range the squared deviations neither overflow nor vanish.
  for (const double scale : {1e200, 1e-200}) {
    std::vector<double> far = x;
    for (double& v : far)
      if (v != X) v *= scale;
    Offset_nanstd(far, 1, 4, mu, sigma);
    EXPECT_NEAR(sigma, 2 * scale, 1e-14 * scale) << scale;
  }
  // One value has no spread: not a number, which every acceptance test rejects.
  Offset_nanstd(x, 4, 1, mu, sigma);
  EXPECT_DOUBLE_EQ(mu, 5);
  EXPECT_TRUE(std::isnan(sigma));

  std::vector<int> b = {0, 7, 3, 7, 10, 99};
  EXPECT_EQ(unique_uints(b, 5), 4);
  EXPECT_EQ(std::vector<int>(b.begin(), b.begin() + 4), (std::vector<int>{0, 3, 7, 10}));
  EXPECT_EQ(b[5], 99);

  // Two variables of three positions; the second with noise scale 2.
  const std::vector<double> d = {1, 2, 3, 0, 4, 0}, m = {1, 1, 1, 0, 0, 0}, s = {1, 2};
  EXPECT_DOUBLE_EQ(log_likelihood(d, m, s, 3, 2), -0.5 * (0 + 1 + 4 + 16.0 / 4));
}

std::vector<int> modes(const Result& r, int k)
{
  std::vector<int> pos(static_cast<std::size_t>(r.M));
  for (int i = 0; i < r.M; ++i) pos[static_cast<std::size_t>(i)] = i + 1;
  std::stable_sort(pos.begin(), pos.end(), [&](int a, int b) { return r.histogram[a] > r.histogram[b]; });
  pos.resize(static_cast<std::size_t>(k));
  std::sort(pos.begin(), pos.end());
  return pos;
}

Result run(const ChangepointCase& c, std::uint32_t seed, int nsims = 50000, int maxchp = 10)
{
  TarrayDD a = newmatrix(c.M, c.N);
  for (int i = 1; i <= c.M; ++i)
    for (int j = 1; j <= c.N; ++j) a[i][j] = c.y[(i - 1) * c.N + j - 1];
  seedPlatformRandom(seed);
  setrandomseed(-2);
  return computechangepoint(a, c.M, c.N, maxchp, nsims);
}

TEST(ChangepointSampler, FindsKnownChangePointsOfStepSequences)
{
  for (const ChangepointCase& c : kChangepointCases) {
    SCOPED_TRACE(c.name);
    const Result r = run(c, 5);
    ASSERT_EQ(r.nupdated, 30000);
    const int most = *std::max_element(r.histogram.begin() + 1, r.histogram.end());
    if (c.nknown == 0) {
      // Without a change the chain wanders: no position holds a boundary in most iterations.
      EXPECT_LT(most, r.nupdated / 2);
      continue;
    }
    // A true change point holds a boundary in (nearly) every kept iteration; the penalty of a
    // birth is mild, so short-lived extra boundaries come and go elsewhere.
    EXPECT_GT(most, 0.9 * r.nupdated);
    EXPECT_GE(r.avchp, 0.9 * c.nknown);
    const std::vector<int> found = modes(r, c.nknown);
    for (int k = 0; k < c.nknown; ++k) {
      EXPECT_NEAR(found[static_cast<std::size_t>(k)], c.known[k], 1);
      // strucchange places a breakpoint there too, in at least one variable.
      bool peer = false;
      for (int j = 0; j < c.N; ++j)
        for (int p = 0; p < c.npeer[j]; ++p) peer = peer || std::abs(c.peer[j][p] - found[static_cast<std::size_t>(k)]) <= 1;
      EXPECT_TRUE(peer) << found[static_cast<std::size_t>(k)];
    }
    // The average model follows the segment means of the data.
    for (int j = 1; j <= c.N; ++j) {
      int from = 0;
      for (int k = 0; k <= c.nknown; ++k) {
        const int to = k < c.nknown ? c.known[k] : c.M;
        double mean = 0;
        for (int i = from; i < to; ++i) mean += c.y[i * c.N + j - 1];
        mean /= to - from;
        const int mid = (from + to) / 2 + 1;
        EXPECT_NEAR(r.model(j, mid), mean, 0.05 * r.colstd[j]) << "variable " << j << " segment " << k;
        from = to;
      }
    }
  }
}

TEST(ChangepointSampler, RecoversTheNoiseScaleOfEachVariable)
{
  // The scale move is judged with the full normal likelihood on the accepted levels; the wrong
  // sign of the normalising term or levels of rejected proposals push the scales towards 1.
  for (const ChangepointCase& c : kChangepointCases) {
    if (c.nknown == 0) continue;
    SCOPED_TRACE(c.name);
    const Result r = run(c, 9);
    for (int j = 1; j <= c.N; ++j) EXPECT_NEAR(r.avscale[j], c.scale[j - 1], 0.15 * c.scale[j - 1]) << j;
  }
}

TEST(ChangepointSampler, BookkeepingTraceAndEdgeCases)
{
  // A constant second variable is only centred: its model is its value.
  TarrayDD a = newmatrix(40, 2);
  for (int i = 1; i <= 40; ++i) {
    a[i][1] = i <= 20 ? 0 : 5;
    a[i][2] = 3.5;
  }
  seedPlatformRandom(1);
  std::vector<int> reported;
  const Result r = computechangepoint(a, 40, 2, 0, 50005, [&](int p) {
    reported.push_back(p);
    return true;
  });
  EXPECT_EQ(r.nupdated, 30005);
  EXPECT_EQ(r.nhistory, (50005 - 1) / 10 + 1);
  EXPECT_EQ(static_cast<int>(r.history.size()), r.nhistory + 1);
  ASSERT_EQ(reported.size(), 51u);
  EXPECT_EQ(reported.front(), 0);
  EXPECT_EQ(reported.back(), 99);
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
  EXPECT_EQ(r.colstd[2], 0);
  for (int i = 1; i <= 40; ++i) EXPECT_NEAR(r.model(2, i), 3.5, 1e-12);
  EXPECT_EQ(modes(r, 1), std::vector<int>{20});
  for (int i = 1; i <= r.nhistory; ++i) EXPECT_TRUE(std::isfinite(r.history[i])) << i;

  // Two positions: the only boundary would leave two one-position segments.
  TarrayDD two = newmatrix(2, 1);
  two[1][1] = 1;
  two[2][1] = 4;
  const Result t = computechangepoint(two, 2, 1, 10, 50000);
  EXPECT_EQ(t.avchp, 0);
  EXPECT_EQ(t.histogram[1], 0);

  // A run stopped from the progress report is marked as such.
  int calls = 0;
  const Result stopped = computechangepoint(a, 40, 2, 10, 50000, [&](int) { return ++calls < 3; });
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_EQ(calls, 3);
}

} // namespace
