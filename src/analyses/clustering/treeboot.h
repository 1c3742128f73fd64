#pragma once
// The bootstrap of a tree's inner nodes, shared by the tree windows: the columns are drawn with
// replacement, a tree is built from each replicate, and every inner node of the main tree counts
// the replicate trees that hold a node with exactly its set of leaves. The trees are walked
// through their `left` and `right` children; a node type names its leaf number and keeps its
// count in `numrep`.

#include <functional>
#include <vector>

#include "numerics/bitsets.h"
#include "numerics/types.h"

namespace treeboot {

// Leaf sets are fixed-size bit sets over the row numbers, so rows 1..maxrows fit.
using LeafSet = setofbyte16;
inline constexpr int maxrows = 4095;

inline void unite(LeafSet& into, const LeafSet& other)
{
  for (std::size_t b = 0; b < into.sets.size(); ++b) into.sets[b] |= other.sets[b];
}

template <class Node>
struct Group {
  LeafSet set;
  Node* node;
};

// Walks the main tree: resets every count, returns the node's leaf set and appends the set of
// every inner node to `groups`, children before parents.
template <auto Index, class Node>
LeafSet bootmakegroups(Node* node, std::vector<Group<Node>>& groups)
{
  LeafSet set;
  node->numrep = 0;
  if (!node->left) {
    includeset16(set, node->*Index);
    return set;
  }
  set = bootmakegroups<Index>(node->left, groups);
  unite(set, bootmakegroups<Index>(node->right, groups));
  groups.push_back({set, node});
  return set;
}

// Walks a replicate tree: every inner node whose leaf set is in `groups` adds 1 to the count of
// the first such entry's node. Returns the node's leaf set.
template <auto Index, class RepNode, class Node>
LeafSet bootcountgroups(const RepNode* node, std::vector<Group<Node>>& groups)
{
  LeafSet set;
  if (!node->left) {
    includeset16(set, node->*Index);
    return set;
  }
  set = bootcountgroups<Index>(node->left, groups);
  unite(set, bootcountgroups<Index>(node->right, groups));
  for (Group<Node>& g : groups)
    if (g.set.sets == set.sets) {
      g.node->numrep += 1;
      break;
    }
  return set;
}

// Column j of `out` (rows x columns, from 1) := column trunc(U * columns) + 1 of data, one
// library deviate U per column in order; drawn[j] receives that column's number.
void resamplecolumns(const TarrayDD& data, int rows, int columns, TarrayDD& out, TarrayI& drawn);

// The support of a node in whole percent.
inline int support(double numrep, int bootn) { return static_cast<int>(numrep * 100 / bootn); }

// The whole bootstrap of the tree below root: `replicate` builds the tree of one resampled matrix
// (with the column numbers it was drawn from) and returns its root, or null when it failed, which
// ends the bootstrap. `before` runs before each replicate r = 1..bootn. Returns the number of
// replicates counted; the counts stay with the main tree's nodes.
template <auto Index, class Node, class RepNode>
int clusterboot(Node* root, int bootn, const TarrayDD& data, int rows, int columns,
                const std::function<const RepNode*(const TarrayDD&, const TarrayI&)>& replicate,
                const std::function<void(int)>& before = {})
{
  std::vector<Group<Node>> bootgrouplist;
  bootmakegroups<Index>(root, bootgrouplist);
  TarrayDD rep;
  TarrayI drawn;
  for (int r = 1; r <= bootn; ++r) {
    if (before) before(r);
    resamplecolumns(data, rows, columns, rep, drawn);
    const RepNode* tree = replicate(rep, drawn);
    if (!tree) return r - 1;
    bootcountgroups<Index>(tree, bootgrouplist);
  }
  return bootn;
}

} // namespace treeboot
