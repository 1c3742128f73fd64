// The correlation-length and spanning-tree statistics against scipy, their hand-checkable
// cases, and the simulated envelope and p value on a seeded stream.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/spatial/corrlength.h"
#include "analyses/spatial/csrenvelope.h"
#include "analyses/spatial/mst.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "onebased.h"

namespace {

#include "spatial/csrpattern.inc"

struct Counted {
  double mean;
  TarrayD f, d;
};

Counted corr(const TarrayD& x, const TarrayD& y, int bins)
{
  csr::Box b;
  EXPECT_TRUE(csr::box(x, y, static_cast<int>(x.size()) - 1, b));
  Counted c{0, TarrayD(bins + 1), TarrayD(bins + 1)};
  c.mean = corrlength::computecorr(x, y, static_cast<int>(x.size()) - 1, bins, b.rangex, b.rangey, c.f, c.d);
  return c;
}

Counted tree(const TarrayD& x, const TarrayD& y, int bins)
{
  csr::Box b;
  csr::box(x, y, static_cast<int>(x.size()) - 1, b);
  Counted c{0, TarrayD(bins + 1), TarrayD(bins + 1)};
  c.mean = mst::computemst(x, y, static_cast<int>(x.size()) - 1, bins, b.rangex, b.rangey, c.f, c.d);
  return c;
}

TEST(CorrelationLength, PairDistancesAgreeWithScipy)
{
  const Counted c = corr(onebased(csrX), onebased(csrY), 20);
  EXPECT_NEAR(c.mean, csrPairMean, 1e-12 * csrPairMean);
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(c.f[k], csrPairCounts20[k - 1]) << k;
  // Class centres (k - 0.5) w: the first is half the spacing.
  EXPECT_NEAR(c.d[2] - c.d[1], 2 * c.d[1], 1e-12 * c.d[20]);
  // Coordinates of any scale (the squared differences overflowed beyond about 1e154, or vanished).
  for (const double s : {0x1p-600, 0x1p+600}) {
    TarrayD x = onebased(csrX), y = onebased(csrY);
    for (std::size_t i = 1; i < x.size(); ++i) {
      x[i] *= s;
      y[i] *= s;
    }
    const Counted t = corr(x, y, 20);
    EXPECT_NEAR(t.mean / s, csrPairMean, 1e-12 * csrPairMean) << s;
    for (int k = 1; k <= 20; ++k) EXPECT_EQ(t.f[k], csrPairCounts20[k - 1]) << k << " at " << s;
  }
}

TEST(CorrelationLength, HandCases)
{
  // (0,0), (3,0), (0,4): a = 5, every distance is at least a / 2, so no class holds one.
  const Counted c = corr(onebased({0, 3, 0}), onebased({0, 0, 4}), 100);
  EXPECT_NEAR(c.mean, 4, 1e-14);
  for (int k = 1; k <= 100; ++k) EXPECT_EQ(c.f[k], 0);
  EXPECT_NEAR(c.d[1], 0.5 * 2.5 / 100, 1e-15);
  // Pair counts are 64-bit: 70,000 points have more pairs than an int holds.
  EXPECT_EQ(corrlength::npairs(70000), 2449965000LL);
}

TEST(SpanningTree, EdgesAgreeWithScipy)
{
  const Counted c = tree(onebased(csrX), onebased(csrY), 10);
  EXPECT_NEAR(c.mean, csrTreeMean, 1e-12 * csrTreeMean);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(c.f[k], csrTreeCounts10[k - 1]) << k;
}

TEST(SpanningTree, HandCases)
{
  // Corners of a 3 x 4 rectangle: edges 3, 3, 4; h / 8 = 0.625, so no class holds an edge.
  Counted c = tree(onebased({0, 3, 3, 0}), onebased({0, 0, 4, 4}), 10);
  EXPECT_NEAR(c.mean, 10.0 / 3, 1e-14);
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(c.f[k], 0);
  // Two points: one edge.
  c = tree(onebased({1, 4}), onebased({2, 6}), 10);
  EXPECT_NEAR(c.mean, 5, 1e-14);
  // A 7 x 5 lattice of spacing 2.5: every edge is the spacing.
  std::vector<double> x, y;
  for (int i = 0; i < 35; ++i) {
    x.push_back(i % 7 * 2.5);
    y.push_back(i / 7 * 2.5);
  }
  const TarrayD lengths = mst::edgelengths(onebased(x), onebased(y), 35);
  ASSERT_EQ(lengths.size(), 34u);
  for (double L : lengths) EXPECT_NEAR(L, 2.5, 1e-12);
}

TEST(CsrEnvelope, ZeroAreaIsRefused)
{
  csr::Box b;
  b.A = 7;
  EXPECT_FALSE(csr::box(onebased({1, 2, 3}), onebased({5, 5, 5}), 3, b));
  EXPECT_FALSE(csr::box(onebased({1, 1}), onebased({0, 9}), 2, b));
  EXPECT_EQ(b.A, 7); // untouched
  ASSERT_TRUE(csr::box(onebased({0, 10, 4}), onebased({0, 2, 1}), 3, b));
  EXPECT_NEAR(b.minx, -0.005, 1e-12);
  EXPECT_NEAR(b.maxy, 2.001, 1e-12);
  EXPECT_NEAR(b.A, 10.01 * 2.002, 1e-12);
}

// The unit square's corners and 46 inner points: the simulated mean pair distance is that of
// uniform points in a square of side 1.001 (0.5214 x 1.001); a tight cluster lies far below it.
// A stop ends the simulations at the ask that says stop, the envelope unfinished.
TEST(CsrEnvelope, AStopEndsTheSimulations)
{
  const TarrayD X = onebased({0, 1, 1, 0, 0.5}), Y = onebased({0, 0, 1, 1, 0.5});
  csr::Box b;
  ASSERT_TRUE(csr::box(X, Y, 5, b));
  const csr::Statistic stat = [&](const TarrayD& px, const TarrayD& py, int n, TarrayD& f, TarrayD& d, const csr::More& more) {
    return corrlength::computecorr(px, py, n, 4, b.rangex, b.rangey, f, d, more);
  };
  csr::Envelope e;
  csr::observe(X, Y, 5, 4, stat, e);
  int asked = 0;
  EXPECT_FALSE(csr::simulate(b, 5, stat, e, [&](double) { return ++asked < 3; }));
  EXPECT_EQ(asked, 3);
}

// Large patterns are asked within an evaluation too: the observed statistic and the first
// simulated one stop at once, before another pattern is drawn, for both statistics.
TEST(CsrEnvelope, AStopIsSeenWithinAnEvaluation)
{
  std::vector<double> x, y;
  setrandomseed(-9);
  for (int i = 0; i < 3000; ++i) {
    x.push_back(randomuniform());
    y.push_back(randomuniform());
  }
  const TarrayD X = onebased(x), Y = onebased(y);
  csr::Box b;
  ASSERT_TRUE(csr::box(X, Y, 3000, b));
  const int before = workerthreads();
  setworkerthreads(1);
  for (bool spanning : {false, true}) {
    SCOPED_TRACE(spanning ? "spanning tree" : "correlation length");
    int calls = 0;
    const csr::Statistic stat = [&](const TarrayD& px, const TarrayD& py, int n, TarrayD& f, TarrayD& d, const csr::More& more) {
      const csr::More counted = [&] {
        ++calls;
        return more();
      };
      return spanning ? mst::computemst(px, py, n, 10, b.rangex, b.rangey, f, d, counted)
                      : corrlength::computecorr(px, py, n, 10, b.rangex, b.rangey, f, d, counted);
    };
    csr::Envelope e;
    int asked = 0;
    EXPECT_FALSE(csr::observe(X, Y, 3000, 10, stat, e, [&](double) { return ++asked < 2; }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(calls, 2) << "left at the stop";
    // The first question comes before the first pattern is drawn, the second from within it.
    std::vector<double> shares;
    ASSERT_TRUE(csr::observe(X, Y, 3000, 10, stat, e));
    EXPECT_FALSE(csr::simulate(b, 3000, stat, e, [&](double share) {
      shares.push_back(share);
      return shares.size() < 2;
    }));
    EXPECT_EQ(shares, (std::vector<double>{0, 0}));
  }
  setworkerthreads(before);
}

TEST(CsrEnvelope, SimulationsOnASeededStream)
{
  std::vector<double> x = {0, 1, 1, 0}, y = {0, 0, 1, 1};
  setrandomseed(-7);
  for (int i = 0; i < 46; ++i) {
    x.push_back(randomuniform());
    y.push_back(randomuniform());
  }
  const TarrayD X = onebased(x), Y = onebased(y);
  csr::Box b;
  ASSERT_TRUE(csr::box(X, Y, 50, b));
  const int bins = 20;
  const csr::Statistic stat = [&](const TarrayD& px, const TarrayD& py, int n, TarrayD& f, TarrayD& d, const csr::More& more) {
    return corrlength::computecorr(px, py, n, bins, b.rangex, b.rangey, f, d, more);
  };
  csr::Envelope e;
  csr::observe(X, Y, 50, bins, stat, e);
  std::vector<int> seen;
  ASSERT_TRUE(csr::simulate(b, 50, stat, e, [&](double f) {
    seen.push_back(static_cast<int>(std::lround(100 * f)));
    return true;
  }));
  EXPECT_NEAR(e.csrbar, 0.52140543 * 1.001, 0.003);
  EXPECT_GE(e.p, 0.001);
  EXPECT_LE(e.p, 1.0);
  EXPECT_GT(e.p, 0.01); // a uniform pattern is rarely extreme
  // Asked before each of the 999 patterns with the share done before it.
  ASSERT_EQ(seen.size(), 999u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  double total = 0;
  for (int k = 1; k <= bins; ++k) {
    EXPECT_LE(e.lo[k], e.mean[k]);
    EXPECT_LE(e.mean[k], e.hi[k]);
    total += e.mean[k];
  }
  EXPECT_GT(total, 0);

  // Same stream state, same simulations; a new run continues the stream and differs.
  csr::Envelope again;
  csr::observe(X, Y, 50, bins, stat, again);
  csr::simulate(b, 50, stat, again, {});
  EXPECT_NE(again.csrbar, e.csrbar);

  // Clustered: the corners and 46 points near the centre give a far shorter mean distance.
  for (std::size_t i = 4; i < x.size(); ++i) {
    x[i] = 0.5 + (x[i] - 0.5) * 0.05;
    y[i] = 0.5 + (y[i] - 0.5) * 0.05;
  }
  csr::Envelope clustered;
  csr::observe(onebased(x), onebased(y), 50, bins, stat, clustered);
  csr::simulate(b, 50, stat, clustered, {});
  EXPECT_LT(clustered.bar, clustered.csrbar);
  EXPECT_EQ(clustered.p, 0.001);
}

// The patterns are drawn in order and evaluated in batches on the thread pool: the same envelope
// on one thread and on eight.
TEST(CsrEnvelope, SameEnvelopeOnAnyNumberOfThreads)
{
  setrandomseed(-9);
  std::vector<double> x, y;
  for (int i = 0; i < 40; ++i) {
    x.push_back(3 * randomuniform());
    y.push_back(2 * randomuniform());
  }
  const TarrayD X = onebased(x), Y = onebased(y);
  csr::Box b;
  ASSERT_TRUE(csr::box(X, Y, 40, b));
  const csr::Statistic stat = [&](const TarrayD& px, const TarrayD& py, int n, TarrayD& f, TarrayD& d, const csr::More& more) {
    return corrlength::computecorr(px, py, n, 12, b.rangex, b.rangey, f, d, more);
  };
  const int before = workerthreads();
  std::vector<csr::Envelope> runs;
  for (int threads : {1, 8}) {
    setworkerthreads(threads);
    setrandomseed(-3);
    csr::Envelope e;
    csr::observe(X, Y, 40, 12, stat, e);
    csr::simulate(b, 40, stat, e, {});
    runs.push_back(e);
  }
  setworkerthreads(before);
  EXPECT_EQ(runs[0].csrbar, runs[1].csrbar);
  EXPECT_EQ(runs[0].p, runs[1].p);
  EXPECT_EQ(runs[0].lo, runs[1].lo);
  EXPECT_EQ(runs[0].hi, runs[1].hi);
  EXPECT_EQ(runs[0].mean, runs[1].mean);
}

} // namespace
