#include "analyses/clustering/neighjoin.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#include "analyses/clustering/treefile.h"
#include "graphics/grdrawers.h"
#include "graphics/grtext.h"
#include "numerics/cpudispatch.h"
#include "numerics/hotloops.h"

namespace neighjoin {

nodetype* Tree::newnode()
{
  nodes.push_back(std::make_unique<nodetype>());
  return nodes.back().get();
}

double branchlength(const nodetype* node)
{
  const nodetype* p = node->parent;
  if (!p) return 0;
  return p->left == node ? p->lbranchlength : p->rbranchlength;
}

namespace {

nodetype* copyleaf(Tree& t, const nodetype* x)
{
  nodetype* c = t.newnode();
  c->name = x->name;
  c->color = x->color;
  c->index = x->index;
  return c;
}

void attach(nodetype* parent, nodetype* left, nodetype* right)
{
  parent->left = left;
  parent->right = right;
  if (left) left->parent = parent;
  if (right) right->parent = parent;
}

struct Rerooting {
  Tree& t;
  const nodetype* R;

  // x's branch towards its parent, the whole final branch when the parent is the old root.
  double upward(const nodetype* x) const { return x->parent == R ? 2 * R->rbranchlength : branchlength(x); }

  nodetype* node(const nodetype* x, const nodetype* f) const
  {
    if (!x) return nullptr;
    if (x == R) return node(R->left == f ? R->right : R->left, R);
    if (!x->left) return copyleaf(t, x);
    nodetype* c = t.newnode();
    c->name = x->name;
    if (f == x->left) {
      attach(c, node(x->right, x), node(x->parent, x));
      c->lbranchlength = x->rbranchlength;
      c->rbranchlength = upward(x);
    } else if (f == x->right) {
      attach(c, node(x->left, x), node(x->parent, x));
      c->lbranchlength = x->lbranchlength;
      c->rbranchlength = upward(x);
    } else {
      attach(c, node(x->left, x), node(x->right, x));
      c->lbranchlength = x->lbranchlength;
      c->rbranchlength = x->rbranchlength;
    }
    return c;
  }
};

// The pair of nodes to join: rows p > q of the packed matrix.
struct Pair {
  double Q = std::numeric_limits<double>::infinity();
  std::size_t p = 1, q = 0;
};

// Rows handled together: their sums are independent chains of additions that overlap.
constexpr std::size_t rowblock = 8;

// rs[i] := the sum of row i (i in [lo, hi)) of the packed matrix over columns 0..n-1, added in
// column order.
QARN_VECTOR_CLONES
void rowsums(const double* w, std::size_t S, std::size_t lo, std::size_t hi, std::size_t n, double* rs)
{
  std::size_t i = lo;
  for (; i + rowblock <= hi; i += rowblock) {
    double s[rowblock] = {};
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t k = 0; k < rowblock; ++k) s[k] += w[(i + k) * S + j];
    for (std::size_t k = 0; k < rowblock; ++k) rs[i + k] = s[k];
  }
  for (; i < hi; ++i) {
    const double* r = w + i * S;
    double s = 0;
    for (std::size_t j = 0; j < n; ++j) s += r[j];
    rs[i] = s;
  }
}

// Scans rows a in [lo, hi) against the earlier rows b < a in order for
// Q = w[a][b] - (rs[a] + rs[b]) / nn and returns the first pair whose Q is strictly below every
// earlier one, starting from best. A row's smallest Q is found four lanes at a time; only a row
// that beats the best so far is scanned again for its first position.
QARN_VECTOR_CLONES
Pair bestpair(const double* w, std::size_t S, std::size_t lo, std::size_t hi, double nn, const double* rs, Pair best)
{
  using v4 = double __attribute__((vector_size(32)));
  for (std::size_t a = std::max<std::size_t>(lo, 1); a < hi; ++a) {
    const double* row = w + a * S;
    const double ra = rs[a];
    double rowmin = best.Q;
    std::size_t b = 0;
    if (a >= 4) {
      v4 m = {rowmin, rowmin, rowmin, rowmin};
      const v4 va = {ra, ra, ra, ra}, vn = {nn, nn, nn, nn};
      for (; b + 4 <= a; b += 4) {
        v4 x, r;
        std::memcpy(&x, row + b, sizeof x);
        std::memcpy(&r, rs + b, sizeof r);
        const v4 Q = x - (va + r) / vn;
        m = Q < m ? Q : m;
      }
      for (int k = 0; k < 4; ++k)
        if (m[k] < rowmin) rowmin = m[k];
    }
    for (; b < a; ++b) {
      const double Q = row[b] - (ra + rs[b]) / nn;
      if (Q < rowmin) rowmin = Q;
    }
    if (!(rowmin < best.Q)) continue;
    for (b = 0; b < a; ++b)
      if (row[b] - (ra + rs[b]) / nn == rowmin) break;
    best = Pair{rowmin, a, b};
  }
  return best;
}

} // namespace

