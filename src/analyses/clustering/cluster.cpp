#include "analyses/clustering/cluster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include "analyses/clustering/treeboot.h"
#include "analyses/clustering/treefile.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"

namespace cluster {

nodetype* Tree::addnode()
{
  nodes.push_back(std::make_unique<nodetype>());
  return nodes.back().get();
}

void makeleaves(Tree& tree, int count, double leaflevel, const TarrayI& groups, const QStringList& names,
                const TarrayCol& colors)
{
  tree.nodes.clear();
  tree.root = nullptr;
  tree.leaves = count;
  std::map<int, int> sizes;
  auto groupof = [&](int i) { return i < static_cast<int>(groups.size()) ? groups[static_cast<std::size_t>(i)] : 1; };
  for (int i = 1; i <= count; ++i) ++sizes[groupof(i)];
  for (int i = 1; i <= count; ++i) {
    nodetype* n = tree.addnode();
    n->indx = i;
    n->ordpos = i;
    n->level = leaflevel;
    n->group = groupof(i);
    n->groupn = sizes[n->group];
    if (n->groupn == 1) n->group = 0;
    if (i - 1 < names.size()) n->name = names[i - 1];
    if (i < static_cast<int>(colors.size())) n->color = colors[static_cast<std::size_t>(i)];
  }
}

namespace {

// Whether rows[i][j] == rows[j][i] for all i, j < n; nothing when `going` (asked every few dozen
// rows) answered false.
std::optional<bool> issymmetric(const std::vector<double*>& rows, std::size_t n, const std::function<bool()>& going)
{
  constexpr std::size_t tile = 64;
  for (std::size_t bi = 0; bi < n; bi += tile) {
    if (going && !going()) return std::nullopt;
    for (std::size_t bj = bi; bj < n; bj += tile)
      for (std::size_t i = bi; i < std::min(bi + tile, n); ++i)
        for (std::size_t j = std::max(bj, i + 1); j < std::min(bj + tile, n); ++j)
          if (!(rows[i][j] == rows[j][i])) return false;
  }
  return true;
}

// The rounds of UPGMA and single linkage. Every round pairs the clusters that are each other's
// best partners, exactly as the member-list linkages would, but keeps the cluster-to-cluster
// linkages in one matrix updated at each merge (the mean by the clusters' sizes, or the larger
// value). Without a constraint and with a symmetric matrix each cluster's best partner is also
// kept from round to round and looked for again only where a merge touched it, so a clustering
// costs about as much as its matrix; otherwise every round looks at all admissible pairs.
// The matrix s[1..n][1..n] is the working matrix: its contents are lost.
bool agglomerate(TarrayDD& s, Tree& tree, Constraint constraint, bool average, int& rounds,
                 const std::function<bool(double)>& keepgoing = {})
{
  using sz = std::size_t;
  const int n = tree.leaves;
  const sz un = static_cast<sz>(n);
  tree.root = nullptr;
  if (n < 1) return false;
  if (n == 1) {
    tree.root = tree.leaf(1);
    return true;
  }
  // Linkage of the clusters in slots a and b (the slot of a cluster is that of the member that
  // initiated its last merge), read row a, column b: a user matrix need not be symmetric.
  std::vector<double*> link(un);
  for (sz a = 0; a < un; ++a) link[a] = s[a + 1].data() + 1;
  std::vector<int> active(un); // the current clusters' slots, in list order (so increasing)
  std::vector<nodetype*> node(un);
  for (int a = 0; a < n; ++a) {
    active[static_cast<sz>(a)] = a;
    node[static_cast<sz>(a)] = tree.leaf(a + 1);
  }
  bool incremental = false;
  if (constraint == NoConstraint) {
    const std::optional<bool> symmetric =
        issymmetric(link, un, keepgoing ? std::function<bool()>([&keepgoing] { return keepgoing(0); }) : std::function<bool()>());
    if (!symmetric) return false;
    incremental = *symmetric;
  }
  auto at = [&](int a, int b) -> double& { return link[static_cast<sz>(a)][b]; };
  // The searches for the largest linkage start below every linkage. Two linkages are tied within
  // 1e-10 of the larger of the two in size, the rounding of a mean of linkages that are equal in
  // exact arithmetic: not of the largest linkage of all, beside which the linkages of data that
  // span ten orders of magnitude would all be tied.
  constexpr double none = std::numeric_limits<double>::infinity();
  const auto beats = [](double rival, double value) {
    return rival > value + 1e-10 * std::max(std::fabs(rival), std::fabs(value));
  };

  // Incremental: each slot's first best partner (in list order) and its linkage.
  std::vector<double> rb(un, -none);
  std::vector<int> rbarg(un, -1);
  auto rowscan = [&](int y) {
    double v = -none;
    int arg = -1;
    const double* row = link[static_cast<sz>(y)];
    for (int x : active)
      if (x != y && row[x] > v) {
        v = row[x];
        arg = x;
      }
    rb[static_cast<sz>(y)] = v;
    rbarg[static_cast<sz>(y)] = arg;
  };
  if (incremental)
    for (std::size_t k = 0; k < active.size(); ++k) {
      // A scan of thousands of rows: asked every few hundred of them.
      if (keepgoing && k % 256 == 255 && !keepgoing(0)) return false;
      rowscan(active[k]);
    }
  std::vector<int> pos(un, -1);
  std::vector<char> changed(un, 0), dead(un, 0);
  std::vector<int> changedlist;
  std::vector<std::size_t> mergedat(un, 0); // a merged slot's place in changedlist

  std::vector<int> partner, best, col1at;
  std::vector<double> bestval, col1, col2;
  while (true) {
    const int m = static_cast<int>(active.size());
    const sz um = static_cast<sz>(m);
    if (keepgoing && !keepgoing(1 - static_cast<double>(m) / n)) return false;
    // A round of thousands of clusters takes a while too: its loops ask every few hundred of them.
    const auto stop = [&keepgoing, m, n](int k) {
      return keepgoing && k % 256 == 255 && !keepgoing(1 - static_cast<double>(m) / n);
    };
    for (int p = 0; p < m; ++p) pos[static_cast<sz>(active[static_cast<sz>(p)])] = p;
    partner.assign(um, 0);
    if (!incremental) {
      best.assign(um, -1);
      bestval.assign(um, -none);
      col1.assign(um, -none);
      col2.assign(um, -none);
      col1at.assign(um, -1);
      auto admissible = [&](int i, int j) {
        if (constraint == Groups)
          return node[static_cast<sz>(active[static_cast<sz>(i)])]->group == node[static_cast<sz>(active[static_cast<sz>(j)])]->group;
        return true;
      };
      // Each cluster's first best partner (row), and the two largest linkages towards it (column).
      auto visit = [&](int i, int j) {
        const double v = at(active[static_cast<sz>(i)], active[static_cast<sz>(j)]);
        const sz ui = static_cast<sz>(i), uj = static_cast<sz>(j);
        if (v > bestval[ui]) {
          bestval[ui] = v;
          best[ui] = j;
        }
        if (v > col1[uj]) {
          col2[uj] = col1[uj];
          col1[uj] = v;
          col1at[uj] = i;
        } else if (v > col2[uj]) {
          col2[uj] = v;
        }
      };
      for (int i = 0; i < m; ++i) {
        if (stop(i)) return false;
        if (constraint == Stratigraphic) {
          if (i > 0) visit(i, i - 1);
          if (i + 1 < m) visit(i, i + 1);
          continue;
        }
        for (int j = 0; j < m; ++j)
          if (j != i && admissible(i, j)) visit(i, j);
      }
    }
    // Position 0 never initiates; it pairs when another cluster chooses it.
    int merges = 0;
    for (int i = 1; i < m; ++i) {
      if (stop(i)) return false;
      const sz ui = static_cast<sz>(i);
      if (partner[ui] != 0) continue;
      int b;
      double value, rival;
      if (incremental) {
        const int si = active[ui], sb = rbarg[static_cast<sz>(si)];
        if (sb < 0) continue;
        b = pos[static_cast<sz>(sb)];
        value = rb[static_cast<sz>(si)];
        // b's best linkage to any cluster but i.
        if (rbarg[static_cast<sz>(sb)] != si) {
          rival = rb[static_cast<sz>(sb)];
        } else {
          rival = -none;
          const double* row = link[static_cast<sz>(sb)];
          for (int x : active)
            if (x != sb && x != si && row[x] > rival) rival = row[x];
        }
      } else {
        b = best[ui];
        if (b < 0) continue;
        value = bestval[ui];
        rival = col1at[static_cast<sz>(b)] == i ? col2[static_cast<sz>(b)] : col1[static_cast<sz>(b)];
      }
      if (beats(rival, value)) continue;
      if (partner[static_cast<sz>(b)] != 0) continue;
      partner[ui] = b + 1;
      partner[static_cast<sz>(b)] = -(i + 1);
      ++merges;
    }
    ++rounds;
    if (merges == 0) return false;
    std::vector<int> next;
    next.reserve(um - static_cast<sz>(merges));
    changedlist.clear();
    for (int i = 0; i < m; ++i) {
      if (stop(i)) return false;
      const int p = partner[static_cast<sz>(i)];
      if (p < 0) continue;
      const int sa = active[static_cast<sz>(i)];
      next.push_back(sa);
      if (p == 0) continue;
      const int sb = active[static_cast<sz>(p) - 1];
      nodetype* a = node[static_cast<sz>(sa)];
      nodetype* b = node[static_cast<sz>(sb)];
      nodetype* k = tree.addnode();
      k->left = a;
      k->right = b;
      a->parent = k;
      b->parent = k;
      k->group = a->group;
      k->groupn = a->groupn;
      k->color = a->color;
      k->nodesabove = a->nodesabove + b->nodesabove;
      k->level = at(sa, sb);
      if (k->nodesabove == k->groupn) k->group = 0;
      // The merged cluster's linkages, in the initiator's slot.
      const double wa = a->nodesabove, wb = b->nodesabove, w = wa + wb;
      double* rowa = link[static_cast<sz>(sa)];
      const double* rowb = link[static_cast<sz>(sb)];
      const auto combined = [&](double ay, double by) { return average ? (wa * ay + wb * by) / w : std::max(ay, by); };
      if (incremental) {
        // Row sa only: a symmetric matrix stays symmetric, so column sa is copied from it after
        // the round, row by row (written here, it would cost a cache miss per cluster and merge).
        // Until then the row of a cluster merged earlier in this round holds its linkages.
        for (int y : active) {
          const sz uy = static_cast<sz>(y);
          if (changed[uy]) rowa[uy] = combined(link[uy][sa], link[uy][sb]);
          else rowa[uy] = combined(rowa[uy], rowb[uy]);
        }
      } else {
        for (int y : active) {
          const sz uy = static_cast<sz>(y);
          double& ay = rowa[uy];
          double& ya = at(y, sa);
          const double by = rowb[uy], yb = at(y, sb);
          ay = combined(ay, by);
          ya = combined(ya, yb);
        }
      }
      node[static_cast<sz>(sa)] = k;
      changed[static_cast<sz>(sa)] = 1;
      dead[static_cast<sz>(sb)] = 1;
      changedlist.push_back(sa);
    }
    active.swap(next);
    if (active.size() == 1) {
      tree.root = node[static_cast<sz>(active[0])];
      return true;
    }
    if (incremental) {
      // First the columns of this round's merged clusters, copied from their rows (every other
      // cluster's entries, and a merged cluster's entries of the clusters merged after it); then
      // each cluster's best partner.
      for (std::size_t c = 0; c < changedlist.size(); ++c) mergedat[static_cast<sz>(changedlist[c])] = c;
      int k = 0;
      for (int y : active) {
        if (stop(k++)) return false;
        const sz uy = static_cast<sz>(y);
        double* row = link[uy];
        for (std::size_t c = changed[uy] ? mergedat[uy] + 1 : 0; c < changedlist.size(); ++c) {
          const int p = changedlist[c];
          row[p] = link[static_cast<sz>(p)][uy];
        }
        const int arg = rbarg[uy];
        if (changed[uy] || (arg >= 0 && (changed[static_cast<sz>(arg)] || dead[static_cast<sz>(arg)]))) {
          rowscan(y);
          continue;
        }
        for (int p : changedlist) {
          const double v = row[p];
          if (v > rb[uy] || (v == rb[uy] && p < rbarg[uy])) {
            rb[uy] = v;
            rbarg[uy] = p;
          }
        }
      }
      for (int p : changedlist) changed[static_cast<sz>(p)] = 0;
    }
  }
}

void members(const nodetype* node, std::vector<int>& out)
{
  if (node->isleaf()) {
    out.push_back(node->indx);
    return;
  }
  members(node->left, out);
  members(node->right, out);
}

double valueat(const TarrayDD& data, const TarrayD& colmeans, int i, int v)
{
  const double x = data[static_cast<std::size_t>(i)][static_cast<std::size_t>(v)];
  return ismissing(x) ? colmeans[static_cast<std::size_t>(v)] : x;
}

} // namespace

bool pairgroup3(const TarrayDD& s, Tree& tree, Constraint constraint, int& rounds)
{
  TarrayDD work = s;
  return agglomerate(work, tree, constraint, true, rounds);
}

bool singlelink(const TarrayDD& s, Tree& tree, Constraint constraint, int& rounds)
{
  TarrayDD work = s;
  return agglomerate(work, tree, constraint, false, rounds);
}

double wgss(const TarrayDD& data, int N, const TarrayD& colmeans, const std::vector<int>& rows)
{
  double sum = 0;
  std::vector<double> values(rows.size());
  for (int v = 1; v <= N; ++v) {
    for (std::size_t k = 0; k < rows.size(); ++k) values[k] = valueat(data, colmeans, rows[k], v);
    const double centroid = meanof(values.data(), static_cast<int>(values.size()));
    for (int i : rows) {
      const double d = valueat(data, colmeans, i, v) - centroid;
      sum += d * d;
    }
  }
  return sum;
}

// Ward's method in rounds over the parentless nodes in the order they were made. The increase of
// the within-group sum of squares of two clusters is taken from their centroids (nA nB / (nA + nB)
// times the squared distance between them), which equals wgss(A + B) - wgss(A) - wgss(B).
bool ward(const TarrayDD& data, int N, const TarrayD& colmeans, Tree& tree, int& rounds,
          const std::function<bool(double)>& keepgoing)
{
  tree.root = nullptr;
  const int n = tree.leaves;
  if (n < 1) return false;
  if (n == 1) {
    tree.root = tree.leaf(1);
    return true;
  }
  struct Info {
    std::vector<double> centroid; // [0..N-1]
    double size = 1;
  };
  // The sums of squares are taken of the values less their column's mean, times the power of two
  // that brings the largest of those near 1: a shift or a scale of the data leaves the tree as it
  // is, and the squares of data beyond about 1e154 or below 1e-154 neither overflow nor vanish.
  // The levels go back to the data's units.
  TarrayDD centred = newmatrix(n, N);
  double big = 0;
  for (int v = 1; v <= N; ++v) {
    TarrayD column = newvector(n);
    for (int i = 1; i <= n; ++i) column[i] = valueat(data, colmeans, i, v);
    const double mean = meanof(column.data() + 1, n);
    for (int i = 1; i <= n; ++i) {
      centred[i][v] = column[i] - mean;
      if (std::isfinite(centred[i][v])) big = std::max(big, std::fabs(centred[i][v]));
    }
  }
  const double unit = binaryscale(big);
  for (int i = 1; i <= n; ++i)
    for (int v = 1; v <= N; ++v) centred[i][v] *= unit;
  const TarrayD nomeans = newvector(N);
  std::vector<Info> info(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    Info& f = info[static_cast<std::size_t>(i) - 1];
    f.centroid.resize(static_cast<std::size_t>(N));
    for (int v = 1; v <= N; ++v) f.centroid[static_cast<std::size_t>(v) - 1] = centred[i][v];
  }
  std::vector<int> current; // indices into tree.nodes
  while (true) {
    current.clear();
    for (std::size_t k = 0; k < tree.nodes.size(); ++k)
      if (tree.nodes[k]->parent == nullptr) current.push_back(static_cast<int>(k));
    const int c = static_cast<int>(current.size());
    auto inc = [&](int p, int q) {
      const Info& a = info[static_cast<std::size_t>(current[static_cast<std::size_t>(p)])];
      const Info& b = info[static_cast<std::size_t>(current[static_cast<std::size_t>(q)])];
      double d2 = 0;
      for (int v = 0; v < N; ++v) {
        const double d = a.centroid[static_cast<std::size_t>(v)] - b.centroid[static_cast<std::size_t>(v)];
        d2 += d * d;
      }
      return a.size * b.size / (a.size + b.size) * d2;
    };
    std::vector<bool> merged(static_cast<std::size_t>(c), false);
    int remaining = c, accepted = 0;
    nodetype* last = nullptr;
    for (int p = 0; p < c; ++p) {
      // A round of thousands of clusters is long: the question comes with every cluster.
      if (keepgoing && !keepgoing(1 - static_cast<double>(remaining) / n)) return false;
      double bestinc = std::numeric_limits<double>::infinity();
      int a = -1, b = -1;
      // Every other cluster of the round's start is a candidate, the first one and those merged
      // earlier in this round too: a cluster whose nearest was merged before it came up waits for
      // the next round, instead of taking its second nearest, which made the tree depend on the
      // order of the rows.
      if (!merged[static_cast<std::size_t>(p)])
        for (int q = 0; q < c; ++q) {
          if (q == p) continue;
          const double x = inc(p, q);
          if (x < bestinc) {
            bestinc = x;
            a = p;
            b = q;
          }
        }
      if (a < 0 || merged[static_cast<std::size_t>(b)]) continue;
      // A rival nearer to b by more than the rounding of the increment itself.
      const double tie = 1e-10 * bestinc;
      bool rival = false;
      for (int j = 0; j < c && !rival; ++j)
        if (j != a && j != b && inc(b, j) < bestinc - tie) rival = true;
      if (rival) continue;
      nodetype* na = tree.nodes[static_cast<std::size_t>(current[static_cast<std::size_t>(a)])].get();
      nodetype* nb = tree.nodes[static_cast<std::size_t>(current[static_cast<std::size_t>(b)])].get();
      nodetype* k = tree.addnode();
      k->left = na;
      k->right = nb;
      k->nodesabove = na->nodesabove + nb->nodesabove;
      std::vector<int> rows;
      members(k, rows);
      k->level = -(std::sqrt(wgss(centred, N, nomeans, rows)) / unit);
      const Info& ia = info[static_cast<std::size_t>(current[static_cast<std::size_t>(a)])];
      const Info& ib = info[static_cast<std::size_t>(current[static_cast<std::size_t>(b)])];
      Info f;
      f.size = ia.size + ib.size;
      f.centroid.resize(static_cast<std::size_t>(N));
      for (std::size_t v = 0; v < static_cast<std::size_t>(N); ++v)
        f.centroid[v] = (ia.size * ia.centroid[v] + ib.size * ib.centroid[v]) / f.size;
      info.push_back(std::move(f));
      // Parents are set after the round's search: clusters merged in this round still compete
      // with their memberships at the start of the round.
      merged[static_cast<std::size_t>(a)] = merged[static_cast<std::size_t>(b)] = true;
      last = k;
      --remaining;
      ++accepted;
    }
    ++rounds;
    if (accepted == 0) return false;
    for (std::size_t k = static_cast<std::size_t>(n); k < tree.nodes.size(); ++k) {
      nodetype* x = tree.nodes[k].get();
      x->left->parent = x;
      x->right->parent = x;
    }
    if (remaining < 2) {
      tree.root = last;
      return true;
    }
  }
}

void set_tree_ordpos(nodetype* node)
{
  if (!node || node->isleaf()) return;
  set_tree_ordpos(node->left);
  set_tree_ordpos(node->right);
  node->ordpos = (node->left->ordpos + node->right->ordpos) / 2;
}

void fixconstraintree(nodetype* node)
{
  if (!node || node->isleaf()) return;
  fixconstraintree(node->left);
  fixconstraintree(node->right);
  node->level = std::min({node->level, node->left->level, node->right->level});
  if (node->left->ordpos > node->right->ordpos) std::swap(node->left, node->right);
}

void leavesof(const nodetype* node, std::vector<const nodetype*>& out)
{
  if (!node) return;
  if (node->isleaf()) {
    out.push_back(node);
    return;
  }
  leavesof(node->left, out);
  leavesof(node->right, out);
}

namespace {
// Calls f(i, j, level) for every pair of leaves (i > j) with the level of their lowest common
// ancestor; returns the leaves below the node. `going` is asked for every leaf's pairs with the
// other side (millions of pairs in all); once it says stop, false and no more pairs.
template <class F>
bool pairsbelow(const nodetype* node, std::vector<int>& below, F& f, const std::function<bool()>& going)
{
  if (node->isleaf()) {
    below.push_back(node->indx);
    return true;
  }
  std::vector<int> l, r;
  if (!pairsbelow(node->left, l, f, going) || !pairsbelow(node->right, r, f, going)) return false;
  for (int a : l) {
    if (going && !going()) return false;
    for (int b : r) f(std::max(a, b), std::min(a, b), node->level);
  }
  below = std::move(l);
  below.insert(below.end(), r.begin(), r.end());
  return true;
}
} // namespace

std::vector<double> lowertriangle(const TarrayDD& s, int M)
{
  std::vector<double> t;
  lowertriangle(s, M, t, {});
  return t;
}

bool lowertriangle(const TarrayDD& s, int M, std::vector<double>& t, const std::function<bool()>& keepgoing)
{
  t.clear();
  t.reserve(static_cast<std::size_t>(M) * static_cast<std::size_t>(M > 0 ? M - 1 : 0) / 2);
  for (int i = 2; i <= M; ++i) {
    // First touching the memory of thousands of rows takes seconds.
    if (keepgoing && i % 64 == 0 && !keepgoing()) return false;
    t.insert(t.end(), s[static_cast<std::size_t>(i)].begin() + 1, s[static_cast<std::size_t>(i)].begin() + i);
  }
  return true;
}

Cophenetic cophenetic(const nodetype* root, const TarrayDD& s, int M) { return cophenetic(root, lowertriangle(s, M), M); }

Cophenetic cophenetic(const nodetype* root, const std::vector<double>& lower, int M,
                      const std::function<bool(double)>& keepgoing)
{
  auto sij = [&](int i, int j) { return lower[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(i - 2) / 2 + static_cast<std::size_t>(j - 1)]; };
  Cophenetic out;
  if (!root || M < 2) return out;
  const double npairs = 0.5 * M * (M - 1.0);
  // The means as R takes them, the running mean corrected by the mean of the deviations from it
  // (a running sum of values far from zero rounds away their spread); the deviations times powers
  // of two near their size, so that the sums of their squares and products neither overflow nor
  // vanish at any scale of the data. Three passes over the pairs, asked now and then with the
  // share of the pairs done; the two over the matrix alone ask every so many values (tens of
  // millions of them).
  double pairs = 0;
  std::function<bool()> going;
  if (keepgoing) going = [&] { return keepgoing(std::min(1.0, pairs / (3 * npairs))); };
  const auto overlower = [&](const auto& f) {
    constexpr std::size_t block = std::size_t{1} << 16;
    for (std::size_t from = 0; from < lower.size(); from += block) {
      if (going && !going()) return false;
      const std::size_t to = std::min(lower.size(), from + block);
      for (std::size_t i = from; i < to; ++i) f(lower[i]);
    }
    return true;
  };
  double ms = 0, mc = 0, scale = 0, sscale = 0;
  if (!overlower([&](double x) {
        ms += x;
        sscale = std::max(sscale, std::abs(x));
      }))
    return out;
  std::vector<int> below;
  auto sum = [&](int, int, double level) {
    pairs += 1;
    mc += level;
    scale = std::max(scale, std::abs(level));
  };
  if (!pairsbelow(root, below, sum, going)) return out;
  ms /= npairs;
  mc /= npairs;
  double ex = 0, ey = 0, bx = 0, by = 0;
  if (!overlower([&](double x) {
        ex += x - ms;
        bx = std::max(bx, std::abs(x - ms));
      }))
    return out;
  auto deviations = [&](int, int, double level) {
    pairs += 1;
    ey += level - mc;
    by = std::max(by, std::abs(level - mc));
  };
  below.clear();
  if (!pairsbelow(root, below, deviations, going)) return out;
  ms += ex / npairs;
  mc += ey / npairs;
  const double fx = binaryscale(bx), fy = binaryscale(by);
  double sxy = 0, sxx = 0, syy = 0;
  auto sums = [&](int i, int j, double level) {
    pairs += 1;
    const double dx = (sij(i, j) - ms) * fx, dy = (level - mc) * fy;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  };
  below.clear();
  if (!pairsbelow(root, below, sums, going)) return out;
  // A side that varies only by rounding counts as constant.
  const double tx = 1e-12 * sscale * fx, ty = 1e-12 * scale * fy;
  if (!(sxx > npairs * tx * tx) || !(syy > npairs * ty * ty)) return out;
  out.defined = true;
  out.r = std::clamp(sxy / std::sqrt(sxx) / std::sqrt(syy), -1.0, 1.0);
  return out;
}

void writenexusnode(QString& out, const nodetype* node, double x, int bootn)
{
  treefile::writenewick(
      out, node, [&](const nodetype* n) { return n == node ? n->level - x : n->level - n->parent->level; },
      [&](const nodetype* n) { return bootn > 0 ? QString::number(treeboot::support(n->numrep, bootn)) : QString(); });
}

double leaflevelof(const Options& o)
{
  return (o.algorithm == Ward || isDistanceType(MeasureList::A, o.measure)) ? 0.0 : 1.0;
}

bool buildtree(const Options& o, const TarrayDD& data, int rows, int columns, const TarrayD& colmeans, Tree& tree,
               std::vector<double>* lower, const QStringList& datatypes, QObject* owner, MixedMeasures& mixed,
               const std::function<bool(double)>& keepgoing, bool again)
{
  int errflag = 0;
  TarrayDD s;
  // The matrix is the first half of the work, the rounds the second.
  Keepgoing measuring, merging;
  if (keepgoing) {
    measuring = [&keepgoing](double f) { return keepgoing(0.5 * f); };
    merging = [&keepgoing](double f) { return keepgoing(0.5 + 0.5 * f); };
  }
  computeMeasure(MeasureList::A, MeasureFamily::Similarity, o.measure, data, s, rows, columns, datatypes, errflag,
                 owner, mixed, again, measuring);
  if (errflag != 0) return false;
  if (lower && !lowertriangle(s, rows, *lower, keepgoing ? std::function<bool()>([&keepgoing] { return keepgoing(0.5); })
                                                         : std::function<bool()>()))
    return false;
  int rounds = 0;
  bool ok = false;
  switch (o.algorithm) {
  case UPGMA: ok = agglomerate(s, tree, o.constraint, true, rounds, merging); break;
  case SingleLinkage: ok = agglomerate(s, tree, o.constraint, false, rounds, merging); break;
  case Ward: ok = ward(data, columns, colmeans, tree, rounds, merging); break;
  }
  if (!ok) return false;
  if (o.constraint == Stratigraphic) {
    set_tree_ordpos(tree.root);
    fixconstraintree(tree.root);
  }
  return true;
}

TarrayD varmeans(const TarrayDD& data, int rows, int columns)
{
  TarrayD m = newvector(columns);
  for (int j = 1; j <= columns; ++j) m[static_cast<std::size_t>(j)] = columnmeanknown(data, j, rows);
  return m;
}

TarrayDD transpose(const TarrayDD& data, int rows, int columns)
{
  TarrayDD t = newmatrix(columns, rows);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j)
      t[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = data[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  return t;
}

} // namespace cluster
