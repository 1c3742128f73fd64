/*
 * Checks, draws and stores the landmark links: drawlinks skips what drawable refuses, while
 * keptlinks and storelinks carry an edited list back to the workbook.
 */
#include "analyses/landmarks/landlink3d.h"

#include <algorithm>

#include "graphics/grdrawers.h"
#include "workbench/workbook.h"

namespace landlink3d {

namespace {
constexpr TAlphaColor black = 0xFF000000u;
}

bool drawable(const std::vector<int>& link, int n)
{
  if (link.size() < 2) return false;
  for (int p : link)
    if (p < 1 || p > n) return false;
  return true;
}

void drawlinks(grcontextP grc, const TarrayD& x, const TarrayD& y, int n, const Links& links)
{
  // Lowers n to what both vectors hold, so drawable also refuses numbers beyond their ends.
  n = std::min({n, highindex(x), highindex(y)});
  for (const std::vector<int>& link : links) {
    if (!drawable(link, n)) continue;
    if (link.size() == 2) {
      graddline(grc, x[link[0]], y[link[0]], x[link[1]], y[link[1]], 1, black, TStrokeDash::Solid, -1);
      continue;
    }
    std::vector<double> px, py;
    for (int p : link) {
      px.push_back(x[p]);
      py.push_back(y[p]);
    }
    grobject& o = graddpolygonpoints(grc, px, py, 1, black, 0);
    o.style = TStrokeDash::Solid;
    o.colormapped = o.transparent = o.nostroke = o.force_nofill = false;
  }
}

Links keptlinks(const Links& panels)
{
  Links out;
  for (const std::vector<int>& p : panels)
    if (p.size() >= 2) out.push_back(p);
  return out;
}

void storelinks(Workbook& book, const Links& links)
{
  // An unchanged list must not mark the data as unsaved. Order counts in the comparison: {1, 2}
  // and {2, 1} differ.
  if (book.landmarkpolygons == links) return;
  book.landmarkpolygons = links;
  book.sheet.dirtyflag = true;
}

} // namespace landlink3d
