/*
 * Draws a table as polygons around a centre, scaled by its largest value. A first pass finds that
 * maximum, from which spoke length, label places, grid and viewport all follow. Spokes and their
 * labels are added first, then the polygons, then the grid, and the viewport is set last. Every
 * vertex and web line takes its direction from the same angle function, which is what keeps them
 * on the spokes.
 */
#include "plots/radar.h"

#include "graphics/grbasics.h"
#include "graphics/grdrawers.h"
#include "graphics/grshapes.h"
#include "graphics/grtext.h"
#include "numerics/numbers.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

const TAlphaColor black = 0xFF000000u, grey = 0xFF808080u, blue = 0xFF0000FFu;

// The viewport is wider than high, leaving more room beside the spoke ends at 1.2 times max, where
// labels run sideways.
void viewport(grcontextP grc, double max)
{
  grc->xscalestart = -1.4 * max;
  grc->xscaleend = 1.4 * max;
  grc->yscalestart = -1.3 * max;
  grc->yscaleend = 1.3 * max;
}

} // namespace

QString radarcheck(const Tmyarray& arr)
{
  if (arr.numcolumns == 1 || arr.numcolumns >= 3) return {};
  return QStringLiteral("Either one, or at least three, columns must be given");
}

void radarplot(grcontextP grc, const Tmyarray& arr, const RadarOptions& o, const std::function<bool()>& going)
{
  grclear(grc);
  grsetscale(grc);
  const int m = arr.numrows, n = arr.numcolumns;
  grc->legend = !(m == 1 || n == 1);
  grc->legendstringlist.clear();
  grc->legendcolors.assign(static_cast<std::size_t>(m) + 1, 0);
  double max = -std::numeric_limits<double>::infinity();
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j)
      if (arr.arr[i][j] != MISSING_VALUE && arr.arr[i][j] > max) max = arr.arr[i][j];
  // Written as a negation so that it also covers a table with no values, where max is still minus
  // infinity. It returns before the angle is divided by the number of spokes, which could be 0 for
  // a table without rows.
  if (!(max > 0)) {
    viewport(grc, 1);
    grsetscale(grc);
    return;
  }
  const bool bycolumn = n >= 3;
  const int spokes = bycolumn ? n : m, polygons = bycolumn ? m : 1;
  // Spokes count from 1, starting at the right and going counter-clockwise: with 5 spokes, number
  // 2 stands at 72 degrees.
  auto angle = [spokes](int s) { return (s - 1) * 2 * M_PI / spokes; };
  for (int s = 1; s <= spokes; ++s) {
    const double t = angle(s);
    const double ex = 1.2 * max * std::cos(t), ey = 1.2 * max * std::sin(t);
    graddline(grc, 0, 0, ex, ey, 1, black, TStrokeDash::Solid, -1);
    const QString label = bycolumn ? arr.colnames.value(s - 1) : arr.rownames.value(s - 1);
    // Spokes in the left half use the other text call, so that labels extend away from the chart.
    // With 4 spokes only the third, at 180 degrees, does so; those straight up and down count as
    // right.
    if (t <= M_PI / 2 || t >= 3 * M_PI / 2) graddtext(grc, ex, ey, 1, blue, label, true);
    else graddtextright(grc, ex, ey, 1, blue, label, true);
  }
  for (int i = 1; i <= polygons; ++i) {
    // Fewer than 1024 polygons never ask. Stopping here also skips the grid and the final
    // viewport.
    if (going && i % 1024 == 0 && !going()) return;
    const TAlphaColor colour = static_cast<std::size_t>(i) < arr.rowcolors.size() ? arr.rowcolors[i] : black;
    grc->legendstringlist << arr.rownames.value(i - 1);
    grc->legendcolors[static_cast<std::size_t>(i)] = colour;
    auto poly = std::make_unique<grobject>();
    poly->otyp = otype::Polygon;
    poly->tag = 0;
    poly->Color = colour;
    poly->fillColor = 0;
    poly->style = TStrokeDash::Solid;
    poly->force_nofill = polygons > radarfilledmost;
    for (int s = 1; s <= spokes; ++s) {
      double v = bycolumn ? arr.arr[i][s] : arr.arr[s][1];
      // A missing value puts the vertex at the centre, so each polygon keeps one vertex per spoke.
      if (v == MISSING_VALUE) v = 0;
      const double px = v * std::cos(angle(s)), py = v * std::sin(angle(s));
      poly->pointlistx.push_back(px);
      poly->pointlisty.push_back(py);
      if (o.points) graddsymbol(grc, px, py, 1, arr.rowsymbols.value(i - 1), colour);
    }
    grc->grobjects.push_back(std::move(poly));
  }
  if (o.grid != RadarGrid::None) {
    double first = 0, step = 0, last = 0;
    int fail = 0, decimals = 0;
    bool exponent = false;
    grticks(0, max, o.fine ? 9 : 5, first, step, last, fail, decimals, exponent);
    if (fail == 0 && step > 0) {
      // A ring of radius 0 would be a mere point, so the first tick is skipped if it is 0. The
      // limit keeps rings inside the spoke ends: for max 10 and step 2 the last ring is 10, as 12
      // exceeds 11.5.
      for (double r = first == 0 ? step : first; r < 1.15 * max; r += step) {
        if (o.grid == RadarGrid::Polar) {
          graddellipse(grc, 0, 0, r, r, 2 * M_PI, 0, grey, TStrokeDash::Solid, 0, true, true);
        } else {
          for (int s = 1; s <= spokes; ++s) {
            // The last side runs to a full turn, the direction of the first spoke, and so closes
            // the ring.
            const double t1 = angle(s), t2 = s == spokes ? 2 * M_PI : angle(s + 1);
            graddline(grc, r * std::cos(t1), r * std::sin(t1), r * std::cos(t2), r * std::sin(t2), 0, grey,
                      TStrokeDash::Solid, -1);
          }
        }
        graddtextcenter(grc, r, -max / 16, 1, black, QString::fromStdString(formatresult(r, 15)), true);
      }
    }
  }
  viewport(grc, max);
  grsetscale(grc);
}
