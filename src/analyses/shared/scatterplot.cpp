#include "analyses/shared/scatterplot.h"

#include <algorithm>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "graphics/grtext.h"
#include "workbench/readers.h"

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

void scatterarrows(grcontextP grc, const TarrayD& y, int M, const TarrayD& dx, const TarrayD& dy, int n,
                   const QStringList& names, TAlphaColor namecolor)
{
  if (M < 1) return;
  const auto [lo, hi] = std::minmax_element(y.begin() + 1, y.begin() + M + 1);
  const double c = 0.7 * (*hi - *lo);
  for (int e = 1; e <= n; ++e) {
    const double px = c * dx[e], py = c * dy[e];
    graddline(grc, 0, 0, px, py, 1, green, TStrokeDash::Solid, -1);
    graddtext(grc, px, py, 1, namecolor, e - 1 < names.size() ? names[e - 1] : QString(), true);
  }
}

void scatterplot(grcontextP grc, const TarrayD& x, const TarrayD& y, int M, const Tmyarray& sel,
                 const ScatterOverlays& o)
{
  scattermarkers(grc, x, y, sel);
  scatterlabels(grc, x, y, sel, o);
  scattergroups(grc, x, y, M, sel, o, OverlayOrder::EllipsesHullsLabelsTree);
}

} // namespace ordination
