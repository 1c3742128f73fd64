#pragma once
// The pictures of the clustering window: the dendrogram of the rows (leaf names on top, bootstrap
// percentages at the nodes, whole groups collapsed to triangles) and the two-way plot (row tree
// below, column tree on the right, the data matrix between them in tree order).

#include <QSize>

#include "analyses/clustering/cluster.h"
#include "graphics/grcontext.h"

namespace cluster {

// Leaves at 1, 2, ... from left to right (counter from `clevel`); each inner node's bar joins the
// midpoints of its children's bars.
void set_tree_xpos(nodetype* node, int& clevel);

struct DendrogramOptions {
  int M = 0;               // rows
  double leaflevel = 0;
  int bootn = 0;           // percentages at the nodes when above 0
  bool collapse = false;   // "Groups" chosen and "Collapse to groups" checked
};
// The one-way dendrogram of root into grc; qpermut[p] receives the row drawn at position p.
void plotpage(grcontextP grc, nodetype* root, const DendrogramOptions& o, TarrayI& qpermut);

struct TwoWaySizes {
  double maxrlabelwidth = 0; // widest column name, pixels
  double matrixwidth = 0;    // M times the widest matrix value (+ 4), pixels
};
// The two-way plot of the row tree, the column tree and data[1..M][1..N]. The trees' levels are
// scaled to 0..M for the drawing only. qpermut and rpermut receive the drawn orders.
TwoWaySizes plotpagetwoway(grcontextP grc, nodetype* root, nodetype* root2, int M, int N, const TarrayDD& data,
                           TarrayI& qpermut, TarrayI& rpermut);

// The size of the picture in a scroll box of w x h: wide enough for all leaves (one-way) or for
// the matrix, the column names and tree (two-way), and at least the box.
QSize picturesize(bool twoway, int w, int h, int M, int N, const TwoWaySizes& sizes, double scalex);

} // namespace cluster
