// PERMANOVA (one-way with its pairs, two-way) and the Mantel tests against vegan and geosphere,
// the exact p values of small designs, and the cases without spread.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ScriptedDialogs.h"
#include "analyses/clustering/mantel.h"
#include "analyses/clustering/permanova.h"
#include "clustering/anosim.inc"
#include "clustering/hclust.inc"
#include "clustering/permanova.inc"
#include "numerics/random.h"
#include "selection.h"

namespace {

std::vector<std::vector<double>> rowsof(const double* v, int n, int cols)
{
  std::vector<std::vector<double>> r(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) r[i].assign(v + i * cols, v + (i + 1) * cols);
  return r;
}

permanova::OneWayResult oneway(const Tmyarray& sel, int position, int P, permanova::OneWayData* keep = nullptr)
{
  permtest::MeasureContext mc;
  mc.position = position;
  permanova::OneWayData d;
  EXPECT_TRUE(permanova::prepareoneway(sel, mc, d));
  permtest::Runner runner(nullptr, permanova::onewaypermutations(d, P));
  permanova::OneWayResult r;
  EXPECT_TRUE(permanova::oneway(d, P, runner, r));
  if (keep) *keep = d;
  return r;
}

Tmyarray twowaydesign()
{
  return selection(rowsof(kTwoWay, 24, 3), std::vector<int>(kTwoWayA, kTwoWayA + 24),
                   std::vector<int>(kTwoWayB, kTwoWayB + 24));
}

permanova::TwoWayResult twoway(const Tmyarray& sel, int position, int P)
{
  permtest::MeasureContext mc;
  mc.position = position;
  permanova::TwoWayData d;
  EXPECT_TRUE(permanova::preparetwoway(sel, mc, d));
  permtest::Runner runner(nullptr, P);
  permanova::TwoWayResult r;
  EXPECT_TRUE(permanova::twoway(d, P, runner, r));
  return r;
}

} // namespace

TEST(Permanova, OneWayMatchesAdonis2)
{
  setrandomseed(-2);
  const Tmyarray d = dune();
  const permanova::OneWayResult r = oneway(d, 0, 9999);
  EXPECT_NEAR(r.F, kDunePermanovaF, 1e-10);
  EXPECT_NEAR(r.sst, kDunePermanovaSST, 1e-9);
  EXPECT_NEAR(r.ssw, kDunePermanovaSSW, 1e-9);
  // adonis2 finds p = 0.0005 with 9999 permutations; the same order here.
  EXPECT_LT(r.p, 0.003);
  EXPECT_GT(r.p, 0.0);
  // The pair BF (group 2 in sheet order) and HF (group 1).
  const int bf = 2, hf = 1;
  ASSERT_EQ(QString::fromLatin1(kManagementNames[0]), "BF");
  EXPECT_NEAR(r.fvals[bf][hf], kDunePermanovaPairBFHF, 1e-10);
  EXPECT_EQ(r.fvals[bf][hf], r.fvals[hf][bf]);
  EXPECT_NEAR(oneway(d, 4, 0).F, kDunePermanovaBrayF, 1e-10);
}

TEST(Permanova, PermutationPConvergesToTheEnumeratedP)
{
  setrandomseed(-2);
  const permanova::OneWayResult r = oneway(selection(rowsof(kSmall, 8, 2), {1, 1, 1, 1, 2, 2, 2, 2}), 0, 20000);
  EXPECT_NEAR(r.F, kSmallF, 1e-12);
  EXPECT_NEAR(r.p, kSmallExactP, 0.015); // three standard errors
}

