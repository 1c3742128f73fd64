#pragma once
// The graphs of the "Graph", "XY graph" and "XY graph with error bars" windows, built from the selection records, and the
// value transforms that the plot windows share.

#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"

// "Log Y": present values of 0 or less become 0, the others their decimal logarithm.
void plotlogvalues(TarrayD& v);
// "3-point average": each present value with its two neighbours (itself at the ends, and in
// place of a missing neighbour).
void plotthreepointaverage(TarrayD& v);

struct GraphPlotOptions {
  int type = 0; // "Line", "Points", "Line+points", "Barchart", "Steps", "Stems"
  bool silhouette = false, logy = false, average = false, rowlabels = false, flip = false, rows = false;
};

// Series of the selected columns (or, with rows, of the selected rows of arr) against their
// position. The context keeps its settings; its objects and lists are rebuilt.
void graphplot(grcontextP grc, const Tcolumns& columns, const Tmyarray* arr, const GraphPlotOptions& o);

struct XYPlotOptions {
  bool points = true, line = false, silhouette = false, logy = false, average = false, ellipses = false,
       hulls = false, spantree = false, labels = false, grouplabels = false, vankrevelen = false, flip = false,
       bycolumns = false;
};

// The refusal of a selection for the XY graph, or an empty text when it can be drawn.
QString xyplotcheck(const Tcolumns& columns);
// Scatter plots of the column pairs (x, y) of the selection with their overlays.
void graphxyplot(grcontextP grc, const Tcolumns& columns, const XYPlotOptions& o);

struct XYErrorPlotOptions {
  bool line = false, ellipses = false, hulls = false, spantree = false, labels = false, grouplabels = false,
       flip = false;
};

// The refusal of a selection for the XY graph with error bars, or an empty text; close is set
// for the refusal after which the window closes.
QString xyerrorplotcheck(const Tcolumns& columns, bool& close);
// Points or lines of the column groups (x, y, x error, y error) with black error bars and the
// overlays of the XY graph.
void graphxyerrorplot(grcontextP grc, const Tcolumns& columns, const XYErrorPlotOptions& o);
