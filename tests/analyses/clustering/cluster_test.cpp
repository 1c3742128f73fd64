// The agglomerations against R's hclust on vegan's dune data, their round rules (ties, the
// constraints, Ward's levels), the cophenetic correlation and the tree bootstrap.
#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include "ScriptedDialogs.h"
#include "clades.h"
#include "squarematrix.h"
#include "analyses/clustering/cluster.h"
#include "analyses/shared/distancechoice.h"
#include "analyses/clustering/treeboot.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"

#include "clustering/hclust.inc"

using namespace cluster;

namespace {

TarrayDD dune()
{
  TarrayDD d = newmatrix(kDuneRows, kDuneCols);
  for (int i = 1; i <= kDuneRows; ++i)
    for (int j = 1; j <= kDuneCols; ++j) d[i][j] = kDune[(i - 1) * kDuneCols + (j - 1)];
  return d;
}

std::vector<int> leaforder(const nodetype* root)
{
  std::vector<const nodetype*> leaves;
  leavesof(root, leaves);
  std::vector<int> order;
  for (const nodetype* l : leaves) order.push_back(l->indx);
  return order;
}

struct Built {
  Tree tree;
  std::vector<double> s;
  bool ok = false;
};

std::unique_ptr<Built> build(const Options& o, const TarrayDD& data, int rows, int cols, const TarrayI& groups = {})
{
  auto b = std::make_unique<Built>();
  makeleaves(b->tree, rows, leaflevelof(o), groups);
  MixedMeasures mixed;
  b->ok = buildtree(o, data, rows, cols, varmeans(data, rows, cols), b->tree, &b->s, {}, nullptr, mixed);
  return b;
}

// The tree of a given similarity matrix.
Tree ofmatrix(const TarrayDD& s, Algorithm a, Constraint c = NoConstraint, const TarrayI& groups = {}, bool* ok = nullptr)
{
  Tree t;
  makeleaves(t, static_cast<int>(s.size()) - 1, 1, groups);
  int rounds = 0;
  const bool done = a == UPGMA ? pairgroup3(s, t, c, rounds) : singlelink(s, t, c, rounds);
  if (ok) *ok = done;
  if (done && c == Stratigraphic) {
    set_tree_ordpos(t.root);
    fixconstraintree(t.root);
  }
  return t;
}

} // namespace

// hclust's trees of dune: every clade with its height, and the cophenetic correlation. The
// similarity is -d for Euclidean and 1 - d for Bray-Curtis, so levels are -height and 1 - height.
TEST(Agglomeration, DuneTreesAgreeWithHclust)
{
  struct Case {
    const char* what;
    Algorithm algorithm;
    int measure;
    double offset; // level = offset - height
  };
  const Case cases[] = {{"euclidean average", UPGMA, 0, 0},
                        {"euclidean single", SingleLinkage, 0, 0},
                        {"bray-curtis average", UPGMA, 4, 1}};
  const TarrayDD data = dune();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PeerTree& peer = *std::find_if(kDuneTrees.begin(), kDuneTrees.end(),
                                         [&](const PeerTree& p) { return std::string(p.what) == c.what; });
    Options o;
    o.algorithm = c.algorithm;
    o.measure = c.measure;
    auto b = build(o, data, kDuneRows, kDuneCols);
    ASSERT_TRUE(b->ok);
    const auto ours = clades(b->tree.root);
    ASSERT_EQ(ours.size(), peer.clades.size());
    for (const PeerClade& k : peer.clades) {
      const auto at = ours.find(k.rows);
      ASSERT_NE(at, ours.end()) << "missing clade of " << k.rows.size() << " rows at height " << k.height;
      EXPECT_NEAR(at->second, c.offset - k.height, 1e-12);
    }
    const Cophenetic r = cophenetic(b->tree.root, b->s, kDuneRows);
    ASSERT_TRUE(r.defined);
    EXPECT_NEAR(r.r, peer.cophenetic, 1e-12);
  }
}

