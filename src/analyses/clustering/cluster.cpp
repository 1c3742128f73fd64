#include "analyses/clustering/cluster.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "analyses/clustering/treeboot.h"
#include "analyses/clustering/treefile.h"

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

// The rounds of UPGMA and single linkage. Every round pairs the clusters that are each other's
// best partners, exactly as the member-list linkages would, but keeps the cluster-to-cluster
// linkages in one matrix updated at each merge (the mean by the clusters' sizes, or the larger
// value), so a round costs one pass over the current clusters' linkages.
bool agglomerate(const TarrayDD& s, Tree& tree, Constraint constraint, bool average, int& rounds)
{
  const int n = tree.leaves;
  const std::size_t un = static_cast<std::size_t>(n);
  tree.root = nullptr;
  if (n < 1) return false;
  if (n == 1) {
    tree.root = tree.leaf(1);
    return true;
  }
  // Linkage of the clusters in slots a and b (the slot of a cluster is that of its initiating
  // member), read row a, column b: a user matrix need not be symmetric.
  std::vector<double> link(un * un);
  for (int a = 0; a < n; ++a) {
    const TarrayD& row = s[static_cast<std::size_t>(a) + 1];
    for (int b = 0; b < n; ++b) link[static_cast<std::size_t>(a) * un + static_cast<std::size_t>(b)] = row[static_cast<std::size_t>(b) + 1];
  }
  std::vector<int> active(un);          // the current clusters, in list order
  std::vector<nodetype*> node(un);     // by slot
  for (int a = 0; a < n; ++a) {
    active[static_cast<std::size_t>(a)] = a;
    node[static_cast<std::size_t>(a)] = tree.leaf(a + 1);
  }
  std::vector<int> partner, best;
  std::vector<double> bestval, col1, col2;
  std::vector<int> col1at;
  while (true) {
    const int m = static_cast<int>(active.size());
    const std::size_t um = static_cast<std::size_t>(m);
    partner.assign(um, 0);
    best.assign(um, -1);
    bestval.assign(um, -1e20);
    col1.assign(um, -1e20);
    col2.assign(um, -1e20);
    col1at.assign(um, -1);
    auto admissible = [&](int i, int j) {
      if (constraint == Stratigraphic) return std::abs(i - j) == 1;
      if (constraint == Groups) return node[static_cast<std::size_t>(active[static_cast<std::size_t>(i)])]->group ==
                                       node[static_cast<std::size_t>(active[static_cast<std::size_t>(j)])]->group;
      return true;
    };
    // Each cluster's first best partner (row), and the two largest linkages towards it (column).
    auto visit = [&](int i, int j) {
      const double v = link[static_cast<std::size_t>(active[static_cast<std::size_t>(i)]) * un +
                            static_cast<std::size_t>(active[static_cast<std::size_t>(j)])];
      if (v > bestval[static_cast<std::size_t>(i)]) {
        bestval[static_cast<std::size_t>(i)] = v;
        best[static_cast<std::size_t>(i)] = j;
      }
      const std::size_t uj = static_cast<std::size_t>(j);
      if (v > col1[uj]) {
        col2[uj] = col1[uj];
        col1[uj] = v;
        col1at[uj] = i;
      } else if (v > col2[uj]) {
        col2[uj] = v;
      }
    };
    for (int i = 0; i < m; ++i) {
      if (constraint == Stratigraphic) {
        if (i > 0) visit(i, i - 1);
        if (i + 1 < m) visit(i, i + 1);
        continue;
      }
      for (int j = 0; j < m; ++j)
        if (j != i && (constraint != Groups || admissible(i, j))) visit(i, j);
    }
    // Position 0 never initiates; it pairs when another cluster chooses it.
    int merges = 0;
    for (int i = 1; i < m; ++i) {
      const std::size_t ui = static_cast<std::size_t>(i);
      if (partner[ui] != 0) continue;
      const int b = best[ui];
      if (b < 0) continue;
      const std::size_t ub = static_cast<std::size_t>(b);
      // The best rival of i for b's favour.
      const double rival = col1at[ub] == i ? col2[ub] : col1[ub];
      if (rival > bestval[ui] + 1e-10) continue;
      if (partner[ub] != 0) continue;
      partner[ui] = b + 1;
      partner[ub] = -(i + 1);
      ++merges;
    }
    ++rounds;
    if (merges == 0) return false;
    std::vector<int> next;
    next.reserve(um - static_cast<std::size_t>(merges));
    for (int i = 0; i < m; ++i) {
      const int p = partner[static_cast<std::size_t>(i)];
      if (p < 0) continue;
      const int sa = active[static_cast<std::size_t>(i)];
      next.push_back(sa);
      if (p == 0) continue;
      const int sb = active[static_cast<std::size_t>(p) - 1];
      nodetype* a = node[static_cast<std::size_t>(sa)];
      nodetype* b = node[static_cast<std::size_t>(sb)];
      nodetype* k = tree.addnode();
      k->left = a;
      k->right = b;
      a->parent = k;
      b->parent = k;
      k->group = a->group;
      k->groupn = a->groupn;
      k->color = a->color;
      k->nodesabove = a->nodesabove + b->nodesabove;
      k->level = link[static_cast<std::size_t>(sa) * un + static_cast<std::size_t>(sb)];
      if (k->nodesabove == k->groupn) k->group = 0;
      // The merged cluster's linkages, in the initiator's slot.
      const double wa = a->nodesabove, wb = b->nodesabove, w = wa + wb;
      double* rowa = &link[static_cast<std::size_t>(sa) * un];
      const double* rowb = &link[static_cast<std::size_t>(sb) * un];
      for (int y : active) {
        const std::size_t uy = static_cast<std::size_t>(y);
        double& ay = rowa[uy];
        double& ya = link[uy * un + static_cast<std::size_t>(sa)];
        const double by = rowb[uy], yb = link[uy * un + static_cast<std::size_t>(sb)];
        if (average) {
          ay = (wa * ay + wb * by) / w;
          ya = (wa * ya + wb * yb) / w;
        } else {
          ay = std::max(ay, by);
          ya = std::max(ya, yb);
        }
      }
      node[static_cast<std::size_t>(sa)] = k;
    }
    active.swap(next);
    if (active.size() == 1) {
      tree.root = node[static_cast<std::size_t>(active[0])];
      return true;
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
  return agglomerate(s, tree, constraint, true, rounds);
}

bool singlelink(const TarrayDD& s, Tree& tree, Constraint constraint, int& rounds)
{
  return agglomerate(s, tree, constraint, false, rounds);
}

double wgss(const TarrayDD& data, int N, const TarrayD& colmeans, const std::vector<int>& rows)
{
  double sum = 0;
  const double count = static_cast<double>(rows.size());
  for (int v = 1; v <= N; ++v) {
    double centroid = 0;
    for (int i : rows) centroid += valueat(data, colmeans, i, v);
    centroid /= count;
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
bool ward(const TarrayDD& data, int N, const TarrayD& colmeans, Tree& tree, int& rounds)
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
  std::vector<Info> info(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    Info& f = info[static_cast<std::size_t>(i) - 1];
    f.centroid.resize(static_cast<std::size_t>(N));
    for (int v = 1; v <= N; ++v) f.centroid[static_cast<std::size_t>(v) - 1] = valueat(data, colmeans, i, v);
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
      double bestinc = 1e50;
      int a = -1, b = -1;
      // Every other cluster is a candidate, the first one of the round too: leaving it out
      // would make the tree depend on which row comes first.
      if (!merged[static_cast<std::size_t>(p)])
        for (int q = 0; q < c; ++q) {
          if (q == p || merged[static_cast<std::size_t>(q)]) continue;
          const double x = inc(p, q);
          if (x < bestinc) {
            bestinc = x;
            a = p;
            b = q;
          }
        }
      if (!(bestinc < 1e50)) continue;
      bool rival = false;
      for (int j = 0; j < c && !rival; ++j)
        if (j != a && j != b && inc(b, j) < bestinc - 1e-30) rival = true;
      if (rival) continue;
      nodetype* na = tree.nodes[static_cast<std::size_t>(current[static_cast<std::size_t>(a)])].get();
      nodetype* nb = tree.nodes[static_cast<std::size_t>(current[static_cast<std::size_t>(b)])].get();
      nodetype* k = tree.addnode();
      k->left = na;
      k->right = nb;
      k->nodesabove = na->nodesabove + nb->nodesabove;
      std::vector<int> rows;
      members(k, rows);
      k->level = -std::sqrt(wgss(data, N, colmeans, rows));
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
// ancestor; returns the leaves below the node.
template <class F>
void pairsbelow(const nodetype* node, std::vector<int>& below, F& f)
{
  if (node->isleaf()) {
    below.push_back(node->indx);
    return;
  }
  std::vector<int> l, r;
  pairsbelow(node->left, l, f);
  pairsbelow(node->right, r, f);
  for (int a : l)
    for (int b : r) f(std::max(a, b), std::min(a, b), node->level);
  below = std::move(l);
  below.insert(below.end(), r.begin(), r.end());
}
} // namespace

Cophenetic cophenetic(const nodetype* root, const TarrayDD& s, int M)
{
  Cophenetic out;
  if (!root || M < 2) return out;
  const double npairs = 0.5 * M * (M - 1.0);
  double ms = 0, mc = 0, scale = 0;
  for (int i = 2; i <= M; ++i)
    for (int j = 1; j < i; ++j) ms += s[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  ms /= npairs;
  std::vector<int> below;
  auto mean = [&](int, int, double level) {
    mc += level;
    scale = std::max(scale, std::abs(level));
  };
  pairsbelow(root, below, mean);
  mc /= npairs;
  double sxy = 0, sxx = 0, syy = 0, sscale = 0;
  auto sums = [&](int i, int j, double level) {
    const double x = s[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    sscale = std::max(sscale, std::abs(x));
    const double dx = x - ms, dy = level - mc;
    sxy += dx * dy;
    sxx += dx * dx;
    syy += dy * dy;
  };
  below.clear();
  pairsbelow(root, below, sums);
  // A side that varies only by rounding counts as constant.
  const double ex = 1e-12 * sscale, ey = 1e-12 * scale;
  if (sxx <= npairs * ex * ex || syy <= npairs * ey * ey || sxx * syy == 0) return out;
  out.defined = true;
  out.r = sxy / std::sqrt(sxx * syy);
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
               TarrayDD& s, const QStringList& datatypes, QObject* owner, MixedMeasures& mixed)
{
  int errflag = 0;
  computeMeasure(MeasureList::A, MeasureFamily::Similarity, o.measure, data, s, rows, columns, datatypes, errflag,
                 owner, mixed);
  if (errflag != 0) return false;
  int rounds = 0;
  bool ok = false;
  switch (o.algorithm) {
  case UPGMA: ok = pairgroup3(s, tree, o.constraint, rounds); break;
  case SingleLinkage: ok = singlelink(s, tree, o.constraint, rounds); break;
  case Ward: ok = ward(data, columns, colmeans, tree, rounds); break;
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
  for (int j = 1; j <= columns; ++j) {
    double sum = 0;
    int k = 0;
    for (int i = 1; i <= rows; ++i) {
      const double x = data[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      if (!ismissing(x)) {
        sum += x;
        ++k;
      }
    }
    m[static_cast<std::size_t>(j)] = k == 0 ? 0 : sum / k;
  }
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
