#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/clustering/anosim.h"
#include "clustering/anosim.inc"
#include "clustering/hclust.inc"
#include "numerics/anosimrank.h"
#include "numerics/random.h"
#include "selection.h"

namespace {

anosim::OneWayResult oneway(const Tmyarray& sel, int position, int P, anosim::OneWayData* keep = nullptr)
{
  anosim::MeasureContext mc;
  mc.position = position;
  anosim::OneWayData d;
  EXPECT_TRUE(anosim::prepareoneway(sel, mc, d));
  permtest::Runner runner(nullptr, anosim::onewaypermutations(d, P));
  anosim::OneWayResult r;
  EXPECT_TRUE(anosim::oneway(d, P, runner, r));
  if (keep) *keep = d;
  return r;
}

} // namespace

TEST(Anosim, StatisticMatchesVeganForSeveralMeasures)
{
  setrandomseed(-2);
  const Tmyarray d = dune();
  struct Case {
    int position;
    double R;
  } cases[] = {{0, kDuneAnosimEuclidean}, {3, kDuneAnosimManhattan}, {4, kDuneAnosimBray}};
  for (const Case& c : cases) {
    const anosim::OneWayResult r = oneway(d, c.position, 199);
    EXPECT_NEAR(r.overall.R, c.R, 1e-12) << c.position;
    EXPECT_NEAR(r.rvals[2][1], c.position == 0 ? kDuneAnosimEuclideanPair12 : r.rvals[2][1], 1e-12);
    EXPECT_EQ(r.rvals[2][1], r.rvals[1][2]);
  }
  // Strong structure: every permutation falls short.
  const anosim::OneWayResult r = oneway(d, 0, 999);
  EXPECT_LT(r.p, 0.01);
}

TEST(Anosim, PermutationPConvergesToTheEnumeratedP)
{
  setrandomseed(-2);
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < 6; ++i) rows.push_back({kTiny[2 * i], kTiny[2 * i + 1]});
  const anosim::OneWayResult r = oneway(selection(rows, {1, 1, 1, 2, 2, 2}), 0, 20000);
  EXPECT_NEAR(r.overall.R, kTinyR, 1e-12);
  EXPECT_NEAR(r.p, kTinyExactP, 0.02);
}

