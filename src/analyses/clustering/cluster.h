#pragma once
// Agglomerative clustering of the rows of a selection: paired group (UPGMA) and single linkage on
// a similarity matrix, Ward's method on the raw data, under stratigraphic or group constraints,
// with the order and level correction of the stratigraphic constraint and the cophenetic
// correlation of a tree with its matrix.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "analyses/shared/distancechoice.h"
#include "numerics/types.h"

class QObject;

namespace cluster {

enum Algorithm { UPGMA = 0, SingleLinkage = 1, Ward = 2 };
enum Constraint { NoConstraint = 0, Stratigraphic = 1, Groups = 2 };

// One node of a clustering tree. Levels fall from the leaves towards the root: a leaf sits at the
// window's leaf level, an inner node at the linkage at which its children merged.
struct nodetype {
  QString name;                 // leaves only
  TAlphaColor color = 0xFF000000u;
  double level = 0;
  double leftx = 0, rightx = 0; // drawing positions
  double ordpos = 0;            // row number of a leaf; mean of the children under the stratigraphic constraint
  nodetype *left = nullptr, *right = nullptr, *parent = nullptr;
  int indx = 0;                 // row (or column) number of a leaf, from 1
  int numrep = 0;               // bootstrap replicates holding this node's leaf set
  int nodesabove = 1;           // leaves below the node
  int group = 0;                // shared group number; 0 for a whole group or a single-row group
  int groupn = 0;               // rows of that group in the selection
  bool isleaf() const { return left == nullptr; }
};
using nodetypeP = nodetype*;

// A tree owns its nodes: the leaves first, in row order, then the inner nodes as they were made.
struct Tree {
  std::vector<std::unique_ptr<nodetype>> nodes;
  nodetype* root = nullptr;
  int leaves = 0;
  nodetype* leaf(int i) const { return nodes[static_cast<std::size_t>(i) - 1].get(); }
  nodetype* addnode();
};

// Leaves 1..count at the given level, with their group numbers (groups[1..count]; empty: all in
// one group) and, where given, names and colours.
void makeleaves(Tree& tree, int count, double leaflevel, const TarrayI& groups = {}, const QStringList& names = {},
                const TarrayCol& colors = {});

// The agglomerations. Each runs its rounds on the tree's leaves and sets tree.root; false when a
// round merged nothing (the tree then has no root). rounds counts the rounds made.
// s: similarity matrix [1..n][1..n] of the leaves' rows, larger meaning more alike.
bool pairgroup3(const TarrayDD& s, Tree& tree, Constraint constraint, int& rounds);
bool singlelink(const TarrayDD& s, Tree& tree, Constraint constraint, int& rounds);
// data[1..n][1..N] raw values; a missing value counts as colmeans[v] of its column. `keepgoing`
// (fraction of the clusters merged) is asked often; when it answers false the tree has no root.
bool ward(const TarrayDD& data, int N, const TarrayD& colmeans, Tree& tree, int& rounds,
          const std::function<bool(double)>& keepgoing = {});

// Within-group sum of squares of the given rows (missing values at their column means).
double wgss(const TarrayDD& data, int N, const TarrayD& colmeans, const std::vector<int>& rows);

// The stratigraphic correction: inner nodes take the mean position of their children, then
// bottom-up each level is lowered to its children's and children out of row order are swapped.
void set_tree_ordpos(nodetype* node);
void fixconstraintree(nodetype* node);

// Pearson's correlation between the lower triangle of s and the cophenetic levels of the tree
// (the level of each pair's lowest common ancestor); defined false when either side does not vary.
struct Cophenetic {
  bool defined = false;
  double r = 0;
};
Cophenetic cophenetic(const nodetype* root, const TarrayDD& s, int M);
// The same from the lower triangle of s, packed row by row (s[2][1], s[3][1], s[3][2], ...).
// keepgoing (the share of the pairs done) is asked as the pairs are gone through; once it says
// stop, the correlation is left undefined.
Cophenetic cophenetic(const nodetype* root, const std::vector<double>& lower, int M,
                      const std::function<bool(double)>& keepgoing = {});
std::vector<double> lowertriangle(const TarrayDD& s, int M);
// The same into t; false, with t incomplete, when `keepgoing` (asked every few dozen rows) answered false.
bool lowertriangle(const TarrayDD& s, int M, std::vector<double>& t, const std::function<bool()>& keepgoing);

// The leaves below a node, left to right.
void leavesof(const nodetype* node, std::vector<const nodetype*>& out);

// The Newick text of the subtree below node, x the level of its parent (the root's own level for
// the root): branch lengths are differences of levels; with bootn > 0 every inner node carries
// its support in whole percent.
void writenexusnode(QString& out, const nodetype* node, double x, int bootn);

// The choices of one clustering.
struct Options {
  Algorithm algorithm = UPGMA;
  int measure = 0;              // position in measure list A
  Constraint constraint = NoConstraint;
};

// The level of the leaves: 0 where similarities are negated distances (and for Ward's method), else 1.
double leaflevelof(const Options& o);

// The similarity matrix of data[1..rows][1..columns] (list A, similarity family), then the tree
// of the leaves already in `tree`, with the stratigraphic correction when chosen. The matrix is
// computed also for Ward's method, whose tree comes from the raw data; where `lower` is given it
// receives the matrix's lower triangle (for the cophenetic correlation). False when the matrix
// or a round failed (the measure routines have shown their messages; nothing else is said), or when
// `keepgoing` (asked with the share of the work done: the matrix its first half, then every round
// with the clusters merged) answered false. With
// `again` the "Mixed" measures are those in `mixed` (computeMeasure), as in a background task.
bool buildtree(const Options& o, const TarrayDD& data, int rows, int columns, const TarrayD& colmeans, Tree& tree,
               std::vector<double>* lower, const QStringList& datatypes, QObject* owner, MixedMeasures& mixed,
               const std::function<bool(double)>& keepgoing = {}, bool again = false);

// The column means of the known values (0 for a column without any).
TarrayD varmeans(const TarrayDD& data, int rows, int columns);
// data[1..rows][1..columns] turned to columns x rows.
TarrayDD transpose(const TarrayDD& data, int rows, int columns);

} // namespace cluster
