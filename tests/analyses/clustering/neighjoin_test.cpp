// Neighbour joining against ape's nj, the small trees whose text is known, rerooting, and the
// bootstrap of the joined tree; k-means against R's Lloyd k-means; the sequence statistics
// against ape's dist.dna.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "analyses/clustering/genestat.h"
#include "analyses/clustering/kmeans.h"
#include "analyses/clustering/neighjoin.h"
#include "analyses/clustering/treeboot.h"
#include "numerics/distances.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"

#include "clustering/genestat.inc"
#include "clustering/kmeans.inc"
#include "clustering/nj.inc"

namespace {

using neighjoin::nodetype;

TarrayDD square(int n, const std::vector<double>& lower) // lower triangle by rows: d21, d31, d32, ...
{
  TarrayDD d = newmatrix(n, n);
  std::size_t k = 0;
  for (int i = 2; i <= n; ++i)
    for (int j = 1; j < i; ++j) d[i][j] = d[j][i] = lower[k++];
  return d;
}

QStringList names(int n)
{
  QStringList s;
  for (int i = 0; i < n; ++i) s << QString(QChar('A' + i));
  return s;
}

void leaves(const nodetype* x, std::set<int>& out)
{
  if (!x->left) {
    out.insert(x->index);
    return;
  }
  leaves(x->left, out);
  leaves(x->right, out);
}

// The unrooted splits of a rooted tree, each as the side without row 1, with its edge length;
// the root's two branches form one edge.
void splits(const nodetype* x, int n, std::map<std::vector<int>, double>& out)
{
  if (!x->parent) {
    if (x->left) splits(x->left, n, out);
    if (x->right) splits(x->right, n, out);
    return;
  }
  std::set<int> s;
  leaves(x, s);
  if (s.count(1)) {
    std::set<int> c;
    for (int i = 1; i <= n; ++i)
      if (!s.count(i)) c.insert(i);
    s = c;
  }
  out[std::vector<int>(s.begin(), s.end())] += neighjoin::branchlength(x);
  if (x->left) {
    splits(x->left, n, out);
    splits(x->right, n, out);
  }
}

TarrayDD njdistances()
{
  TarrayDD d = newmatrix(kNjRows, kNjRows);
  for (int i = 1; i <= kNjRows; ++i)
    for (int j = 1; j <= kNjRows; ++j) d[i][j] = kNjDist[(i - 1) * kNjRows + j - 1];
  return d;
}

TEST(NeighbourJoining, SplitsAndBranchLengthsMatchApe)
{
  // ape's tree has no negative branch here, so clipping changes nothing; rooting on the final
  // branch splits one of ape's edges in two halves.
  for (int outgroup : {0, 1, 3, 8}) {
    SCOPED_TRACE(outgroup);
    const neighjoin::Tree t = neighjoin::neighjoin(njdistances(), kNjRows, outgroup);
    std::map<std::vector<int>, double> ours;
    splits(t.root, kNjRows, ours);
    ASSERT_EQ(ours.size(), kNjSplits.size());
    for (const PeerSplit& p : kNjSplits) {
      ASSERT_TRUE(ours.count(p.rows));
      EXPECT_NEAR(ours[p.rows], p.length, 1e-9);
    }
  }
}

TEST(NeighbourJoining, SmallTreesAndTheirText)
{
  struct Case {
    int n;
    std::vector<double> lower;
    int outgroup;
    const char* text;
  } cases[] = {
      {2, {0.3}, 0, "(A:0.15,B:0.15):0"},
      // All Q equal: the first pair in scan order, (B, A), joins.
      {3, {2, 4, 4}, 0, "(C:1.5,(B:1,A:1):1.5):0"},
      // A child of the root as outgroup keeps the root's two branches.
      {3, {2, 4, 4}, 3, "(C:1.5,(B:1,A:1):1.5):0"},
      // An outgroup deeper in the tree: half of its branch on each side of the new root.
      {3, {2, 4, 4}, 1, "(A:0.5,(B:1,C:3):0.5):0"},
      {2, {0.3}, 2, "(B:0.15,A:0.15):0"},
      // The computed left branch is negative: the whole distance goes right.
      {3, {1, 10, 1}, 0, "(C:2.5,(B:0,A:1):2.5):0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const neighjoin::Tree t = neighjoin::neighjoin(square(c.n, c.lower), c.n, c.outgroup, names(c.n));
    EXPECT_EQ(neighjoin::newick(t.root), c.text);
    EXPECT_EQ(t.root->nodesabove, c.n);
  }
}

TEST(NeighbourJoining, ANonZeroDiagonalCountsAsZero)
{
  TarrayDD d = square(4, {3, 5, 4, 6, 7, 3});
  const QString plain = neighjoin::newick(neighjoin::neighjoin(d, 4, 0, names(4)).root);
  for (int i = 1; i <= 4; ++i) d[i][i] = 10 * i;
  EXPECT_EQ(neighjoin::newick(neighjoin::neighjoin(d, 4, 0, names(4)).root), plain);
}

TEST(NeighbourJoining, ADrawingHasTheRootAtZeroAndTheLeavesAtTheirDepths)
{
  grcontext g;
  neighjoin::Tree t = neighjoin::neighjoin(square(3, {2, 4, 4}), 3, 0, names(3));
  neighjoin::plottree(&g, t.root, 0);
  // Two leaves below the inner node, one below the root's other side: the larger subtree left.
  std::vector<QString> order;
  int lines = 0;
  for (const auto& o : g.grobjects) {
    if (o->otyp == otype::TxtRot) order.push_back(o->text);
    if (o->otyp == otype::Line) ++lines;
  }
  EXPECT_EQ(order, (std::vector<QString>{"A", "B", "C"}));
  EXPECT_EQ(lines, 6);
}

// The bootstrap of a joined tree through the shared walker.
int bootstrap(neighjoin::Tree& t, const TarrayDD& data, int rows, int cols, int bootn)
{
  neighjoin::Tree rep;
  const std::function<const nodetype*(const TarrayDD&, const TarrayI&)> replicate =
      [&](const TarrayDD& x, const TarrayI&) -> const nodetype* {
    TarrayDD d = newmatrix(rows, rows);
    int err = 0;
    dist_euclidean(x, d, rows, cols, err);
    if (err) return nullptr;
    rep = neighjoin::neighjoin(std::move(d), rows, 0);
    return rep.root;
  };
  return treeboot::clusterboot<&nodetype::index>(t.root, bootn, data, rows, cols, replicate);
}

void supports(const nodetype* x, int bootn, std::vector<int>& out)
{
  if (!x->left) return;
  out.push_back(treeboot::support(x->numrep, bootn));
  supports(x->left, bootn, out);
  if (x->right) supports(x->right, bootn, out);
}

TEST(NeighbourJoining, BootstrapSupports)
{
  TarrayDD data = newmatrix(kNjRows, kNjCols);
  for (int i = 1; i <= kNjRows; ++i)
    for (int j = 1; j <= kNjCols; ++j) data[i][j] = kNjData[(i - 1) * kNjCols + j - 1];
  auto run = [&](int cols, int bootn) {
    TarrayDD d = newmatrix(kNjRows, kNjRows);
    int err = 0;
    dist_euclidean(data, d, kNjRows, cols, err);
    neighjoin::Tree t = neighjoin::neighjoin(std::move(d), kNjRows, 0);
    EXPECT_EQ(bootstrap(t, data, kNjRows, cols, bootn), bootn);
    std::vector<int> s;
    supports(t.root, bootn, s);
    return s;
  };
  // One column: every replicate repeats it, so every node is found every time.
  for (int s : run(1, 20)) EXPECT_EQ(s, 100);
  // The library stream from its fixed start gives the same supports again.
  setrandomseed(-2);
  const std::vector<int> first = run(kNjCols, 50);
  setrandomseed(-2);
  EXPECT_EQ(run(kNjCols, 50), first);
  EXPECT_EQ(first.front(), 100); // the root
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](int s) { return s < 100; }));
}