TEST(Permanova, NoPermutationsTwoGroupsAndPairsWithoutSpread)
{
  setrandomseed(-2);
  // P = 0: p = 1 overall and for the pairs.
  const permanova::OneWayResult z = oneway(dune(), 0, 0);
  EXPECT_EQ(z.p, 1.0);
  EXPECT_EQ(z.pvals[3][2], 1.0);
  // Two groups: the one pair holds every row, so its F is the overall F, and p_B = p.
  permanova::OneWayData kept;
  const permanova::OneWayResult two = oneway(selection({{0}, {1}, {2}, {10}, {12}}, {1, 1, 1, 2, 2}), 0, 99, &kept);
  EXPECT_NEAR(two.fvals[2][1], two.F, 1e-12 * two.F);
  EXPECT_EQ(two.bonfvals[2][1], two.pvals[2][1]);
  // Its matrix is that of all rows, not a second one; with three groups each pair has its own.
  ASSERT_EQ(kept.pairs.size(), 1u);
  EXPECT_TRUE(kept.pairs[0].whole);
  EXPECT_TRUE(kept.pairs[0].cmat.empty());
  oneway(dune(), 0, 0, &kept);
  for (const permanova::Pair& p : kept.pairs) EXPECT_FALSE(p.whole || p.cmat.empty());
  // Identical rows within groups 1 and 2 (group 3 spreads): that pair has no F, p = 1 and no mark.
  const permanova::OneWayResult flat =
      oneway(selection({{1}, {1}, {5}, {5}, {0}, {20}}, {1, 1, 2, 2, 3, 3}), 0, 99);
  EXPECT_TRUE(std::isnan(flat.fvals[2][1]));
  EXPECT_EQ(flat.pvals[2][1], 1.0);
  EXPECT_EQ(flat.seqbonf[2][1], 0);
  EXPECT_FALSE(std::isnan(flat.fvals[3][1]));
}

TEST(Permanova, ZeroWithinSumsOfSquares)
{
  // The sheet's grouping: identical rows within groups, or one row per group.
  struct Case {
    std::vector<std::vector<double>> rows;
    std::vector<int> groups;
  } cases[] = {{{{1, 2}, {1, 2}, {3, 3}, {3, 3}}, {1, 1, 2, 2}}, {{{1}, {2}, {4}}, {1, 2, 3}}};
  for (const Case& c : cases) {
    permtest::MeasureContext mc;
    permanova::OneWayData d;
    ASSERT_TRUE(permanova::prepareoneway(selection(c.rows, c.groups), mc, d));
    EXPECT_TRUE(permanova::iszero(d.ssw, d.sst));
  }
  // A permuted grouping whose within sum vanishes (up to rounding) is at least as extreme.
  const double sst = 1e6;
  for (double ssw : {0.0, 1e-9, -1e-9}) {
    const double F = permanova::pseudoF(sst, ssw, 3, 12);
    EXPECT_TRUE(std::isinf(F) && F > 0) << ssw;
    EXPECT_TRUE(permtest::atleast(F, 1e12));
  }
  // Identical groups: a between sum rounded below zero gives F = 0, never a negative F; a truly
  // negative one (a semimetric distance) stays.
  EXPECT_EQ(permanova::pseudoF(64.15, 64.15 + 1e-13, 2, 40), 0);
  EXPECT_LT(permanova::pseudoF(0.51, 1.0, 2, 4), 0);
}

TEST(Permanova, UntestedPairsAreEmptyAndNeverMarkedBySequentialBonferroni)
{
  setrandomseed(-2);
  const Tmyarray sel = selection({{0}, {1}, {2}, {50}, {51}, {52}, {100}, {101}, {102}}, {1, 1, 1, 2, 2, 2, 3, 3, 3});
  permtest::MeasureContext mc;
  permanova::OneWayData d;
  ASSERT_TRUE(permanova::prepareoneway(sel, mc, d));
  d.pairs[1].computed = false; // (3, 1), as after a measure failure
  permtest::Runner runner(nullptr, 0);
  permanova::OneWayResult r;
  ASSERT_TRUE(permanova::oneway(d, 999, runner, r));
  EXPECT_EQ(r.pvals[3][1], permanova::notcomputed);
  EXPECT_EQ(r.seqbonf[3][1], 0);
  EXPECT_LT(r.pvals[2][1], 0.2);
}

