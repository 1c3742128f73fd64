#pragma once
// The score scatter plot that the ordination windows share: the rows' markers and labels, the
// group overlays of the first group column and the arrows of a biplot or of environmental
// variables. The builders only add objects; the window clears, scales and draws.

#include <QStringList>
#include <functional>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

struct Tmyarray;

namespace ordination {

struct ScatterOverlays {
  bool ellipses = false, hulls = false, spantree = false, labels = false, grouplabels = false;
};

// The windows add the group overlays in two orders (within a layer the later is drawn over).
enum class OverlayOrder {
  HullsEllipsesTreeLabels,   // hulls, ellipses, spanning tree, group labels
  EllipsesHullsLabelsTree,   // ellipses, hulls, group labels, spanning tree
};

// The markers of rows 1..M at (x[i], y[i]) in their symbols and colours (layer 1).
void scattermarkers(grcontextP grc, const TarrayD& x, const TarrayD& y, const Tmyarray& sel);
// The row names in blue, always added, visible with o.labels.
void scatterlabels(grcontextP grc, const TarrayD& x, const TarrayD& y, const Tmyarray& sel, const ScatterOverlays& o);
// The checked group overlays over the M points, in the given order.
void scattergroups(grcontextP grc, const TarrayD& x, const TarrayD& y, int M, const Tmyarray& sel,
                   const ScatterOverlays& o, OverlayOrder order);

// Arrows from the origin to (c * dx[e], c * dy[e]), e = 1..n, with c = 0.7 times the extent of
// y[1..M] (the plotted vertical scores): green lines with the names at their tips (layer 1).
void scatterarrows(grcontextP grc, const TarrayD& y, int M, const TarrayD& dx, const TarrayD& dy, int n,
                   const QStringList& names, TAlphaColor namecolor);
// The same with the extent given (scatterextent), for a plot that no longer holds y.
void scatterarrows(grcontextP grc, double extent, const TarrayD& dx, const TarrayD& dy, int n,
                   const QStringList& names, TAlphaColor namecolor);
// max - min of y[1..M]; 0 without rows.
double scatterextent(const TarrayD& y, int M);

// The whole plot of the windows that draw markers, labels and overlays in that order:
// markers, labels, overlays (ellipses first).
void scatterplot(grcontextP grc, const TarrayD& x, const TarrayD& y, int M, const Tmyarray& sel,
                 const ScatterOverlays& o);

// Markers, then what `between` adds (a biplot's arrows), labels and the overlays in the given
// order, for points the caller no longer needs: where no overlay is checked the markers take x and
// y and the labels share them, so that a million rows' plot holds its points once (16 MB less).
void scatterpoints(grcontextP grc, TarrayD&& x, TarrayD&& y, int M, const Tmyarray& sel, const ScatterOverlays& o,
                   OverlayOrder order, const std::function<void()>& between = {});

} // namespace ordination