// Neighbour joining written out plainly: every round sums every row and scans every pair, then
// copies the remaining nodes in order and appends the new one. The packed, blocked rounds must
// join the same pairs with the same branch lengths, to the bit.
struct PlainJoin {
  std::vector<std::pair<std::set<int>, std::pair<double, double>>> joins;
};

PlainJoin plainjoin(const TarrayDD& d, int M)
{
  PlainJoin out;
  std::vector<std::vector<double>> w(static_cast<std::size_t>(M), std::vector<double>(static_cast<std::size_t>(M)));
  std::vector<std::set<int>> members;
  for (int i = 0; i < M; ++i) {
    members.push_back({i + 1});
    for (int j = 0; j < M; ++j) w[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = i == j ? 0.0 : d[i + 1][j + 1];
  }
  while (w.size() > 2) {
    const std::size_t n = w.size();
    std::vector<double> rs(n);
    for (std::size_t i = 0; i < n; ++i) {
      double s = 0;
      for (std::size_t j = 0; j < n; ++j) s += w[i][j];
      rs[i] = s;
    }
    double best = 2147483647.0;
    std::size_t p = 1, q = 0;
    for (std::size_t a = 1; a < n; ++a)
      for (std::size_t b = 0; b < a; ++b) {
        const double Q = w[a][b] - (rs[a] + rs[b]) / (static_cast<double>(n) - 2);
        if (Q < best) {
          best = Q;
          p = a;
          q = b;
        }
      }
    const double dpq = w[p][q];
    double l = dpq / 2 + (rs[p] - rs[q]) / (2 * static_cast<double>(n) - 4), r = dpq - l;
    if (l < 0) {
      r = dpq;
      l = 0;
    } else if (r < 0) {
      l = dpq;
      r = 0;
    }
    std::set<int> joined = members[p];
    joined.insert(members[q].begin(), members[q].end());
    out.joins.push_back({joined, {l, r}});
    std::vector<std::size_t> keep;
    for (std::size_t k = 0; k < n; ++k)
      if (k != p && k != q) keep.push_back(k);
    std::vector<std::vector<double>> v(keep.size() + 1, std::vector<double>(keep.size() + 1, 0.0));
    std::vector<std::set<int>> m2;
    for (std::size_t i = 0; i < keep.size(); ++i) {
      for (std::size_t j = 0; j < keep.size(); ++j) v[i][j] = w[keep[i]][keep[j]];
      v[i][keep.size()] = v[keep.size()][i] = (w[p][keep[i]] + w[q][keep[i]] - dpq) / 2;
      m2.push_back(members[keep[i]]);
    }
    m2.push_back(joined);
    w = std::move(v);
    members = std::move(m2);
  }
  return out;
}

void collectjoins(const nodetype* x, std::map<std::set<int>, std::pair<double, double>>& out, std::set<int>& below)
{
  if (!x->left) {
    below.insert(x->index);
    return;
  }
  std::set<int> l, r;
  collectjoins(x->left, out, l);
  collectjoins(x->right, out, r);
  below.insert(l.begin(), l.end());
  below.insert(r.begin(), r.end());
  if (x->parent) out[below] = {x->lbranchlength, x->rbranchlength};
}

TEST(NeighbourJoining, SameJoinsAsPlainRounds)
{
  // Distances of 1, 2 or 3 give many exact ties between pairs; sizes around the row block and
  // vector width.
  setrandomseed(-11);
  for (int M : {3, 4, 9, 17, 40, 131}) {
    TarrayDD d = newmatrix(M, M);
    for (int i = 2; i <= M; ++i)
      for (int j = 1; j < i; ++j) d[i][j] = d[j][i] = std::floor(randomuniform() * 3) + 1;
    const PlainJoin want = plainjoin(d, M);
    neighjoin::Tree t = neighjoin::neighjoin(d, M, 0);
    std::map<std::set<int>, std::pair<double, double>> got;
    std::set<int> all;
    collectjoins(t.root, got, all);
    SCOPED_TRACE(testing::Message() << M << " rows");
    ASSERT_EQ(got.size(), want.joins.size());
    for (const auto& [set, lengths] : want.joins) {
      const auto it = got.find(set);
      ASSERT_NE(it, got.end());
      EXPECT_EQ(it->second, lengths);
    }
  }
}

TEST(KMeans, MatchesLloydInR)
{
  TarrayDD x = newmatrix(kKmRows, kKmCols);
  for (int i = 1; i <= kKmRows; ++i)
    for (int j = 1; j <= kKmCols; ++j) x[i][j] = kKmData[(i - 1) * kKmCols + j - 1];
  int next = 0;
  const kmeans::Result r = kmeans::compute(x, kKmRows, kKmCols, 3, [&](int) { return kKmSeeds[next++] - 1; });
  EXPECT_TRUE(r.converged);
  for (int i = 1; i <= kKmRows; ++i) EXPECT_EQ(r.c[i], kKmClusters[i - 1]) << "row " << i;
  for (int u = 1; u <= 3; ++u)
    for (int j = 1; j <= kKmCols; ++j) EXPECT_NEAR(r.z[j][u], kKmCentres[(u - 1) * kKmCols + j - 1], 1e-12);
}

// Lloyd's rounds written out plainly, row by row: the blocked, threaded clustering must give the
// same clusters, centres and number of rounds to the bit.
kmeans::Result plainlloyd(const TarrayDD& x, int n, int d, int nc, const std::vector<int>& seeds)
{
  std::vector<std::vector<double>> z(static_cast<std::size_t>(nc), std::vector<double>(static_cast<std::size_t>(d)));
  for (int k = 0; k < nc; ++k)
    for (int j = 0; j < d; ++j) z[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] = x[seeds[static_cast<std::size_t>(k)] + 1][j + 1];
  std::vector<int> c(static_cast<std::size_t>(n) + 1, 0);
  kmeans::Result r;
  for (;;) {
    ++r.iterations;
    int changed = 0;
    for (int i = 1; i <= n; ++i) {
      double best = 1e40;
      int bu = 1;
      for (int u = 0; u < nc; ++u) {
        double s = 0;
        for (int j = 0; j < d; ++j) {
          const double t = x[i][j + 1] - z[static_cast<std::size_t>(u)][static_cast<std::size_t>(j)];
          s += t * t;
        }
        if (s < best) {
          best = s;
          bu = u + 1;
        }
      }
      if (bu != c[static_cast<std::size_t>(i)]) ++changed;
      c[static_cast<std::size_t>(i)] = bu;
    }
    std::vector<std::vector<double>> sum(static_cast<std::size_t>(nc), std::vector<double>(static_cast<std::size_t>(d), 0.0));
    std::vector<double> nr(static_cast<std::size_t>(nc), 0.0);
    for (int i = 1; i <= n; ++i) {
      const auto u = static_cast<std::size_t>(c[static_cast<std::size_t>(i)] - 1);
      nr[u] += 1;
      for (int j = 0; j < d; ++j) sum[u][static_cast<std::size_t>(j)] += x[i][j + 1];
    }
    for (std::size_t u = 0; u < static_cast<std::size_t>(nc); ++u)
      if (nr[u] > 0)
        for (std::size_t j = 0; j < static_cast<std::size_t>(d); ++j) z[u][j] = sum[u][j] / nr[u];
    if (changed == 0) break;
  }
  r.converged = true;
  r.c = newivector(n);
  for (int i = 1; i <= n; ++i) r.c[i] = c[static_cast<std::size_t>(i)];
  r.z = newmatrix(d, nc);
  for (int u = 0; u < nc; ++u)
    for (int j = 0; j < d; ++j) r.z[j + 1][u + 1] = z[static_cast<std::size_t>(u)][static_cast<std::size_t>(j)];
  return r;
}

TEST(KMeans, SameBitsAsPlainLloydOnAnyNumberOfThreads)
{
  // Overlapping clouds with rows of any count modulo the vector width, and ties between centres.
  setrandomseed(-7);
  struct Case {
    int n, d, nc;
  };
  for (const Case& k : {Case{5003, 3, 7}, Case{611, 5, 12}, Case{64, 1, 4}}) {
    TarrayDD x = newmatrix(k.n, k.d);
    for (int i = 1; i <= k.n; ++i)
      for (int j = 1; j <= k.d; ++j) x[i][j] = std::floor(randomnormal() * 4 + (i % 5) * 3);
    std::vector<int> seeds;
    for (int s = 0; static_cast<int>(seeds.size()) < k.nc; s += 37) {
      const int r = s % k.n;
      bool fresh = true;
      for (int t : seeds) {
        bool same = true;
        for (int j = 1; j <= k.d; ++j) same = same && x[r + 1][j] == x[t + 1][j];
        fresh = fresh && !same;
      }
      bool zero = true;
      for (int j = 1; j <= k.d; ++j) zero = zero && x[r + 1][j] == 0;
      if (fresh && !zero) seeds.push_back(r);
    }
    const kmeans::Result want = plainlloyd(x, k.n, k.d, k.nc, seeds);
    for (int threads : {1, 3, 8}) {
      setworkerthreads(threads);
      std::size_t next = 0;
      const kmeans::Result got = kmeans::compute(x, k.n, k.d, k.nc, [&](int) { return seeds[next++]; });
      SCOPED_TRACE(testing::Message() << k.n << " rows, " << threads << " threads");
      EXPECT_EQ(got.iterations, want.iterations);
      EXPECT_EQ(got.c, want.c);
      EXPECT_EQ(got.z, want.z);
    }
    setworkerthreads(0);
  }
}

TEST(KMeans, SeedsAreDistinctNonZeroRows)
{
  // Rows: zero, a, a, b, c (far away), b.
  TarrayDD x = newmatrix(6, 2);
  const double v[6][2] = {{0, 0}, {1, 1}, {1, 1}, {5, 5}, {100, 100}, {5, 5}};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 2; ++j) x[i + 1][j + 1] = v[i][j];
  EXPECT_EQ(kmeans::distinctnonzero(x, 6, 2), 3);
  // The draws offer the zero row and a repeat before acceptable seeds.
  std::vector<int> draws{0, 1, 2, 3, 4};
  std::size_t k = 0;
  std::vector<int> offered;
  const kmeans::Result r = kmeans::compute(x, 6, 2, 3, [&](int) {
    offered.push_back(draws[k]);
    return draws[k++];
  });
  EXPECT_EQ(offered, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(r.converged);
  EXPECT_EQ(r.c[2], r.c[3]);
  EXPECT_EQ(r.c[4], r.c[6]);
  EXPECT_NE(r.c[5], r.c[4]);
}

TEST(KMeans, AnyScaleSeedsAndClustersAlike)
{
  // Squared distances of rows near 1e-200 underflow to 0 (the seeding took every row for a
  // repeat and never ended), of rows near 1e200 overflow (every distance a tie). The draws offer
  // row 0 only: the second seed is found by going through the rows.
  const double v[4] = {1, 1.1, 5, 5.2};
  auto run = [&](double f) {
    TarrayDD x = newmatrix(4, 1);
    for (int i = 1; i <= 4; ++i) x[i][1] = v[i - 1] * f;
    return kmeans::compute(x, 4, 1, 2, [](int) { return 0; });
  };
  const kmeans::Result base = run(1);
  EXPECT_EQ(base.c, (TarrayI{0, 1, 1, 2, 2}));
  for (const double f : {1e-200, 1e200, 1e300}) {
    SCOPED_TRACE(f);
    const kmeans::Result r = run(f);
    EXPECT_TRUE(r.converged);
    EXPECT_EQ(r.c, base.c);
    for (int u = 1; u <= 2; ++u) EXPECT_NEAR(r.z[1][u], base.z[1][u] * f, 1e-12 * base.z[1][u] * f) << u;
  }
}

TarrayDD sequences(const std::vector<std::string>& s)
{
  const int M = static_cast<int>(s.size()), L = static_cast<int>(s[0].size());
  TarrayDD d = newmatrix(M, L);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= L; ++j) {
      const char c = s[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
      d[i][j] = c == 'A' ? 1 : c == 'T' || c == 'U' ? 2 : c == 'C' ? 3 : c == 'G' ? 4 : MISSING_VALUE;
    }
  return d;
}

TEST(SequenceStatistics, MatchApesDistances)
{
  std::vector<std::string> s(std::begin(kSeqs), std::end(kSeqs));
  const genestat::Stats r = genestat::compute(sequences(s), 5, 10);
  EXPECT_EQ(r.length, 10);
  EXPECT_EQ(r.polymorphic, 7);
  EXPECT_DOUBLE_EQ(r.gaps, 0.4);
  EXPECT_NEAR(*r.p, kSeqP, 1e-12);
  EXPECT_NEAR(*r.jcmean, kSeqJcMean, 1e-12);
  EXPECT_NEAR(*r.jcmax, kSeqJcMax, 1e-12);
  EXPECT_NEAR(*r.transitions, kSeqTs, 1e-12);
  EXPECT_NEAR(*r.transversions, kSeqTv, 1e-12);
  EXPECT_NEAR(*r.ratio, kSeqTs / kSeqTv, 1e-12);
}

TEST(SequenceStatistics, UndefinedRatherThanNotANumber)
{
  struct Case {
    std::vector<std::string> seqs;
    QStringList tail; // rows 7..12
  } cases[] = {
      {{"ACGT"}, {"Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined"}},
      {{"ACGT", "ACGT"}, {"0", "0", "0", "0", "0", "Undefined"}},
      {{"AC??", "??GT"}, {"Undefined", "Undefined", "Undefined", "Undefined", "Undefined", "Undefined"}},
      // p = 0.75: no Jukes-Cantor distance.
      {{"ACGT", "AGTC"}, {"0.75", "Undefined", "Undefined", "0.25", "0.5", "0.5"}},
      {{"AAUU", "GAUC"}, {"0.5", "0.824", "0.824", "0.5", "0", "Undefined"}},
  };
  for (const Case& c : cases) {
    const int L = static_cast<int>(c.seqs[0].size());
    const QStringList v = genestat::values(genestat::compute(sequences(c.seqs), static_cast<int>(c.seqs.size()), L));
    ASSERT_EQ(v.size(), 13);
    EXPECT_EQ(v.mid(7), c.tail) << c.seqs[0];
  }
  EXPECT_EQ(genestat::captions().size(), 13);
}

// Packing the matrix of thousands of rows takes seconds: a stop asked at its first question ends
// the joining there, with no tree.
TEST(NeighbourJoining, AStopAskedAtOnceEndsThePacking)
{
  const int M = 100;
  TarrayDD d = newmatrix(M, M);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) d[i][j] = std::abs(i - j);
  int asked = 0;
  const neighjoin::Tree t = neighjoin::neighjoin(d, M, 0, {}, {}, [&](double) { return ++asked, false; });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(t.root, nullptr);
  EXPECT_NE(neighjoin::neighjoin(d, M, 0, {}, {}, [](double) { return true; }).root, nullptr);
}

} // namespace
