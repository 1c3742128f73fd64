/*
 * Adds the layers of a score scatter plot to a graph: markers, row labels, group overlays and
 * arrows. scatterplot and scatterpoints chain the smaller builders; the second may give the
 * coordinate vectors away to the markers, and from then on nothing may read them. Points, arrows
 * and group numbers count from 1, name lists from 0.
 */
#include "analyses/shared/scatterplot.h"

#include <algorithm>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "graphics/grtext.h"
#include "workbench/selectionreaders.h"

namespace ordination {

namespace {
constexpr TAlphaColor blue = 0xFF0000FFu, green = 0xFF008000u;
}

void scattermarkers(grcontextP grc, const TarrayD& x, const TarrayD& y, const Tmyarray& sel)
{
  grplotsymbols(grc, x, y, 1, sel.rowsymbols, sel.rowcolors, false);
}

void scatterlabels(grcontextP grc, const TarrayD& x, const TarrayD& y, const Tmyarray& sel, const ScatterOverlays& o)
{
  graddlabels(grc, x, y, blue, sel.rownames, o.labels, false);
}

void scattergroups(grcontextP grc, const TarrayD& x, const TarrayD& y, int M, const Tmyarray& sel,
                   const ScatterOverlays& o, OverlayOrder order)
{
  // Each overlay tests its own option, so both orders below can call all four unconditionally.
  auto hulls = [&] {
    if (o.hulls) grhulls(grc, x, y, sel.group1nums, sel.numgroups1, sel.rowcolors, false);
  };
  auto ellipses = [&] {
    if (o.ellipses) grgroupellipses(grc, x, y, sel.group1nums, sel.rowcolors, false);
  };
  auto tree = [&] {
    if (o.spantree) grspantree(grc, x, y, M, false);
  };
  auto grouplabels = [&] {
    if (o.grouplabels) grgrouplabels(grc, x, y, sel.group1nums, sel.group1names, false);
  };
  if (order == OverlayOrder::HullsEllipsesTreeLabels) {
    hulls();
    ellipses();
    tree();
    grouplabels();
  } else {
    ellipses();
    hulls();
    grouplabels();
    tree();
  }
}

double scatterextent(const TarrayD& y, int M)
{
  // Without this the search would run over an empty range and its result could not be
  // dereferenced.
  if (M < 1) return 0;
  // Entry 0 is skipped: scores -2, 1, 3 in y[1..3] give 5.
  const auto [lo, hi] = std::minmax_element(y.begin() + 1, y.begin() + M + 1);
  return *hi - *lo;
}

void scatterarrows(grcontextP grc, double extent, const TarrayD& dx, const TarrayD& dy, int n,
                   const QStringList& names, TAlphaColor namecolor)
{
  // One factor serves both axes, which keeps the arrows' directions: an extent of 10 puts a
  // component of 0.5 at 3.5.
  const double c = 0.7 * extent;
  for (int e = 1; e <= n; ++e) {
    const double px = c * dx[e], py = c * dy[e];
    graddline(grc, 0, 0, px, py, 1, green, TStrokeDash::Solid, -1);
    // A name list shorter than n leaves the remaining arrows with an empty text.
    graddtext(grc, px, py, 1, namecolor, e - 1 < names.size() ? names[e - 1] : QString(), true);
  }
}

void scatterarrows(grcontextP grc, const TarrayD& y, int M, const TarrayD& dx, const TarrayD& dy, int n,
                   const QStringList& names, TAlphaColor namecolor)
{
  // Without rows no arrows are added at all; an extent of 0 passed on would pile zero-length
  // arrows and their names on the origin.
  if (M < 1) return;
  scatterarrows(grc, scatterextent(y, M), dx, dy, n, names, namecolor);
}

void scatterplot(grcontextP grc, const TarrayD& x, const TarrayD& y, int M, const Tmyarray& sel,
                 const ScatterOverlays& o)
{
  scattermarkers(grc, x, y, sel);
  scatterlabels(grc, x, y, sel, o);
  scattergroups(grc, x, y, M, sel, o, OverlayOrder::EllipsesHullsLabelsTree);
}

void scatterpoints(grcontextP grc, TarrayD&& x, TarrayD&& y, int M, const Tmyarray& sel, const ScatterOverlays& o,
                   OverlayOrder order, const std::function<void()>& between)
{
  // The overlays read x and y after the markers.
  bool taken = false;
  // Any checked overlay needs the coordinates later, so the markers then get them without taking
  // them over.
  if (o.ellipses || o.hulls || o.spantree || o.grouplabels) scattermarkers(grc, x, y, sel);
  else taken = grplotsymbolstaking(grc, x, y, 1, sel.rowsymbols, sel.rowcolors, false);
  // x and y may already be gone here, so between must not read them; a biplot has to take its
  // scatterextent beforehand.
  if (between) between();
  if (taken) graddlabelsatmarkers(grc, blue, sel.rownames, 0, o.labels);
  else scatterlabels(grc, x, y, sel, o);
  // When the markers took the vectors no overlay is checked, so this call reads neither x nor y.
  scattergroups(grc, x, y, M, sel, o, order);
}

} // namespace ordination