TEST(Anosim, SeparatedAndInterleavedGroupsAndTheTwoGroupPair)
{
  // Far apart groups: every between-distance exceeds every within-distance, R = 1 whatever the
  // sizes; when every within-distance exceeds every between-distance, R = -1.
  anosim::OneWayData kept;
  const anosim::OneWayResult sep = oneway(selection({{0}, {1}, {2}, {100}, {101}}, {1, 1, 1, 2, 2}), 0, 0, &kept);
  EXPECT_DOUBLE_EQ(sep.overall.R, 1.0);
  EXPECT_EQ(sep.p, 1.0); // P = 0
  EXPECT_EQ(sep.pvals[2][1], 1.0);
  // Two groups: the single pair holds every row, so its R is the overall R, and p_B = p.
  EXPECT_DOUBLE_EQ(sep.rvals[2][1], sep.overall.R);
  EXPECT_EQ(sep.bonfvals[2][1], sep.pvals[2][1]);
  // Its ranks are those of all rows, not a second matrix of them.
  ASSERT_EQ(kept.pairs.size(), 1u);
  EXPECT_TRUE(kept.pairs[0].whole);
  EXPECT_TRUE(kept.pairs[0].ranks.empty());
  // The corners of a square, each group on a diagonal: the within distances are the two largest.
  const anosim::OneWayResult neg = oneway(selection({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {1, 2, 1, 2}), 0, 0);
  EXPECT_DOUBLE_EQ(neg.overall.R, -1.0);
}

TEST(Anosim, FastRankSumsAgreeWithAnosimROverPermutations)
{
  setrandomseed(-2);
  const Tmyarray d = dune();
  anosim::MeasureContext mc;
  TarrayDD ranks;
  ASSERT_TRUE(anosim::rankdist(d, {}, mc, ranks));
  const anosim::RankSums sums(ranks, d.numrows);
  TarrayI labels = d.group1nums;
  for (int t = 0; t < 20; ++t) {
    shuffle(labels, d.numrows, RandomStream::Library);
    const anosim::Statistic s = anosim::statistic(ranks, labels, d.numrows);
    EXPECT_NEAR(anosim::Rof(sums.within(labels), d.numrows, s.nw, s.nb, sums.total), s.R, 1e-12);
  }
}

TEST(Anosim, UntestedPairsAreEmptyAndNeverMarkedBySequentialBonferroni)
{
  setrandomseed(-2);
  // Three well separated groups; the pair (3, 1) is taken as not computed, as after a measure failure.
  const Tmyarray sel = selection({{0}, {1}, {2}, {50}, {51}, {52}, {100}, {101}, {102}}, {1, 1, 1, 2, 2, 2, 3, 3, 3});
  anosim::MeasureContext mc;
  anosim::OneWayData d;
  ASSERT_TRUE(anosim::prepareoneway(sel, mc, d));
  ASSERT_EQ(d.pairs.size(), 3u);
  d.pairs[1].computed = false; // order (2,1), (3,1), (3,2)
  permtest::Runner runner(nullptr, 0);
  anosim::OneWayResult r;
  ASSERT_TRUE(anosim::oneway(d, 99, runner, r));
  EXPECT_EQ(r.pvals[3][1], anosim::notcomputed);
  EXPECT_EQ(r.seqbonf[3][1], 0);
  EXPECT_GT(r.pvals[2][1], 0.0);
}

TEST(Anosim, TwoWayMeansTheLevelStatisticsAndRefusesPoorDesigns)
{
  setrandomseed(-2);
  // A separates perfectly within both levels of B; B has no effect within the levels of A.
  const std::vector<std::vector<double>> rows = {{0}, {1}, {10}, {11}, {0.5}, {1.5}, {10.5}, {11.5}};
  const std::vector<int> A = {1, 1, 2, 2, 1, 1, 2, 2}, B = {1, 1, 1, 1, 2, 2, 2, 2};
  Tmyarray sel = selection(rows, A, B);
  anosim::MeasureContext mc;
  anosim::FactorTest fa, fb;
  QString message;
  ASSERT_EQ(anosim::preparetwoway(sel, mc, fa, fb, message), anosim::Prepared::Ok);
  permtest::Runner runner(nullptr, 0);
  ASSERT_TRUE(anosim::twowaytest(fa, 0, runner));
  EXPECT_DOUBLE_EQ(fa.R, 1.0);
  EXPECT_EQ(fa.p, 1.0);
  ASSERT_TRUE(anosim::twowaytest(fb, 0, runner));
  // Within A level 1: rows 0, 1, 0.5, 1.5 by B {1,1,2,2}; by hand the plain mean of the two levels.
  const double r1 = anosim::statistic(fb.levels[0].ranks, fb.levels[0].labels, 4).R;
  const double r2 = anosim::statistic(fb.levels[1].ranks, fb.levels[1].labels, 4).R;
  EXPECT_DOUBLE_EQ(fb.R, std::min(1.0, (r1 + r2) / 2));
  ASSERT_TRUE(anosim::twowaytest(fa, 999, runner));
  EXPECT_GT(fa.p, 0.0);
  EXPECT_LE(fa.p, 1.0);

  struct Refusal {
    std::vector<int> a, b;
    const char* text;
  } refusals[] = {
      {{1, 1, 2, 2, 1, 1, 2, 2}, {1, 1, 1, 1, 2, 2, 2, 3}, "Factor B contains level(s) with only one row"},
      {{1, 1, 1, 1, 2, 2, 2, 2}, {1, 1, 1, 1, 2, 2, 2, 2}, "Insufficient group level combinations"},
  };
  for (const Refusal& f : refusals) {
    Tmyarray bad = selection(rows, f.a, f.b);
    EXPECT_EQ(anosim::preparetwoway(bad, mc, fa, fb, message), anosim::Prepared::Refused);
    EXPECT_EQ(message, QString::fromLatin1(f.text));
  }
}

TEST(Anosim, WithoutReplicationRelabellingEqualsRecomputing)
{
  setrandomseed(-2);
  // 4 levels of A x 3 of B, one row each; rows given in scrambled order.
  std::vector<std::vector<double>> rows;
  std::vector<int> A, B;
  const int order[] = {5, 0, 11, 3, 8, 1, 10, 2, 7, 4, 9, 6};
  for (int c : order) {
    const int a = c % 4 + 1, b = c / 4 + 1;
    rows.push_back({a * a * 1.0 + 0.1 * b, std::sin(a + 0.3 * b)});
    A.push_back(a);
    B.push_back(b);
  }
  Tmyarray sel = selection(rows, A, B);
  std::vector<std::vector<int>> cell;
  ASSERT_TRUE(anosim::norepdesign(sel, cell).isEmpty());
  anosim::MeasureContext mc;
  anosim::NoRepFactor f;
  ASSERT_TRUE(anosim::preparenorep(sel, cell, true, mc, f));
  // A permutation of positions within each level equals recomputing the level matrices with the
  // rows placed at those positions.
  std::vector<TarrayI> pos(3, newivector(4));
  for (auto& v : pos) {
    for (int i = 1; i <= 4; ++i) v[i] = i;
    shuffle(v, 4, RandomStream::Library);
  }
  const double fast = anosim::norepstatistic(f, pos);
  std::vector<std::vector<double>> cols;
  for (int l = 1; l <= 3; ++l) {
    std::vector<int> rs;
    for (int x = 1; x <= 4; ++x) rs.push_back(cell[pos[l - 1][x]][l]);
    TarrayDD r;
    ASSERT_TRUE(anosim::rankdist(sel, rs, mc, r));
    std::vector<double> c;
    for (int x = 2; x <= 4; ++x)
      for (int y = 1; y < x; ++y) c.push_back(r[x][y]);
    cols.push_back(c);
  }
  double sum = 0;
  for (int l = 1; l < 3; ++l)
    for (int m = 0; m < l; ++m) {
      double D = 0;
      for (int e = 0; e < 6; ++e) D += (cols[l][e] - cols[m][e]) * (cols[l][e] - cols[m][e]);
      sum += 1 - 6 * D / (6.0 * 35);
    }
  EXPECT_NEAR(fast, sum / 3, 1e-12);
  // The same distances among the A levels in every level of B: R_A = 1 whatever the row order of
  // the sheet; P = 0 gives p = 1.
  std::vector<std::vector<double>> same;
  for (std::size_t i = 0; i < rows.size(); ++i) same.push_back({A[i] * A[i] + 100.0 * B[i]});
  Tmyarray sel2 = selection(same, A, B);
  ASSERT_TRUE(anosim::preparenorep(sel2, cell, true, mc, f));
  permtest::Runner runner(nullptr, 0);
  ASSERT_TRUE(anosim::noreptest(f, 0, runner));
  EXPECT_DOUBLE_EQ(f.R, 1.0);
  EXPECT_EQ(f.p, 1.0);

  // Every combination exactly once: a repeated combination is refused even with the right count.
  std::vector<int> A2 = A;
  A2[0] = A[1];
  A2[1] = A[1];
  Tmyarray dup = selection(rows, A2, B);
  dup.numgroups1 = 4;
  EXPECT_EQ(anosim::norepdesign(dup, cell), QStringLiteral("There must be one row for each group combination"));
}