// Ward's method builds hclust's ward.D2 topology; its levels are minus the square root of the
// merged cluster's within-group sum of squares.
TEST(Agglomeration, WardTopologyOfHclustWithItsOwnLevels)
{
  const PeerTree& peer = kDuneTrees.back();
  ASSERT_EQ(std::string(peer.what), "euclidean ward.D2");
  Options o;
  o.algorithm = Ward;
  const TarrayDD data = dune();
  auto b = build(o, data, kDuneRows, kDuneCols);
  ASSERT_TRUE(b->ok);
  EXPECT_EQ(leaflevelof(o), 0);
  const auto ours = clades(b->tree.root);
  ASSERT_EQ(ours.size(), peer.clades.size());
  for (const PeerClade& k : peer.clades) {
    const auto at = ours.find(k.rows);
    ASSERT_NE(at, ours.end()) << "missing clade of " << k.rows.size() << " rows";
    // By hand: the squared deviations from the clade's centroid.
    double ss = 0;
    for (int j = 1; j <= kDuneCols; ++j) {
      double mean = 0;
      for (int i : k.rows) mean += data[i][j];
      mean /= static_cast<double>(k.rows.size());
      for (int i : k.rows) ss += (data[i][j] - mean) * (data[i][j] - mean);
    }
    EXPECT_NEAR(at->second, -std::sqrt(ss), 1e-9);
  }
  // The first merge of hclust is the pair of least increase, and so the highest level here.
  double top = -1e300;
  for (const auto& [rows, level] : ours) top = std::max(top, level);
  EXPECT_EQ(ours.at(peer.clades.front().rows), top);

  // The first row is a partner like any other: the rows in reverse order give the same tree.
  TarrayDD reversed = newmatrix(kDuneRows, kDuneCols);
  for (int i = 1; i <= kDuneRows; ++i) reversed[i] = data[kDuneRows + 1 - i];
  auto r = build(o, reversed, kDuneRows, kDuneCols);
  ASSERT_TRUE(r->ok);
  std::map<std::vector<int>, double> back;
  for (const auto& [rows, level] : clades(r->tree.root)) {
    std::vector<int> orig;
    for (int i : rows) orig.push_back(kDuneRows + 1 - i);
    std::sort(orig.begin(), orig.end());
    back[orig] = level;
  }
  ASSERT_EQ(back.size(), ours.size());
  for (const auto& [rows, level] : ours) {
    ASSERT_EQ(back.count(rows), 1u);
    EXPECT_NEAR(back.at(rows), level, 1e-9);
  }
}

