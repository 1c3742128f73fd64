/*
 * Turns clustering trees into graph objects: a dendrogram with leaf labels for one tree, or a row
 * tree, a column tree and the data matrix between them in two-way mode. Both page functions first
 * give the nodes their positions with set_tree_xpos, and the recursive plotters then read leftx
 * and rightx, so that order must hold. Leaves are visited left to right throughout, so the running
 * count p equals a leaf's position, and the permutations record which row or column stands there.
 * The two-way page also returns text widths, from which picturesize works out how large the
 * picture has to be.
 */
#include "analyses/clustering/clusterplot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "graphics/grcanvas.h"
#include "graphics/grdrawers.h"
#include "graphics/grtext.h"
#include "numerics/numbers.h"

namespace cluster {

namespace {
constexpr TAlphaColor blue = 0xFF0000FFu, black = 0xFF000000u;

void line(grcontextP grc, double x1, double y1, double x2, double y2)
{
  graddline(grc, x1, y1, x2, y2, 1, blue, TStrokeDash::Solid, -1);
}

const nodetype* find_leftmost(const nodetype* node)
{
  while (!node->isleaf()) node = node->left;
  return node;
}

const nodetype* find_rightmost(const nodetype* node)
{
  while (!node->isleaf()) node = node->right;
  return node;
}

void plotree(grcontextP grc, const nodetype* node, const DendrogramOptions& o)
{
  if (node->isleaf()) return;
  // Group 0 above a child with a nonzero group marks the node where a shared group becomes whole.
  // Returning here also leaves out the bars and support texts inside the group.
  if (o.collapse && node->group == 0 && node->left->group != 0) {
    // The node completes a group: one triangle from its bar down to the group's leaves.
    std::vector<double> x{(node->leftx + node->rightx) / 2, find_leftmost(node->left)->leftx,
                          find_rightmost(node->right)->rightx};
    std::vector<double> y{node->level, o.leaflevel, o.leaflevel};
    grobject& p = graddpolygonpoints(grc, x, y, 0, node->color, 0);
    p.style = TStrokeDash::Solid;
    return;
  }
  line(grc, node->leftx, node->level, node->rightx, node->level);
  line(grc, node->leftx, node->level, node->leftx, node->left->level);
  line(grc, node->rightx, node->level, node->rightx, node->right->level);
  // The cast cuts the percentage instead of rounding it: 2 of 3 replicates show as 66.
  if (o.bootn > 0)
    graddtext(grc, (node->leftx + node->rightx) / 2, node->level, 1, black,
              QString::number(static_cast<int>(node->numrep * 100.0 / o.bootn)), true);
  plotree(grc, node->left, o);
  plotree(grc, node->right, o);
}

void eachleaf(const nodetype* node, const std::function<void(const nodetype*)>& f)
{
  if (node->isleaf()) {
    f(node);
    return;
  }
  eachleaf(node->left, f);
  eachleaf(node->right, f);
}

// The levels of a tree mapped onto 0..M (root at 0, leaves at M), without changing the tree.
struct LevelScale {
  double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity(), M = 0;
  // With lo = 0.2, hi = 1 and M = 10, level 0.6 maps to 5. When all levels are equal the result is
  // 0, which avoids a division by zero.
  double operator()(double level) const { return hi != lo ? (level - lo) * M / (hi - lo) : level - lo; }
};

// Widens s to the levels below node. The infinities that s starts with let the first node set both
// ends.
void minmax_xpos(const nodetype* node, LevelScale& s)
{
  s.lo = std::min(s.lo, node->level);
  s.hi = std::max(s.hi, node->level);
  if (node->isleaf()) return;
  minmax_xpos(node->left, s);
  minmax_xpos(node->right, s);
}

void plotree_q(grcontextP grc, const nodetype* node, const LevelScale& s)
{
  if (node->isleaf()) return;
  const double L = s(node->level);
  line(grc, node->leftx, L, node->rightx, L);
  line(grc, node->leftx, L, node->leftx, s(node->left->level));
  line(grc, node->rightx, L, node->rightx, s(node->right->level));
  plotree_q(grc, node->left, s);
  plotree_q(grc, node->right, s);
}

// The tree lies on its side: positions become y, shifted by M + 10 to run beside the matrix, and
// levels are subtracted from right, so the root is at the right edge and the leaves face the
// matrix. With M = 10, position 3 is drawn at y = 23.
void plotree_r(grcontextP grc, const nodetype* node, const LevelScale& s, double right, int M)
{
  if (node->isleaf()) return;
  const double x = right - s(node->level);
  const double yl = node->leftx + M + 10, yr = node->rightx + M + 10;
  line(grc, x, yl, x, yr);
  line(grc, x, yl, right - s(node->left->level), yl);
  line(grc, x, yr, right - s(node->right->level), yr);
  plotree_r(grc, node->left, s, right, M);
  plotree_r(grc, node->right, s, right, M);
}

// Widths of texts in the graph's font, as the drawing will measure them.
class TextMeasure {
public:
  explicit TextMeasure(grcontextP grc) : probe(1, 1, QImage::Format_ARGB32_Premultiplied), canvas(probe)
  {
    canvas.setFont(grc->font, grc->fontsize);
  }
  double operator()(const QString& text) const { return canvas.textWidth(text); }

private:
  // Declared before canvas because the canvas is constructed on this image, and members are built
  // in declaration order.
  QImage probe;
  GrCanvas canvas;
};

} // namespace

// Leaves take consecutive positions from clevel, and an inner node's bar runs between the
// midpoints of its children's bars. For ((1,2),3) the inner pair spans 1 to 2 and the root 1.5 to
// 3. Children must be placed before their parent.
void set_tree_xpos(nodetype* node, int& clevel)
{
  if (node->isleaf()) {
    node->leftx = node->rightx = clevel++;
    return;
  }
  set_tree_xpos(node->left, clevel);
  set_tree_xpos(node->right, clevel);
  node->leftx = (node->left->leftx + node->left->rightx) / 2;
  node->rightx = (node->right->leftx + node->right->rightx) / 2;
}

void plotpage(grcontextP grc, nodetype* root, const DendrogramOptions& o, TarrayI& qpermut)
{
  qpermut = newivector(o.M);
  grc->grobjects.clear();
  if (!root) return;
  int clevel = 1;
  set_tree_xpos(root, clevel);
  plotree(grc, root, o);
  grautoscale(grc, true, true);
  // These limits replace the automatic ones, leaving one unit free on either side of leaves 1..M
  // and ending the y axis at the leaf level.
  grc->xscalestart = 0;
  grc->xscaleend = o.M + 1;
  grc->yscaleend = o.leaflevel;
  grsetscale(grc);
  int p = 0;
  eachleaf(root, [&](const nodetype* leaf) {
    ++p;
    graddtoplabel(grc, p, o.M, 10, leaf->color, leaf->name);
    if (p < static_cast<int>(qpermut.size())) qpermut[static_cast<std::size_t>(p)] = leaf->indx;
  });
}

TwoWaySizes plotpagetwoway(grcontextP grc, nodetype* root, nodetype* root2, int M, int N, const TarrayDD& data,
                           TarrayI& qpermut, TarrayI& rpermut)
{
  TwoWaySizes sizes;
  qpermut = newivector(M);
  rpermut = newivector(N);
  grc->grobjects.clear();
  if (!root || !root2) return sizes;
  int clevel = 1;
  set_tree_xpos(root, clevel);
  clevel = 1;
  set_tree_xpos(root2, clevel);
  LevelScale sq, sr;
  // Both trees are stretched to a depth of M units, whatever their own range of levels.
  sq.M = sr.M = M;
  minmax_xpos(root, sq);
  minmax_xpos(root2, sr);

  plotree_q(grc, root, sq);
  int p = 0;
  eachleaf(root, [&](const nodetype* leaf) {
    ++p;
    graddtextrot(grc, p, M + 1, 2, 0, leaf->color, leaf->name);
    qpermut[static_cast<std::size_t>(p)] = leaf->indx;
  });
  grautoscale(grc, false, false);
  const TextMeasure textwidth(grc);
  p = 0;
  eachleaf(root2, [&](const nodetype* leaf) {
    ++p;
    graddtext(grc, M + 1, M + p + 10.5, 2, leaf->color, leaf->name, true);
    sizes.maxrlabelwidth = std::max(sizes.maxrlabelwidth, textwidth(leaf->name));
    rpermut[static_cast<std::size_t>(p)] = leaf->indx;
  });
  grautoscale(grc, false, false);
  // Converts the widest column label to axis units, so the scale must already be set. A width of
  // 60 at scalex 20 gives a = 4; with M = 10 the column tree then runs from leaves at x = 14 to
  // the root at 24.
  const double a = sizes.maxrlabelwidth / (grc->scalex > 0 ? grc->scalex : 1) + 1;
  plotree_r(grc, root2, sr, 2.0 * M + a, M);
  double widest = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      // Rows of the data run across the picture and columns down it, each in the leaf order of its
      // tree, so both permutations must be filled by now.
      const double v = data[static_cast<std::size_t>(qpermut[static_cast<std::size_t>(i)])]
                           [static_cast<std::size_t>(rpermut[static_cast<std::size_t>(j)])];
      // A missing cell stays empty.
      if (ismissing(v)) continue;
      const QString text = QString::fromStdString(formatresult(v, 4));
      graddtext(grc, i - 0.2, j + M + 10.5, 2, black, text, true);
      widest = std::max(widest, textwidth(text));
    }
  sizes.matrixwidth = M * (widest + 4);
  grautoscale(grc, false, false);
  grc->xscaleend += 1;
  grc->yscalestart = -1;
  grsetscale(grc);
  return sizes;
}

QSize picturesize(bool twoway, int w, int h, int M, int N, const TwoWaySizes& sizes, double scalex)
{
  double W = w, H = h;
  if (twoway) {
    // The matrix and the column tree each span M units, hence twice the matrix width. With
    // matrixwidth 340, scalex 20 and labels 60 wide, the picture needs 810; a wider box keeps its
    // own width.
    if (W < 2 * sizes.matrixwidth + scalex + sizes.maxrlabelwidth + 50)
      W = 2 * sizes.matrixwidth + std::trunc(scalex) + sizes.maxrlabelwidth + 50;
    H = std::max(H, N * 24.0 + 100);
  } else {
    // The box is the minimum, and many rows widen the picture: 200 rows need 1900.
    W = std::max(W, M * 9.0 + 100);
  }
  return QSize(static_cast<int>(W), static_cast<int>(H));
}

} // namespace cluster
