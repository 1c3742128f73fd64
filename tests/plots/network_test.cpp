// The network plot: rescaled similarities, degrees and edge widths at the cut-offs, node sizes,
// the circular layout and the force-directed layout from a seeded platform generator.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/shared/distancechoice.h"
#include "graphobjects.h"
#include "numerics/random.h"
#include "plotrecords.h"
#include "plots/network.h"

namespace {

TarrayDD matrix(const std::vector<std::vector<double>>& rows)
{
  const int m = static_cast<int>(rows.size());
  TarrayDD a = newmatrix(m, m);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) a[i][j] = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
  return a;
}

// Euclidean similarity of (0, 0), (3, 4), (6, 8): distances 5, 5 and 10, so rescaled 100 on the
// diagonal, 50 between neighbours and 0 between the ends.
Network euclidean(double cutoff, NetworkAlgorithm algorithm = NetworkAlgorithm::Circular)
{
  auto a = makearray({{0, 0}, {3, 4}, {6, 8}});
  Network net;
  MixedMeasures mixed;
  networkcompute(*a, 0, algorithm, cutoff, nullptr, mixed, net);
  return net;
}

} // namespace

TEST(Network, RescaleSpansZeroToHundred)
{
  TarrayDD a = matrix({{0, -5, -10}, {-5, 0, -5}, {-10, -5, 0}});
  networkrescale(a, 3);
  EXPECT_EQ(a[1][1], 100);
  EXPECT_EQ(a[1][2], 50);
  EXPECT_EQ(a[1][3], 0);
  // All entries equal: every pair is as similar as can be, with no division by zero.
  TarrayDD flat = matrix({{0.3, 0.3}, {0.3, 0.3}});
  networkrescale(flat, 2);
  EXPECT_EQ(flat[1][2], 100);
  EXPECT_EQ(flat[2][2], 100);
}

TEST(Network, DegreesAtTheCutoffs)
{
  struct Case {
    double cutoff;
    std::vector<int> degrees;
    int maxcard;
  };
  const Case cases[] = {
      {0, {2, 2, 2}, 2},    // every pair of distinct rows
      {50, {1, 2, 1}, 2},   // exactly at an entry: the edge counts
      {50.01, {0, 0, 0}, 1},
      {100.5, {0, 0, 0}, 1}, // above 100: no edges, maxcard at least 1
  };
  for (const Case& c : cases) {
    const Network net = euclidean(c.cutoff);
    ASSERT_TRUE(net.valid);
    EXPECT_EQ(net.carr[2][3], 50);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(net.cardinality[i], c.degrees[static_cast<std::size_t>(i - 1)]) << c.cutoff;
    EXPECT_EQ(net.maxcard, c.maxcard) << c.cutoff;
  }
}