int setnodesabove(nodetype* node)
{
  if (!node->left) {
    node->nodesabove = 0;
    return 1;
  }
  node->nodesabove = setnodesabove(node->left) + setnodesabove(node->right);
  return node->nodesabove;
}

Tree reroot(const nodetype* oldroot, const nodetype* o)
{
  Tree t;
  const nodetype* a = o->parent;
  nodetype* root = t.newnode();
  root->name = QStringLiteral("root");
  Rerooting r{t, oldroot};
  attach(root, copyleaf(t, o), r.node(a, o));
  const double b = a == oldroot ? branchlength(o) : branchlength(o) / 2;
  root->lbranchlength = root->rbranchlength = b;
  setnodesabove(root);
  t.root = root;
  return t;
}

Tree neighjoin(TarrayDD d, int M, int outgroup, const QStringList& names, const TarrayCol& colors,
               const std::function<bool(double)>& keepgoing)
{
  Tree t;
  if (M < 1) return t;
  // The working matrix is packed with stride M and shrinks in place: a round keeps the other
  // nodes in their order and appends the new one. Packing a row, summing it and searching it for
  // the best pair happen in one pass, while the row is in cache.
  const std::size_t S = static_cast<std::size_t>(M);
  // Left unset until each row is packed, asking now and then: first touching the memory of
  // thousands of rows takes seconds.
  const std::unique_ptr<double[]> packed(new double[S * S]);
  double* const w = packed.get();
  std::vector<nodetype*> list(S);
  for (std::size_t i = 0; i < S; ++i) {
    if (keepgoing && i % 32 == 31 && !keepgoing(0)) return Tree();
    for (std::size_t j = 0; j < S; ++j) w[i * S + j] = i == j ? 0.0 : d[i + 1][j + 1];
    nodetype* leaf = t.newnode();
    leaf->index = static_cast<int>(i) + 1;
    if (static_cast<int>(i) < names.size()) leaf->name = names[static_cast<qsizetype>(i)];
    if (i + 1 < colors.size()) leaf->color = colors[i + 1];
    list[i] = leaf;
  }
  d = {};
  const nodetype* og = outgroup >= 1 && outgroup <= M ? list[static_cast<std::size_t>(outgroup) - 1] : nullptr;
  std::vector<double> dnew(S), rs(S);
  std::size_t n = S;
  auto count = [](const nodetype* x) { return x->nodesabove > 0 ? x->nodesabove : 1; };
  Pair best;
  if (n > 2) {
    rowsums(w, S, 0, n, n, rs.data());
    best = bestpair(w, S, 0, n, static_cast<double>(n) - 2, rs.data(), Pair{});
  }
  while (n > 2) {
    // A round costs n^2, so the work left goes with the cube of the nodes left.
    if (keepgoing) {
      const double left = static_cast<double>(n) / static_cast<double>(S);
      if (!keepgoing(1 - left * left * left)) return Tree();
    }
    for (std::size_t i = 0; i < n; ++i) list[i]->r = rs[i];
    const std::size_t p = best.p, q = best.q; // q < p
    nodetype* np = list[p];
    nodetype* nq = list[q];
    nodetype* u = t.newnode();
    u->name = QStringLiteral("internal");
    attach(u, np, nq);
    u->nodesabove = count(np) + count(nq);
    const double dpq = w[p * S + q];
    double l = dpq / 2 + (np->r - nq->r) / (2 * static_cast<double>(n) - 4);
    double rr = dpq - l;
    if (l < 0) {
      rr = dpq;
      l = 0;
    } else if (rr < 0) {
      l = dpq;
      rr = 0;
    }
    u->lbranchlength = l < 0 ? 0 : l;
    u->rbranchlength = rr < 0 ? 0 : rr;
    std::size_t m = 0;
    for (std::size_t k = 0; k < n; ++k)
      if (k != p && k != q) {
        dnew[m] = (w[p * S + k] + w[q * S + k] - dpq) / 2;
        list[m++] = list[k];
      }
    list[m] = u;
    // Row i of the packed matrix is old row order(i), where order skips q and p; packing in
    // increasing order never overwrites an entry still to be read.
    auto source = [&](std::size_t i) { return i < q ? i : i + 1 < p ? i + 1 : i + 2; };
    const std::size_t nextn = m + 1;
    const bool search = nextn > 2;
    const double nn = static_cast<double>(nextn) - 2;
    best = Pair{};
    for (std::size_t lo = 0; lo < m; lo += rowblock) {
      const std::size_t hi = std::min(m, lo + rowblock);
      for (std::size_t i = lo; i < hi; ++i) {
        double* row = &w[i * S];
        const double* from = &w[source(i) * S];
        std::memmove(row, from, q * sizeof(double));
        std::memmove(row + q, from + q + 1, (p - q - 1) * sizeof(double));
        std::memmove(row + p - 1, from + p + 1, (n - p - 1) * sizeof(double));
        row[m] = dnew[i];
      }
      if (search) {
        rowsums(w, S, lo, hi, nextn, rs.data());
        best = bestpair(w, S, lo, hi, nn, rs.data(), best);
      }
    }
    double* last = &w[m * S];
    std::copy(dnew.begin(), dnew.begin() + static_cast<std::ptrdiff_t>(m), last);
    last[m] = 0;
    if (search) {
      rowsums(w, S, m, nextn, nextn, rs.data());
      best = bestpair(w, S, m, nextn, nn, rs.data(), best);
    }
    n = nextn;
  }
  nodetype* root = t.newnode();
  root->name = QStringLiteral("root");
  root->nodesabove = M;
  if (n == 1) {
    // A single row: the root holds the leaf alone.
    root->left = list[0];
    list[0]->parent = root;
    t.root = root;
    return t;
  }
  attach(root, list[0], list[1]);
  root->lbranchlength = root->rbranchlength = w[1 * S + 0] / 2;
  t.root = root;
  if (og) return reroot(t.root, og);
  return t;
}

