/*
 * Turns a three-column matrix into bubbles with labels, a spanning tree and ellipses. Column 3 is
 * first prepared in Z, which then sets the drawing order and either the radius or the colour. Rows
 * lacking any of the three values are left out of everything drawn. Bubbles and labels get their
 * coordinates already swapped when the axes are flipped, whereas the tree and ellipses get
 * unswapped ones and the flip flag.
 */
#include "plots/bubbleplot.h"

#include "graphics/grbasics.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "graphics/grtext.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// The middle position 50 gives 1, the ends give 0.01 and 100: every 25 units change the radius
// tenfold.
double bubblesizefactor(double slider) { return std::pow(10.0, (slider - 50) / 25); }

QString bubbleplotcheck(const Tmyarray& arr)
{
  return arr.numcolumns == 3 ? QString() : QStringLiteral("3 columns required");
}

void bubbleplot(grcontextP grc, const Tmyarray& arr, const BubblePlotOptions& o)
{
  grclear(grc);
  grsetscale(grc);
  grc->flipaxes = o.flip;
  grc->xlabeltext = arr.colnames.value(0);
  grc->ylabeltext = arr.colnames.value(1);
  const int n = arr.numrows;
  TarrayD X = newvector(n), Y = newvector(n), Z = newvector(n);
  auto present = [](double v) { return v != MISSING_VALUE; };
  double zmin = MISSING_VALUE;
  for (int i = 1; i <= n; ++i) {
    const TarrayD& row = arr.arr[static_cast<std::size_t>(i)];
    X[static_cast<std::size_t>(i)] = row[1];
    Y[static_cast<std::size_t>(i)] = row[2];
    Z[static_cast<std::size_t>(i)] = row[3];
    if (present(row[3])) zmin = std::min(zmin, row[3]);
  }
  double zmax = 0;
  for (int i = 1; i <= n; ++i) {
    double& z = Z[static_cast<std::size_t>(i)];
    if (!present(z)) continue;
    // Values 5, 8 and 12 become 0, 3 and 7, so the smallest bubble gets radius 0. With a colour
    // map the values stay unshifted.
    if (o.subtract && !o.colormap) z -= zmin;
    if (z < 0) z = 0;
    zmax = std::max(zmax, z);
  }
  auto complete = [&](int i) {
    return present(X[static_cast<std::size_t>(i)]) && present(Y[static_cast<std::size_t>(i)]) &&
           present(Z[static_cast<std::size_t>(i)]);
  };
  int k = 0;
  for (int i = 1; i <= n; ++i)
    if (complete(i)) ++k;
  // Without a complete row there is nothing the colour scale could span.
  grc->colorscale = o.colormap && k > 0;
  if (grc->colorscale) {
    grc->colorscalemin = zmin;
    grc->colorscalemax = zmax;
  }
  const double f = bubblesizefactor(o.size);
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  // Rows with equal Z keep their sheet order, so the overlap of equal bubbles is the same at each
  // redraw.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return Z[static_cast<std::size_t>(a)] > Z[static_cast<std::size_t>(b)];
  });
  for (const int i : order) {
    if (!complete(i)) continue;
    const std::size_t s = static_cast<std::size_t>(i);
    const double px = o.flip ? Y[s] : X[s], py = o.flip ? X[s] : Y[s];
    // With a colour map all bubbles share the slider value itself as radius, and Z only picks the
    // colour.
    if (o.colormap) {
      const TAlphaColor c = grcolormap(grc, Z[s]);
      graddbubble(grc, px, py, o.size, c, c, true, Z[s]);
    } else {
      const TAlphaColor c = s < arr.rowcolors.size() ? arr.rowcolors[s] : 0xFF000000u;
      graddbubble(grc, px, py, Z[s] * f, c, 0, false, 0);
    }
    graddtext(grc, px, py, 2, 0xFF0000FFu, arr.rownames.value(i - 1), o.labels);
  }
  // Packs the complete rows into vectors counted from 1. Their length is k, which the tree is
  // given as its point count.
  TarrayD x(1, 0.0), y(1, 0.0);
  TarrayI groups(1, 0);
  TarrayCol colours(1, 0);
  for (int i = 1; i <= n; ++i) {
    if (!complete(i)) continue;
    const std::size_t s = static_cast<std::size_t>(i);
    x.push_back(X[s]);
    y.push_back(Y[s]);
    groups.push_back(s < arr.group1nums.size() ? arr.group1nums[s] : 1);
    colours.push_back(s < arr.rowcolors.size() ? arr.rowcolors[s] : 0xFF000000u);
  }
  if (o.spantree) grspantree(grc, x, y, k, o.flip);
  if (o.ellipses) grgroupellipses(grc, x, y, groups, colours, o.flip);
  grautoscale(grc, true, true);
}
