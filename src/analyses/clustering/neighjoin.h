#pragma once
// Neighbour joining of a distance matrix into a tree rooted on its final branch or on a chosen
// leaf, its Newick text and its drawing.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

namespace neighjoin {

struct nodetype {
  QString name;           // a leaf's row name; "internal" or "root" for the others
  TAlphaColor color = 0xFF000000u;
  nodetype *left = nullptr, *right = nullptr, *parent = nullptr;
  double r = 0;           // row sum in the current joining round
  double lbranchlength = 0, rbranchlength = 0;
  double xpos = 0;
  double numrep = 0;      // bootstrap count
  int nodesabove = 0;     // leaves below an inner node; 0 for a leaf
  int index = 0;          // a leaf's row number from 1
};

// A tree owns its nodes.
struct Tree {
  std::vector<std::unique_ptr<nodetype>> nodes;
  nodetype* root = nullptr;
  nodetype* newnode();
};

// The length of the branch from node up to its parent; 0 at the root.
double branchlength(const nodetype* node);

// The tree of M rows with distances d (1..M, consumed; the diagonal counts as 0), leaf i named
// names[i - 1] in colour colors[i] when given. outgroup 0 roots the tree on the halved final
// branch; a row number k roots it at the middle of leaf k's branch. `keepgoing` gets the share of
// the work done before each round; when it answers false the tree comes back empty (no root).
Tree neighjoin(TarrayDD d, int M, int outgroup, const QStringList& names = {}, const TarrayCol& colors = {},
               const std::function<bool(double)>& keepgoing = {});

// Rebuilds the tree around the outgroup leaf o.
Tree reroot(const nodetype* oldroot, const nodetype* o);
int setnodesabove(nodetype* node);

// The Newick text of the tree (without ";"): leaves as safe labels, no supports.
QString newick(const nodetype* root);

// The drawing: root at 0 at the bottom, leaves at their path lengths with their names, the larger
// subtree of each node to the left, supports at the inner nodes when bootn > 0.
void plottree(grcontextP grc, nodetype* root, int bootn);

} // namespace neighjoin