// Rounds pair mutual best partners: the initiator goes left; a cluster whose best partner
// prefers another waits for the next round.
TEST(Agglomeration, RoundsAndTies)
{
  // s12 = 0.9, s13 = 0.1, s23 = 0.2.
  const TarrayDD s3 = square({{1, 0.9, 0.1}, {0.9, 1, 0.2}, {0.1, 0.2, 1}});
  Tree t = ofmatrix(s3, UPGMA);
  ASSERT_NE(t.root, nullptr);
  EXPECT_EQ(leaforder(t.root), (std::vector<int>{3, 2, 1}));
  EXPECT_DOUBLE_EQ(t.root->level, 0.15);
  EXPECT_DOUBLE_EQ(t.root->right->level, 0.9);
  Tree single = ofmatrix(s3, SingleLinkage);
  EXPECT_DOUBLE_EQ(single.root->level, 0.2);

  // Rows 1 and 2 are equally close to row 3: initiator 2 asks first and takes it; a rival as
  // good does not block the pair.
  const TarrayDD tie = square({{1, 0.1, 0.5}, {0.1, 1, 0.5}, {0.5, 0.5, 1}});
  Tree tt = ofmatrix(tie, UPGMA);
  EXPECT_EQ(leaforder(tt.root), (std::vector<int>{2, 3, 1}));
  EXPECT_DOUBLE_EQ(tt.root->left->level, 0.5);
  EXPECT_DOUBLE_EQ(tt.root->level, 0.3);
  // A rival better by less than 1e-10 does not block the pair either; by more it does, and the
  // rival pairs instead.
  const TarrayDD near = square({{1, 0.1, 0.5 + 5e-11}, {0.1, 1, 0.5}, {0.5 + 5e-11, 0.5, 1}});
  EXPECT_EQ(leaforder(ofmatrix(near, UPGMA).root), (std::vector<int>{2, 3, 1}));
  const TarrayDD far = square({{1, 0.1, 0.5 + 2e-10}, {0.1, 1, 0.5}, {0.5 + 2e-10, 0.5, 1}});
  EXPECT_EQ(leaforder(ofmatrix(far, UPGMA).root), (std::vector<int>{3, 1, 2}));
  // The same at every scale: ties within 1e-10 of the linkages compared, and linkages beyond -1e20
  // (distances above 1e20) still found.
  for (const double scale : {1e-300, 1e-100, 1e-12, 1e12, 1e30, 1e100, 1e300}) {
    SCOPED_TRACE(scale);
    const auto scaled = [&](const TarrayDD& m) {
      TarrayDD r = m;
      for (auto& row : r)
        for (double& x : row) x *= scale;
      return r;
    };
    EXPECT_EQ(leaforder(ofmatrix(scaled(near), UPGMA).root), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(leaforder(ofmatrix(scaled(far), UPGMA).root), (std::vector<int>{3, 1, 2}));
    const TarrayDD distant = square({{0, -1, -9}, {-1, 0, -8}, {-9, -8, 0}});
    bool ok = false;
    Tree t = ofmatrix(scaled(distant), UPGMA, NoConstraint, {}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(leaforder(t.root), (std::vector<int>{3, 2, 1}));
    EXPECT_DOUBLE_EQ(t.root->level / scale, -8.5);
    t = ofmatrix(scaled(distant), SingleLinkage, Stratigraphic, {}, &ok);
    ASSERT_TRUE(ok);
    EXPECT_DOUBLE_EQ(t.root->level / scale, -8);
  }
}

// Without a constraint the best partners are kept from round to round; with the group constraint
// and a single group every round looks at all pairs. Both must give the same tree, ties included.
TEST(Agglomeration, KeptPartnersGiveTheTreeOfFullRounds)
{
  setrandomseed(-7);
  const int n = 120, m = 3;
  TarrayDD data = newmatrix(n, m);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) data[i][j] = static_cast<int>(randomuniform() * 4); // many ties
  TarrayDD s;
  MixedMeasures mixed;
  int err = 0;
  computeMeasure(MeasureList::A, MeasureFamily::Similarity, 3, data, s, n, m, {}, err, nullptr, mixed);
  ASSERT_EQ(err, 0);
  for (Algorithm a : {UPGMA, SingleLinkage}) {
    Tree kept = ofmatrix(s, a);
    Tree full = ofmatrix(s, a, Groups);
    ASSERT_NE(kept.root, nullptr);
    ASSERT_NE(full.root, nullptr);
    EXPECT_EQ(leaforder(kept.root), leaforder(full.root));
    EXPECT_EQ(clades(kept.root), clades(full.root));
  }
}

// The merges of a larger UPGMA in the order they were made (each node's children by their first
// row) and the exact bits of their levels, many rounds with several merges each and ties among
// rows of rounded values: pinned, so that a faster bookkeeping of the linkages cannot change a
// merge, its order or a level's last bit.
TEST(Agglomeration, LargeTreeMergesAndLevelsArePinned)
{
  setrandomseed(-11);
  resetnormaldeviate(0); // no spare deviate left by an earlier test
  const int n = 400, m = 4;
  TarrayDD data = newmatrix(n, m);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) data[i][j] = std::round(10 * randomnormal()) / 10;
  auto b = build(Options{}, data, n, m);
  ASSERT_TRUE(b->ok);
  const auto first = [](const nodetype* node) {
    while (!node->isleaf()) node = node->left;
    return node->indx;
  };
  std::uint64_t hash = 1469598103934665603ULL; // FNV-1a over 64-bit words
  const auto mix = [&](std::uint64_t v) {
    hash ^= v;
    hash *= 1099511628211ULL;
  };
  for (std::size_t k = static_cast<std::size_t>(n); k < b->tree.nodes.size(); ++k) {
    const nodetype* node = b->tree.nodes[k].get();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &node->level, sizeof bits);
    mix(static_cast<std::uint64_t>(first(node->left)));
    mix(static_cast<std::uint64_t>(first(node->right)));
    mix(bits);
  }
  EXPECT_EQ(b->tree.nodes.size(), static_cast<std::size_t>(2 * n - 1));
  EXPECT_EQ(hash, 358806770532802553ULL);
}