namespace {

void newicknode(QString& out, const nodetype* node, double length)
{
  if (!node->left) {
    out += treefile::newickname(node->name);
  } else {
    out += QLatin1Char('(');
    newicknode(out, node->left, node->lbranchlength);
    out += QLatin1Char(',');
    newicknode(out, node->right, node->rbranchlength);
    out += QLatin1Char(')');
  }
  out += QLatin1Char(':');
  out += treefile::newicknumber(length);
}

constexpr TAlphaColor blue = 0xFF0000FFu, black = 0xFF000000u;

void plot(grcontextP grc, nodetype* node, double y, int& index, int bootn)
{
  if (!node->left) {
    node->xpos = ++index;
    graddtextrot(grc, node->xpos, y, 1, 0, node->color, node->name);
    return;
  }
  const int nl = node->left->nodesabove, nr = node->right->nodesabove;
  if ((nr > 0 ? nr : 1) < (nl > 0 ? nl : 1)) {
    plot(grc, node->left, y + node->lbranchlength, index, bootn);
    plot(grc, node->right, y + node->rbranchlength, index, bootn);
  } else {
    plot(grc, node->right, y + node->rbranchlength, index, bootn);
    plot(grc, node->left, y + node->lbranchlength, index, bootn);
  }
  const double lx = node->left->xpos, rx = node->right->xpos;
  node->xpos = (lx + rx) / 2;
  graddline(grc, lx, y, rx, y, 1, blue, TStrokeDash::Solid, -1);
  graddline(grc, lx, y, lx, y + node->lbranchlength, 1, blue, TStrokeDash::Solid, -1);
  graddline(grc, rx, y, rx, y + node->rbranchlength, 1, blue, TStrokeDash::Solid, -1);
  if (bootn > 0)
    graddtext(grc, node->xpos, y, 1, black, QString::number(static_cast<int>(node->numrep * 100 / bootn)), true);
}

} // namespace

QString newick(const nodetype* root)
{
  QString s;
  if (!root) return s;
  if (!root->right) {
    // A lone leaf under the root.
    s = QLatin1Char('(');
    newicknode(s, root->left, root->lbranchlength);
    s += QStringLiteral("):0");
    return s;
  }
  newicknode(s, root, 0);
  return s;
}

void plottree(grcontextP grc, nodetype* root, int bootn)
{
  if (!root) return;
  int index = 0;
  if (!root->right) {
    plot(grc, root->left, 0, index, 0);
    return;
  }
  plot(grc, root, 0, index, bootn);
}

} // namespace neighjoin