TEST(Permanova, TwoWayMatchesAdonis2ByTerms)
{
  setrandomseed(-2);
  const Tmyarray sel = twowaydesign();
  struct Case {
    int position;
    const double* SS;
    const double* F;
  } cases[] = {{0, kTwoWaySSEuclidean, kTwoWayFEuclidean}, {4, kTwoWaySSBray, kTwoWayFBray}};
  for (const Case& c : cases) {
    const permanova::TwoWayResult r = twoway(sel, c.position, c.position == 0 ? 9999 : 0);
    const permanova::Source* rows[] = {&r.A, &r.B, &r.AB, &r.R, &r.T};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(rows[k]->SS, c.SS[k], 1e-10 * c.SS[4]) << c.position << " " << k;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(rows[k]->F, c.F[k], 1e-9 * c.F[k]) << c.position << " " << k;
    EXPECT_EQ(r.A.df, 2);
    EXPECT_EQ(r.B.df, 1);
    EXPECT_EQ(r.AB.df, 2);
    EXPECT_EQ(r.R.df, 18);
    EXPECT_EQ(r.T.df, 23);
    if (c.position == 0)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(rows[k]->p, kTwoWayP9999[k], 0.02) << k;
    else
      EXPECT_EQ(r.AB.p, 1.0); // P = 0
  }
}

TEST(Permanova, TwoWayBalanceAndZeroResidual)
{
  // 2 x 2 with two replicates: the degrees of freedom.
  const std::vector<int> A = {1, 1, 1, 1, 2, 2, 2, 2}, B = {1, 1, 2, 2, 1, 1, 2, 2};
  const Tmyarray sel = selection({{0}, {1}, {3}, {4}, {7}, {9}, {2}, {5}}, A, B);
  EXPECT_TRUE(permanova::twowaybalance(sel).isEmpty());
  const permanova::TwoWayResult r = twoway(sel, 0, 99);
  EXPECT_EQ(r.A.df + r.B.df + r.AB.df, 3);
  EXPECT_EQ(r.R.df, 4);
  EXPECT_EQ(r.T.df, 7);
  EXPECT_TRUE(r.computable);
  // Unequal cells and an empty cell are refused.
  struct Case {
    std::vector<int> a, b;
  } unbalanced[] = {{{1, 1, 1, 1, 2, 2, 2, 2, 2}, {1, 1, 2, 2, 1, 1, 2, 2, 2}},
                    {{1, 1, 1, 1, 2, 2, 2, 2}, {1, 1, 2, 2, 1, 1, 1, 1}}};
  for (const Case& c : unbalanced) {
    std::vector<std::vector<double>> rows(c.a.size(), std::vector<double>{1.0});
    EXPECT_FALSE(permanova::twowaybalance(selection(rows, c.a, c.b)).isEmpty());
  }
  // Identical replicates in every cell: no F and no p.
  const permanova::TwoWayResult flat = twoway(selection({{0}, {0}, {3}, {3}, {7}, {7}, {2}, {2}}, A, B), 0, 99);
  EXPECT_FALSE(flat.computable);
  EXPECT_NEAR(flat.R.SS, 0.0, 1e-12);
  EXPECT_GT(flat.T.SS, 0.0);
}