TEST(Agglomeration, Constraints)
{
  // Rows 1 and 4 are most alike, but only neighbours in the list may merge; after the
  // correction the leaves read in row order and no level lies above its children's.
  const TarrayDD s4 = square({{1, 0.2, 0.1, 0.95}, {0.2, 1, 0.6, 0.1}, {0.1, 0.6, 1, 0.3}, {0.95, 0.1, 0.3, 1}});
  Tree strat = ofmatrix(s4, UPGMA, Stratigraphic);
  ASSERT_NE(strat.root, nullptr);
  EXPECT_EQ(leaforder(strat.root), (std::vector<int>{1, 2, 3, 4}));
  for (const auto& n : strat.nodes) {
    if (!n->isleaf()) {
      EXPECT_LE(n->level, std::min(n->left->level, n->right->level));
    }
  }
  Tree free4 = ofmatrix(s4, UPGMA);
  EXPECT_EQ(clades(free4.root).count({1, 4}), 1u);

  // Groups {1, 3} and {2}: row 2 (alone in its group, so group 0) waits until 1 and 3 have
  // merged, although it is closest to row 1.
  const TarrayDD sg = square({{1, 0.9, 0.3}, {0.9, 1, 0.2}, {0.3, 0.2, 1}});
  const TarrayI groups{0, 1, 2, 1};
  Tree g = ofmatrix(sg, UPGMA, Groups, groups);
  ASSERT_NE(g.root, nullptr);
  EXPECT_EQ(clades(g.root).count({1, 3}), 1u);
  EXPECT_EQ(g.root->group, 0);
  EXPECT_DOUBLE_EQ(g.root->level, (0.9 + 0.2) / 2);
  // Without a group column every row is in one group: no effect.
  Tree g1 = ofmatrix(sg, UPGMA, Groups);
  EXPECT_EQ(clades(g1.root).count({1, 2}), 1u);
}

