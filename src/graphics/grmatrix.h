#pragma once
// Colour-mapped matrix objects: a grid of values shown as an image stretched over a rectangle of
// the graph, each cell coloured by the graph's colour scale, optionally smoothed and cut to the disk
// of radius 90 about the origin or to the ternary triangle. SVG exports embed it as a PNG image,
// PDF exports as an image object of its own for every Matrix (Im1, Im2, ... in list order).
// Also the graph of the matrix plot window.

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <functional>

#include "graphics/grcanvas.h"
#include "graphics/grcontext.h"

// Clip shapes of a Matrix (its symbol field).
inline constexpr int grmatrixnoclip = 0, grmatrixdisk = 1, grmatrixtriangle = 2;

// Appends a Matrix over (x1, y1)-(x2, y2) (lower left, upper right) holding a copy of grid[1..M]
// [1..N] (N from row 0's length; row 1 at the top). false, and nothing added, when row 0 is missing
// or a row is shorter than row 0. `going`, when given, is asked every few rows (a matrix of
// millions of cells takes a tenth of a second to copy); false, and nothing added, once it says no.
bool graddmatrix(grcontextP grc, const TarrayDD& grid, double x1, double y1, double x2, double y2, int tag,
                 int clip, bool interpolate, const std::function<bool()>& going = {});
// Draws the Matrix; `going`, when given, is asked every few rows of its image, and a Matrix
// stopped so is left blank (its drawing pass is then stopped too).
void grdrawmatrix(grcontextP grc, int index, GrCanvas& canvas, const std::function<bool()>& going = {});

// The smallest and largest cell of grid[1..][1..] that is not missing; false when there is none.
bool grmatrixrange(const TarrayDD& grid, double& zmin, double& zmax);

// The PDF side of every Matrix of a graph. Image k (1-based, in list order) is object 6 for k = 1
// and content + k - 1 after it, so a graph with one Matrix keeps the classic numbering.
// `going`, when given, is asked every few thousand objects (a network plot has millions); once it
// answers false the count stops there.
int grmatrixcount(grcontextP grc, const std::function<bool()>& going = {});
int grmatriximageobject(int k, int contentobject);
// The /XObject entries of the page resources ("/Im1 6 0 R /Im2 8 0 R").
QByteArray grmatrixresources(int count, int contentobject);
// Writes the image object number objnum of the Matrix at grobjects[index]: its cells inside the
// viewport, one pixel per cell.
void grwritematriximage(grcontextP grc, int index, int objnum);

// The matrix plot: cells of row r and column c cover x c - 1..c and y -r..-r + 1, coloured over
// the range of the present values, with the colour scale and optionally ten contour lines and the
// row and column names as category labels. grmatrixplotcreate makes the window's context.
struct MatrixPlotOptions {
  bool interpolate = false, contours = false, columnlabels = false, rowlabels = false;
};
grcontextP grmatrixplotcreate(const QImage& bitmap, GraphHost* host);
// grid holds numrows rows of numcolumns values from index 1; the caller clears the context before
// and draws it after.
void grmatrixplotgraph(grcontextP grc, const TarrayDD& grid, int numrows, int numcolumns, const QStringList& colnames,
                       const QStringList& rownames, const MatrixPlotOptions& options);