namespace {

// The standardised matrices of the Mantel blocks: (data, columns, list, position) each.
struct Block {
  std::vector<std::vector<double>> rows;
  MeasureList list;
  int position;
};
mantel::Standardised standardised(const std::vector<Block>& blocks)
{
  mantel::Standardised s;
  s.M = static_cast<int>(blocks[0].rows.size());
  s.partial = blocks.size() == 3;
  TarrayDD* out[] = {&s.z1, &s.z2, &s.z3};
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const Block& b = blocks[k];
    const int cols = static_cast<int>(b.rows[0].size());
    TarrayDD data = newmatrix(s.M, cols);
    for (int i = 1; i <= s.M; ++i)
      for (int j = 1; j <= cols; ++j) data[i][j] = b.rows[i - 1][j - 1];
    int err = 0;
    MixedMeasures mixed;
    computeMeasure(b.list, MeasureFamily::Distance, b.position, data, *out[k], s.M, cols, {}, err, nullptr, mixed);
    EXPECT_EQ(err, 0);
    EXPECT_TRUE(mantel::standardize(*out[k], s.M));
  }
  return s;
}

mantel::Result mantelof(const std::vector<Block>& blocks, int P)
{
  const mantel::Standardised s = standardised(blocks);
  permtest::Runner runner(nullptr, P);
  mantel::Result r;
  EXPECT_TRUE(mantel::test(s, P, runner, r));
  return r;
}

constexpr int geographic = 22; // list B; 21 in list C

} // namespace

TEST(Mantel, CorrelationsMatchVegan)
{
  setrandomseed(-2);
  const auto b1 = rowsof(kMantel1, 10, 2), b2 = rowsof(kMantel2, 10, 3), geo = rowsof(kMantelGeo, 10, 2);
  auto shifted = b2;
  double low = 1e300;
  for (const auto& r : b2)
    for (double v : r) low = std::min(low, v);
  for (auto& r : shifted)
    for (double& v : r) v = v - low + 1;
  struct Case {
    const char* what;
    std::vector<Block> blocks;
    double R;
  } cases[] = {
      {"Euclidean", {{b1, MeasureList::B, 0}, {b2, MeasureList::B, 0}}, kMantelR12},
      {"geographic", {{b1, MeasureList::B, 0}, {geo, MeasureList::B, geographic}}, kMantelR1Geo},
      {"Bray-Curtis", {{shifted, MeasureList::B, 4}, {b1, MeasureList::B, 0}}, kMantelR12Bray},
      {"partial", {{b1, MeasureList::B, 0}, {b2, MeasureList::B, 0}, {geo, MeasureList::C, geographic - 1}}, kMantelPartial},
  };
  for (const Case& c : cases) {
    const mantel::Result r = mantelof(c.blocks, 0);
    EXPECT_NEAR(r.R, c.R, 1e-10) << c.what;
    EXPECT_EQ(r.p, 1.0) << c.what; // P = 0
    EXPECT_EQ(r.partial, c.blocks.size() == 3);
  }
  // The geographical block's distances are geosphere's ellipsoidal ones.
  TarrayDD data = newmatrix(10, 2), d;
  for (int i = 1; i <= 10; ++i)
    for (int j = 1; j <= 2; ++j) data[i][j] = geo[i - 1][j - 1];
  int err = 0;
  MixedMeasures mixed;
  computeMeasure(MeasureList::B, MeasureFamily::Distance, geographic, data, d, 10, 2, {}, err, nullptr, mixed);
  int k = 0;
  for (int j = 1; j <= 10; ++j)
    for (int i = j + 1; i <= 10; ++i, ++k) EXPECT_NEAR(d[i][j], kMantelGeoDist[k], 1e-6 * kMantelGeoDist[k]);
  // With 9999 permutations vegan finds p = 0.0012.
  EXPECT_NEAR(mantelof(cases[0].blocks, 9999).p, kMantelP9999, 0.0015);
}

TEST(Mantel, PermutationPConvergesToTheEnumeratedP)
{
  setrandomseed(-2);
  std::vector<std::vector<double>> e1, e2;
  for (int i = 0; i < 6; ++i) {
    e1.push_back({kMantelExact1[i]});
    e2.push_back({kMantelExact2[i]});
  }
  const mantel::Result r = mantelof({{e1, MeasureList::B, 0}, {e2, MeasureList::B, 0}}, 40000);
  EXPECT_NEAR(r.R, kMantelExactR, 1e-12);
  EXPECT_NEAR(r.p, kMantelExactP, 0.0012);
}