TEST(Agglomeration, WardLevelsAndFailures)
{
  // Two identical rows merge first, at level 0.
  const TarrayDD d = square({{1, 2}, {1, 2}, {4, 6}});
  Options o;
  o.algorithm = Ward;
  auto b = build(o, d, 3, 2);
  ASSERT_TRUE(b->ok);
  EXPECT_EQ(clades(b->tree.root).at({1, 2}), 0.0);
  // Data of any scale: increments beyond 1e50 are still the smallest found.
  for (const double scale : {1e-150, 1e-20, 1e30, 1e100, 1e150}) {
    SCOPED_TRACE(scale);
    TarrayDD ds = d;
    for (auto& row : ds)
      for (double& x : row) x *= scale;
    auto bs = build(o, ds, 3, 2);
    ASSERT_TRUE(bs->ok);
    EXPECT_EQ(clades(bs->tree.root).at({1, 2}), 0.0);
    EXPECT_NEAR(bs->tree.root->level / scale, b->tree.root->level, 1e-12 * std::fabs(b->tree.root->level));
  }
  // Missing values count as their column's mean: row 3's missing 2nd value is (2 + 2) / 2 = 2.
  TarrayDD m = square({{1, 2, 0}, {1, 2, 0}, {4, MISSING_VALUE, 0}});
  auto bm = build(o, m, 3, 3);
  ASSERT_TRUE(bm->ok);
  EXPECT_NEAR(bm->tree.root->level, -std::sqrt(wgss(square({{1, 2, 0}, {1, 2, 0}, {4, 2, 0}}), 3, newvector(3), {1, 2, 3})),
              1e-12);
  EXPECT_NEAR(bm->tree.root->level, -std::sqrt(6.0), 1e-12);

  // A matrix without any comparable pair merges nothing: no tree.
  const double nan = std::nan("");
  bool ok = true;
  Tree none = ofmatrix(square({{1, nan}, {nan, 1}}), UPGMA, NoConstraint, {}, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(none.root, nullptr);
  // A measure that fails (two rows without common values) builds nothing.
  scripted().clear();
  const TarrayDD gaps = square({{1, MISSING_VALUE}, {MISSING_VALUE, 2}});
  auto bg = build(Options{}, gaps, 2, 2);
  EXPECT_FALSE(bg->ok);
  EXPECT_FALSE(scripted().messageTexts().isEmpty());
}

// User matrices are distance-type: leaves at 0; a similarity with a diagonal of 1 merges at
// s[i][j] - 1, a distance at -d.
TEST(Agglomeration, UserSuppliedMatrices)
{
  const TarrayDD sim = square({{1, 0.9, 0.1}, {0.9, 1, 0.2}, {0.1, 0.2, 1}});
  Options o;
  o.measure = 23;
  EXPECT_EQ(leaflevelof(o), 0);
  auto b = build(o, sim, 3, 3);
  ASSERT_TRUE(b->ok);
  EXPECT_EQ(leaforder(b->tree.root), (std::vector<int>{3, 2, 1}));
  EXPECT_NEAR(b->tree.root->right->level, 0.9 - 1, 1e-15);
  EXPECT_NEAR(b->tree.root->level, 0.15 - 1, 1e-15);
  o.measure = 24;
  const TarrayDD dist = square({{0, 0.1, 0.9}, {0.1, 0, 0.8}, {0.9, 0.8, 0}});
  auto d = build(o, dist, 3, 3);
  ASSERT_TRUE(d->ok);
  EXPECT_NEAR(d->tree.root->right->level, -0.1, 1e-15);
  EXPECT_NEAR(d->tree.root->level, -0.85, 1e-15);
}

TEST(Cophenetic, UndefinedWithoutVariation)
{
  // Two rows: one pair, nothing varies.
  Tree t = ofmatrix(square({{1, 0.5}, {0.5, 1}}), UPGMA);
  EXPECT_FALSE(cophenetic(t.root, square({{1, 0.5}, {0.5, 1}}), 2).defined);
  // Equal similarities everywhere (up to rounding) are no variation either.
  const double x = 0.1 + 0.2;
  const TarrayDD flat = square({{1, x, 0.3}, {x, 1, 0.3}, {0.3, 0.3, 1}});
  Tree f = ofmatrix(flat, UPGMA);
  EXPECT_FALSE(cophenetic(f.root, flat, 3).defined);
}

// The bootstrap counts, for each node of the main tree, the replicate trees holding its leaf set.
TEST(TreeBootstrap, CountsReplicatesHoldingEachNode)
{
  const TarrayDD data = dune();
  Options o;
  auto main = build(o, data, kDuneRows, kDuneCols);
  ASSERT_TRUE(main->ok);
  auto run = [&](const TarrayDD& from, int cols, int bootn) {
    setrandomseed(-2);
    Tree rep;
    const std::function<const nodetype*(const TarrayDD&, const TarrayI&)> replicate =
        [&](const TarrayDD& r, const TarrayI&) -> const nodetype* {
      makeleaves(rep, kDuneRows, 0);
      MixedMeasures mixed;
      return buildtree(o, r, kDuneRows, cols, newvector(cols), rep, nullptr, {}, nullptr, mixed) ? rep.root : nullptr;
    };
    return treeboot::clusterboot<&nodetype::indx>(main->tree.root, bootn, from, kDuneRows, cols, replicate);
  };
  // The root's set is in every replicate; one replicate gives 0 or 100 everywhere.
  EXPECT_EQ(run(data, kDuneCols, 1), 1);
  for (const auto& n : main->tree.nodes) {
    if (!n->isleaf()) {
      EXPECT_TRUE(n->numrep == 0 || n->numrep == 1);
    }
  }
  EXPECT_EQ(main->tree.root->numrep, 1);
  EXPECT_EQ(run(data, kDuneCols, 50), 50);
  EXPECT_EQ(main->tree.root->numrep, 50);
  std::vector<int> first;
  int below = 0;
  for (const auto& n : main->tree.nodes)
    if (!n->isleaf()) {
      first.push_back(n->numrep);
      if (n->numrep < 50) ++below;
    }
  EXPECT_GT(below, 0);
  // The same seed gives the same counts.
  run(data, kDuneCols, 50);
  std::vector<int> again;
  for (const auto& n : main->tree.nodes)
    if (!n->isleaf()) again.push_back(n->numrep);
  EXPECT_EQ(again, first);

  // With one column every replicate repeats it: every node is found every time.
  TarrayDD one = newmatrix(kDuneRows, 1);
  for (int i = 1; i <= kDuneRows; ++i) one[i][1] = data[i][2] + 0.01 * i * i; // no ties
  auto m1 = build(o, one, kDuneRows, 1);
  ASSERT_TRUE(m1->ok);
  main = std::move(m1);
  EXPECT_EQ(run(one, 1, 20), 20);
  for (const auto& n : main->tree.nodes) {
    if (!n->isleaf()) {
      EXPECT_EQ(n->numrep, 20);
    }
  }
  EXPECT_EQ(treeboot::support(main->tree.root->numrep, 20), 100);
}

// Leaf sets over rows up to 4095; a replicate node counts for the one main node with its exact
// set, and a set the main tree lacks counts nothing.
TEST(TreeBootstrap, LeafSetsMatchExactly)
{
  Tree main, rep;
  auto leaf = [](Tree& t, int indx) {
    nodetype* n = t.addnode();
    n->indx = indx;
    return n;
  };
  auto join = [](Tree& t, nodetype* l, nodetype* r) {
    nodetype* n = t.addnode();
    n->left = l;
    n->right = r;
    return n;
  };
  // Main ((4095, 1), 256); replicate ((256, 1), 4095) and then (1, (4095, 256)).
  nodetype* a = join(main, leaf(main, 4095), leaf(main, 1));
  main.root = join(main, a, leaf(main, 256));
  std::vector<treeboot::Group<nodetype>> groups;
  treeboot::bootmakegroups<&nodetype::indx>(main.root, groups);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].node, a);
  EXPECT_EQ(groups[1].node, main.root);
  EXPECT_TRUE(inset16(4095, groups[0].set) && inset16(1, groups[0].set) && !inset16(256, groups[0].set));
  rep.root = join(rep, join(rep, leaf(rep, 256), leaf(rep, 1)), leaf(rep, 4095));
  treeboot::bootcountgroups<&nodetype::indx>(rep.root, groups);
  EXPECT_EQ(a->numrep, 0);
  EXPECT_EQ(main.root->numrep, 1);
  Tree rep2;
  rep2.root = join(rep2, leaf(rep2, 1), join(rep2, leaf(rep2, 256), leaf(rep2, 4095)));
  treeboot::bootcountgroups<&nodetype::indx>(rep2.root, groups);
  EXPECT_EQ(a->numrep, 0);
  EXPECT_EQ(main.root->numrep, 2);
  Tree rep3;
  rep3.root = join(rep3, leaf(rep3, 256), join(rep3, leaf(rep3, 1), leaf(rep3, 4095)));
  treeboot::bootcountgroups<&nodetype::indx>(rep3.root, groups);
  EXPECT_EQ(a->numrep, 1);
  EXPECT_EQ(main.root->numrep, 3);
}