TEST(Network, EdgeWidthsAndNodeSizes)
{
  EXPECT_DOUBLE_EQ(networkedgewidth(50, 50), 0.25);
  EXPECT_DOUBLE_EQ(networkedgewidth(100, 50), 2.75);
  EXPECT_DOUBLE_EQ(networkedgewidth(75, 50), 1.5);
  EXPECT_DOUBLE_EQ(networkedgewidth(100, 100), 2.75);
  EXPECT_DOUBLE_EQ(networkedgewidth(10, 0), 0.5);
  const auto C = NetworkAlgorithm::Circular, F = NetworkAlgorithm::FruchtermanReingold;
  struct Case {
    NetworkAlgorithm algorithm;
    int m, degree, maxcard;
    bool scaled;
    double radius;
  };
  const Case cases[] = {
      {C, 19, 3, 6, true, 0.5 * 0.5 / 19 + 0.01}, {C, 20, 3, 6, true, 1.0 * 0.5 / 20 + 0.01},
      {C, 19, 3, 6, false, 0.5 / 19},             {C, 20, 0, 1, true, 0.01},
      {F, 19, 3, 6, true, 0.1 * 0.5 / std::sqrt(19.0) + 0.005}, {F, 20, 3, 6, false, 0.2 / std::sqrt(20.0)},
      {F, 4, 0, 1, true, 0.005},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(networknoderadius(c.algorithm, c.m, c.degree, c.maxcard, c.scaled), c.radius) << c.m;
}

TEST(Network, GraphOfEdgesAndNodes)
{
  auto a = makearray({{0, 0}, {3, 4}, {6, 8}});
  Graph g = makegraph();
  NetworkOptions o;
  o.labels = true;
  const Network net = euclidean(50);
  networkplot(g.get(), *a, net, 50, o);
  const auto edges = ofkind(g.get(), otype::Line);
  ASSERT_EQ(edges.size(), 2u);
  for (const grobject* e : edges) {
    EXPECT_EQ(e->tag, 0);
    EXPECT_EQ(e->width, 0.25);
    EXPECT_EQ(e->Color, 0xFF000000u);
  }
  const auto nodes = ofkind(g.get(), otype::Bubble);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_DOUBLE_EQ(nodes[1]->r, 0.5 * (2.0 / 2) / 3 + 0.01);
  EXPECT_DOUBLE_EQ(nodes[0]->r, 0.5 * (1.0 / 2) / 3 + 0.01);
  const auto labels = ofkind(g.get(), otype::Txt);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_DOUBLE_EQ(labels[0]->x1, 1.05);
  EXPECT_EQ(g->xscalestart, -1.1);
  EXPECT_EQ(g->yscaleend, 1.1);
  o.scaleedges = false;
  networkplot(g.get(), *a, net, 50, o);
  EXPECT_EQ(ofkind(g.get(), otype::Line)[0]->width, -1);
  // A measure that fails draws nothing from its matrix: here a user-supplied similarity matrix
  // with fewer columns than rows.
  Network bad;
  MixedMeasures mixed;
  scripted().clear();
  networkcompute(*a, 23, NetworkAlgorithm::Circular, 50, nullptr, mixed, bad);
  EXPECT_FALSE(bad.valid);
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  scripted().clear();
  networkplot(g.get(), *a, bad, 50, o);
  EXPECT_TRUE(g->grobjects.empty());
  EXPECT_EQ(g->xscaleend, 1.1);
}

TEST(Network, CircularLayoutIsExact)
{
  TarrayD x, y;
  circularlayout(4, x, y);
  ASSERT_EQ(x.size(), 5u);
  EXPECT_EQ(x[1], 1);
  EXPECT_EQ(y[1], 0);
  EXPECT_NEAR(x[2], 0, 1e-15);
  EXPECT_EQ(y[2], 1);
  EXPECT_EQ(x[3], -1);
  EXPECT_NEAR(y[4], -1, 1e-15);
}

TEST(Network, ForceDirectedLayoutSpansTheSquare)
{
  auto span = [](const TarrayD& v, int m) {
    double lo = 1e300, hi = -1e300;
    for (int i = 1; i <= m; ++i) {
      EXPECT_TRUE(std::isfinite(v[i]));
      lo = std::min(lo, v[i]);
      hi = std::max(hi, v[i]);
    }
    return std::make_pair(lo, hi);
  };
  // A ring of eight nodes, each similar to its neighbours.
  const int m = 8;
  TarrayDD carr = newmatrix(m, m);
  for (int i = 1; i <= m; ++i) {
    carr[i][i] = 100;
    carr[i][i % m + 1] = carr[i % m + 1][i] = 80;
  }
  TarrayD x1, y1, x2, y2, x3, y3;
  seedPlatformRandom(7);
  frlayout(carr, m, 50, x1, y1);
  EXPECT_EQ(span(x1, m), std::make_pair(-1.0, 1.0));
  EXPECT_EQ(span(y1, m), std::make_pair(-1.0, 1.0));
  seedPlatformRandom(7);
  frlayout(carr, m, 50, x2, y2);
  EXPECT_EQ(x1, x2);
  EXPECT_EQ(y1, y2);
  frlayout(carr, m, 50, x3, y3);
  EXPECT_NE(x1, x3);
  // Neighbours on the ring end up closer than nodes across it.
  double near = 0, far = 0;
  for (int i = 1; i <= m; ++i) {
    const int n = i % m + 1, o = (i + 3) % m + 1;
    near += std::hypot(x1[i] - x1[n], y1[i] - y1[n]);
    far += std::hypot(x1[i] - x1[o], y1[i] - y1[o]);
  }
  EXPECT_LT(near, far);
  // Without edges the nodes fly to the frame's corners, where some of them meet: still finite.
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) carr[i][j] = 0;
  seedPlatformRandom(3);
  frlayout(carr, m, 101, x1, y1);
  EXPECT_EQ(span(x1, m), std::make_pair(-1.0, 1.0));
  span(y1, m);
}
