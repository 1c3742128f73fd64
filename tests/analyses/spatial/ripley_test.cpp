// Ripley's K against spatstat, its edge weights and strict counting, and the simulated envelope.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/spatial/ripley.h"
#include "numerics/random.h"
#include "onebased.h"

namespace {

#include "spatial/ripley.inc"

struct Observed {
  csr::Box b;
  TarrayD d, K;
};

Observed observe(const TarrayD& x, const TarrayD& y)
{
  Observed o;
  const int N = static_cast<int>(x.size()) - 1;
  EXPECT_TRUE(csr::box(x, y, N, o.b));
  o.d = ripley::distances(o.b);
  o.K.assign(o.d.size(), 0.0);
  ripley::computeripley(x, y, o.K, o.d, N, o.b.A, o.b);
  return o;
}

TEST(RipleyK, IsotropicCorrectionAgreesWithSpatstat)
{
  const Observed o = observe(onebased(ripleyX), onebased(ripleyY));
  ASSERT_EQ(ripleyK.size(), 100u);
  for (int k = 1; k <= 100; ++k) EXPECT_NEAR(o.K[k], ripleyK[k - 1], 1e-10 * ripleyK[99]) << k;
}

TEST(RipleyK, LatticeAndStrictDistances)
{
  // A 9 x 9 lattice of spacing 1: no pair is closer than 1, so K = 0 below it and L - d = -d;
  // at exactly d = 1 the neighbours are not yet counted.
  std::vector<double> x, y;
  for (int i = 0; i < 81; ++i) {
    x.push_back(i % 9);
    y.push_back(i / 9);
  }
  const TarrayD X = onebased(x), Y = onebased(y);
  csr::Box b;
  ASSERT_TRUE(csr::box(X, Y, 81, b));
  TarrayD d(101, 0.0), K(101, 0.0);
  for (int k = 1; k <= 100; ++k) d[k] = k * 0.02; // d[50] = 1 exactly
  ripley::computeripley(X, Y, K, d, 81, b.A, b);
  for (int k = 1; k <= 50; ++k) EXPECT_EQ(K[k], 0) << k;
  EXPECT_GT(K[51], 0);
  // Every point has its lattice neighbours at 1, each weighted >= 1: at least 2 (9 8) pairs.
  EXPECT_GE(K[51] * 81 * 81 / b.A, 2 * 9 * 8 * 2 - 1e-9);

  // A central pair far from every side has weight 1; near a corner the circle is cut by both
  // sides and the weight is 2 pi / (the inside arc), here 4 for a quarter circle.
  csr::Box square{0, 10, 0, 10, 100, 10, 10};
  TarrayD d1 = {0, 1.5}, K1 = {0, 0};
  ripley::computeripley(onebased({5, 6}), onebased({5, 5}), K1, d1, 2, 100, square);
  EXPECT_NEAR(K1[1], 2 * 100 / 4.0, 1e-12);
  // Both points at corners' diagonal: from (1e-9, 1e-9) the circle of radius 1 lies inside only
  // over a quarter; from (1, 0 + 1e-9) it is cut by the bottom side only, about half inside.
  ripley::computeripley(onebased({1e-9, 1}), onebased({1e-9, 1e-9}), K1, d1, 2, 100, square);
  EXPECT_NEAR(K1[1], (4 + 2) * 100 / 4.0, 1e-6);
}

// A stop within the pairs: asked every 64 points, it leaves at the check that says stop; going on
// gives the plain K.
TEST(RipleyK, AStopLeavesThePairsAtOnce)
{
  std::vector<double> x, y;
  setrandomseed(-6);
  for (int i = 0; i < 300; ++i) {
    x.push_back(10 * randomuniform());
    y.push_back(7 * randomuniform());
  }
  const TarrayD X = onebased(x), Y = onebased(y);
  const int N = 300;
  const Observed o = observe(X, Y);
  TarrayD K(o.d.size(), 0.0);
  int asked = 0;
  EXPECT_TRUE(ripley::computeripley(X, Y, K, o.d, N, o.b.A, o.b, [&] { return ++asked > 0; }));
  EXPECT_EQ(asked, (N - 1) / 64);
  EXPECT_EQ(K, o.K);
  asked = 0;
  EXPECT_FALSE(ripley::computeripley(X, Y, K, o.d, N, o.b.A, o.b, [&] { return ++asked < 2; }));
  EXPECT_EQ(asked, 2);
}

TEST(RipleyK, EnvelopeOfUniformPatterns)
{
  // Uniform points: the envelope holds the Poisson K = pi d^2 (scaled by (N - 1) / N for
  // the A / N^2 convention) at every distance, and the observed K lies mostly inside it.
  setrandomseed(-5);
  std::vector<double> x, y;
  for (int i = 0; i < 60; ++i) {
    x.push_back(20 * randomuniform());
    y.push_back(10 * randomuniform());
  }
  const TarrayD X = onebased(x), Y = onebased(y);
  const Observed o = observe(X, Y);
  ripley::Envelope e;
  std::vector<int> seen;
  ASSERT_TRUE(ripley::simulate(o.b, 60, o.b.A, o.d, e, [&](double f) {
    seen.push_back(static_cast<int>(std::lround(100 * f)));
    return true;
  }));
  // Asked before each of the 400 patterns.
  ASSERT_EQ(seen.size(), 400u);
  EXPECT_EQ(seen.back(), 100);
  int inside = 0;
  for (int k = 1; k <= 100; ++k) {
    const double poisson = 3.141592653589793 * o.d[k] * o.d[k] * 59 / 60;
    EXPECT_LE(e.lo[k], poisson) << k;
    EXPECT_GE(e.hi[k], poisson) << k;
    EXPECT_LE(e.lo[k], e.hi[k]);
    if (o.K[k] >= e.lo[k] && o.K[k] <= e.hi[k]) ++inside;
  }
  EXPECT_GT(inside, 80);
}

} // namespace