TEST(TreeBootstrap, FailedReplicateEndsTheRun)
{
  // Rows 1 and 2 share only column 1: a replicate without it cannot be measured.
  const double M = MISSING_VALUE;
  const TarrayDD d = square({{1, 4, M}, {2, M, M}, {3, 1, 2}});
  Options o;
  auto main = build(o, d, 3, 3);
  ASSERT_TRUE(main->ok);
  setrandomseed(-2);
  Tree rep;
  int calls = 0;
  const std::function<const nodetype*(const TarrayDD&, const TarrayI&)> replicate =
      [&](const TarrayDD& r, const TarrayI&) -> const nodetype* {
    ++calls;
    makeleaves(rep, 3, 0);
    MixedMeasures mixed;
    return buildtree(o, r, 3, 3, newvector(3), rep, nullptr, {}, nullptr, mixed) ? rep.root : nullptr;
  };
  scripted().clear();
  const int done = treeboot::clusterboot<&nodetype::indx>(main->tree.root, 200, d, 3, 3, replicate);
  EXPECT_LT(done, 200);
  EXPECT_EQ(calls, done + 1);
  EXPECT_EQ(main->tree.root->numrep, done);
}

// Taking the lower triangle of thousands of rows takes seconds: a stop asked at its first
// question ends it there, and a clustering stopped then has no tree.
TEST(Agglomeration, AStopEndsTheLowerTriangle)
{
  const int M = 200, N = 3;
  TarrayDD data = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) data[i][j] = (i * 7 + j * 13) % 31;
  TarrayDD s = newmatrix(M, M);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) s[i][j] = -std::abs(data[i][1] - data[j][1]) - i - j;
  int asked = 0;
  std::vector<double> t;
  EXPECT_FALSE(cluster::lowertriangle(s, M, t, [&] { return ++asked, false; }));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(cluster::lowertriangle(s, M, t, [] { return true; }));
  EXPECT_EQ(t, cluster::lowertriangle(s, M));

  const QStringList types(N, QStringLiteral("-"));
  cluster::Tree tree;
  cluster::makeleaves(tree, M, 0);
  std::vector<double> lower;
  MixedMeasures mixed;
  EXPECT_FALSE(cluster::buildtree(cluster::Options{}, data, M, N, cluster::varmeans(data, M, N), tree, &lower, types,
                                  nullptr, mixed, [](double f) { return f < 0.5; }, true));
  EXPECT_EQ(tree.root, nullptr);
}

