#pragma once
// The clades of a tree: every inner node's leaves (their row or column numbers, sorted) with its
// level, to compare a tree with hclust's merges whatever the order of its branches.
#include <algorithm>
#include <map>
#include <vector>

#include "analyses/clustering/cluster.h"

inline std::map<std::vector<int>, double> clades(const cluster::nodetype* root)
{
  std::map<std::vector<int>, double> out;
  std::vector<const cluster::nodetype*> stack{root};
  while (!stack.empty()) {
    const cluster::nodetype* n = stack.back();
    stack.pop_back();
    if (n->isleaf()) continue;
    std::vector<const cluster::nodetype*> leaves;
    cluster::leavesof(n, leaves);
    std::vector<int> rows;
    for (const cluster::nodetype* l : leaves) rows.push_back(l->indx);
    std::sort(rows.begin(), rows.end());
    out[rows] = n->level;
    stack.push_back(n->left);
    stack.push_back(n->right);
  }
  return out;
}
