/*
 * Turns a table into one stack of coloured segments per row, drawn as rectangles or as filled
 * polygons between running totals. The graph context is set up first, then row totals are taken if
 * percentages are wanted, and both styles read their cells through the same scaling lambda. The
 * axes are scaled last, from the objects already added. Table indices start at 1, while the name
 * lists start at 0.
 */
#include "plots/stackedchart.h"

#include "graphics/grdrawers.h"
#include "plots/piechart.h"

#include <cmath>

namespace {

bool present(double v) { return v != MISSING_VALUE; }

} // namespace

void stackedchartplot(grcontextP grc, const Tmyarray& arr, const StackedChartOptions& o)
{
  grclear(grc);
  grsetscale(grc);
  const int N = arr.numrows, M = arr.numcolumns;
  grc->flipaxes = o.flip;
  grc->xlabels = true;
  // The axis of rows takes its labels from M; N is the row count as well.
  grc->N = N;
  grc->M = N;
  grc->xlabelstringlist = arr.rownames.mid(0, N);
  grc->legend = M != 1;
  grc->legendstringlist = arr.colnames.mid(0, M);
  grc->legendcolors.assign(static_cast<std::size_t>(M) + 1, 0);
  for (int j = 1; j <= M; ++j) grc->legendcolors[static_cast<std::size_t>(j)] = piecolor(j);
  if (M == 1) grc->title = arr.colnames.value(0);
  // Row totals: a total of zero (up to rounding) divides by 1.
  TarrayD total(static_cast<std::size_t>(N) + 1, 1.0);
  if (o.percentages)
    for (int i = 1; i <= N; ++i) {
      double t = 0, size = 0;
      for (int l = 1; l <= M; ++l) {
        const double y = arr.arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)];
        if (!present(y)) continue;
        t += y;
        size += std::fabs(y);
      }
      // Comparing with the sum of magnitudes catches rounding residue: 0.1 + 0.2 - 0.3 leaves
      // about 5.6e-17, below 1e-12 * 0.6, so the divisor stays 1.
      total[static_cast<std::size_t>(i)] = std::fabs(t) > 1e-12 * size ? t : 1;
    }
  auto value = [&](int i, int j) {
    const double x = arr.arr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    if (!present(x) || !o.percentages) return x;
    return x * 100 / total[static_cast<std::size_t>(i)];
  };
  if (!o.area) {
    for (int i = 1; i <= N; ++i) {
      double c = 0;
      for (int j = 1; j <= M; ++j) {
        const double v = value(i, j);
        // A missing cell draws nothing and leaves the running end c where it was, so the next
        // segment closes the gap.
        if (!present(v)) continue;
        if (o.flip) graddrect(grc, c, i - 0.3, c + v, i + 0.3, 1, piecolor(j), false);
        else graddrect(grc, i - 0.3, c, i + 0.3, c + v, 1, piecolor(j), false);
        c += v;
      }
    }
  } else {
    // C[i][j] is the top of series j in row i. Column 0 is the baseline of the first series and
    // must be zero.
    TarrayDD C = newmatrix(N, M);
    for (int i = 1; i <= N; ++i)
      for (int j = 1; j <= M; ++j) {
        const double v = value(i, j);
        C[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
            C[static_cast<std::size_t>(i)][static_cast<std::size_t>(j) - 1] + (present(v) ? v : 0);
      }
    for (int j = 1; j <= M; ++j) {
      grobject& p = gradd(grc, otype::Polygon);
      p.tag = 0;
      p.Color = p.fillColor = piecolor(j);
      p.style = TStrokeDash::Solid;
      auto point = [&](double r, double h) {
        p.pointlistx.push_back(o.flip ? h : r);
        p.pointlisty.push_back(o.flip ? r : h);
      };
      // The outline runs along the lower edge from row 1 to N, back along the upper edge, and ends
      // at its starting point.
      for (int r = 1; r <= N; ++r) point(r, C[static_cast<std::size_t>(r)][static_cast<std::size_t>(j) - 1]);
      for (int r = N; r >= 1; --r) point(r, C[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)]);
      if (N >= 1) point(1, C[1][static_cast<std::size_t>(j) - 1]);
    }
  }
  grautoscale(grc, o.flip, !o.flip);
  if (o.percentages) {
    // The fixed end has to follow grautoscale, and grsetscale then works from it.
    if (o.flip) grc->xscaleend = 100.01;
    else grc->yscaleend = 100.01;
    grsetscale(grc);
  }
}