// A clustering of hundreds of rows asks to go on within its rounds and its passes over the matrix
// too. Asked without a stop, it gives the tree and the cophenetic correlation of a run never
// asked, to the bit; stopped at any question, it ends there: no tree, or no correlation, and
// nothing asked after.
TEST(Agglomeration, AStopAtAnyQuestionEndsTheClustering)
{
  setworkerthreads(1); // the measure asks from the calling thread alone: the same questions every run
  setrandomseed(-13);
  const int M = 700, N = 3;
  TarrayDD data = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) data[i][j] = std::round(50 * randomuniform());
  const TarrayD means = varmeans(data, M, N);
  const QStringList types(N, QStringLiteral("-"));
  // Some forty questions from the first to the last.
  const auto stopsof = [](int asks) {
    std::vector<int> out;
    for (int k = 1; k < asks; k += std::max(1, asks / 40)) out.push_back(k);
    out.push_back(asks);
    return out;
  };
  const auto bitsof = [](const Tree& t) {
    std::vector<std::uint64_t> out;
    for (const auto& node : t.nodes) {
      std::uint64_t bits = 0;
      std::memcpy(&bits, &node->level, sizeof bits);
      out.push_back(bits);
      out.push_back(static_cast<std::uint64_t>(node->left ? node->left->indx + 10 * node->left->nodesabove : 0));
    }
    return out;
  };
  for (const Algorithm a : {UPGMA, SingleLinkage})
    for (const Constraint c : {NoConstraint, Stratigraphic}) {
      SCOPED_TRACE(std::to_string(a) + " " + std::to_string(c));
      Options o;
      o.algorithm = a;
      o.constraint = c;
      MixedMeasures mixed;
      Tree plain;
      makeleaves(plain, M, leaflevelof(o));
      std::vector<double> lower;
      ASSERT_TRUE(buildtree(o, data, M, N, means, plain, &lower, types, nullptr, mixed));
      const Cophenetic coph = cophenetic(plain.root, lower, M);
      ASSERT_TRUE(coph.defined);

      int asks = 0;
      Tree asked;
      makeleaves(asked, M, leaflevelof(o));
      std::vector<double> askedlower;
      ASSERT_TRUE(buildtree(o, data, M, N, means, asked, &askedlower, types, nullptr, mixed,
                            [&](double) { return ++asks, true; }, true));
      EXPECT_EQ(bitsof(asked), bitsof(plain));
      int cophasks = 0;
      const Cophenetic again = cophenetic(asked.root, askedlower, M, [&](double) { return ++cophasks, true; });
      EXPECT_EQ(std::memcmp(&again.r, &coph.r, sizeof coph.r), 0);

      for (const int stopat : stopsof(asks)) {
        int n = 0;
        Tree stopped;
        makeleaves(stopped, M, leaflevelof(o));
        std::vector<double> s;
        EXPECT_FALSE(buildtree(o, data, M, N, means, stopped, &s, types, nullptr, mixed,
                               [&](double) { return ++n < stopat; }, true))
            << stopat << " of " << asks;
        EXPECT_EQ(stopped.root, nullptr);
        EXPECT_EQ(n, stopat);
      }
      for (const int stopat : stopsof(cophasks)) {
        int n = 0;
        EXPECT_FALSE(cophenetic(asked.root, askedlower, M, [&](double) { return ++n < stopat; }).defined) << stopat;
        EXPECT_EQ(n, stopat);
      }
    }
  setworkerthreads(0);
}