TEST(Mantel, UndefinedCorrelationsAreNotComputable)
{
  // No spread: a constant matrix, or a single entry (two objects).
  TarrayDD constant = newmatrix(4, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) constant[i][j] = i == j ? 0 : 2.5;
  EXPECT_FALSE(mantel::standardize(constant, 4));
  EXPECT_EQ(constant[2][1], 2.5);
  TarrayDD one = newmatrix(2, 2);
  one[2][1] = one[1][2] = 3;
  EXPECT_FALSE(mantel::standardize(one, 2));
  // r13 or r23 at +-1.
  for (const auto& r : std::vector<std::pair<double, double>>{{1, 0.2}, {-1, 0.2}, {0.3, 1}, {0.3, -1}})
    EXPECT_TRUE(std::isnan(mantel::partialcorr(0.5, r.first, r.second)));
  EXPECT_NEAR(mantel::partialcorr(0.5, 0.2, 0.3), (0.5 - 0.06) / std::sqrt(0.96 * 0.91), 1e-15);
  // Matrices 1 and 3 alike, or 2 and 3: R and p are not computable.
  const auto b1 = rowsof(kMantel1, 10, 2), b2 = rowsof(kMantel2, 10, 3);
  for (const auto& third : {b1, b2}) {
    const mantel::Result r = mantelof({{b1, MeasureList::B, 0}, {b2, MeasureList::B, 0}, {third, MeasureList::C, 0}}, 99);
    EXPECT_TRUE(std::isnan(r.R));
    EXPECT_TRUE(std::isnan(r.p));
  }
}

TEST(Mantel, BlocksOfTheSelection)
{
  const std::vector<std::vector<double>> rows = {{1, 2, 3}, {2, 3, 4}, {4, 1, 0}, {5, 6, MISSING_VALUE},
                                                 {7, 1, MISSING_VALUE}, {0, 0, MISSING_VALUE}};
  mantel::Blocks b;
  ASSERT_TRUE(mantel::readblocks(selection(rows, {1, 1, 1, 2, 2, 2}), b).isEmpty());
  EXPECT_EQ(b.count, 2);
  EXPECT_EQ(b.M, 3);
  EXPECT_EQ(b.N[0], 3);
  EXPECT_EQ(b.N[1], 2); // the empty last column is dropped
  EXPECT_EQ(b.data[1][2][1], 7.0);
  EXPECT_EQ(b.datatypes[1].size(), 2);

  const double m = MISSING_VALUE;
  struct Case {
    std::vector<std::vector<double>> rows;
    std::vector<int> groups;
    const char* message;
  } cases[] = {
      {{{1}, {2}, {3}, {4}, {5}}, {1, 1, 2, 2, 3}, "At least 6 rows required"},
      {{{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}}, {1, 1, 2, 2, 3, 3, 4, 4}, "Two or three groups required"},
      {{{1}, {2}, {3}, {4}, {5}, {6}}, {1, 1, 1, 1, 2, 2}, "The groups must have equal numbers of rows"},
      {{{1}, {2}, {3}, {4}, {5}, {6}}, {1, 2, 1, 2, 1, 2}, "The groups must be consecutive blocks of rows"},
      {{{1}, {2}, {3}, {m}, {m}, {m}}, {1, 1, 1, 2, 2, 2}, "Group 2 holds no known values"},
  };
  for (const Case& c : cases) EXPECT_EQ(mantel::readblocks(selection(c.rows, c.groups), b), c.message);
  Tmyarray two = selection(rows, {1, 1, 1, 2, 2, 2}, {1, 1, 1, 1, 1, 1});
  EXPECT_EQ(mantel::readblocks(two, b), "One group column required");
}
