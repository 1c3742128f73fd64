#include "analyses/timeseries/crosscorr.h"

#include <algorithm>
#include <cmath>

#include "graphics/grseries.h"
#include "numerics/descriptive.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"
#include "workbench/resulttext.h"

namespace crosscorr {

Result compute(const std::vector<double>& y1, const std::vector<double>& y2, int cn, const std::function<bool(double)>& keepgoing)
{
  Result out;
  out.cn = cn;
  out.r.assign(2 * static_cast<std::size_t>(cn) + 1, 0.0);
  out.p.assign(2 * static_cast<std::size_t>(cn) + 1, 1.0);
  const int n1 = static_cast<int>(y1.size()), n2 = static_cast<int>(y2.size());
  // Each series less its mean, times powers of two near its size: r of data of any scale and
  // offset from one pass over the pairs of a lag.
  const std::vector<double> d1 = scaleddeviations(y1), d2 = scaleddeviations(y2);
  const auto lag = [&](int L) {
    const auto at = static_cast<std::size_t>(L + cn);
    // Pairs (y1[t], y2[t - L]) with both present.
    const int lo = std::max(0, L), hi = std::min(n1, n2 + L);
    // The sums in locals: kept in registers, not in memory, through the pass.
    double k = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    const double* p1 = d1.data();
    const double* p2 = d2.data();
    for (int t = lo; t < hi; ++t) {
      const double u = p1[t], v = p2[t - L];
      if (std::isnan(u) || std::isnan(v)) continue;
      k += 1;
      sx += u;
      sy += v;
      sxx += u * u;
      syy += v * v;
      sxy += u * v;
    }
    if (k == 0) return;
    const double r = correlationofsums(k, sx, sy, sxx, syy, sxy);
    // A series without spread over the overlap has no correlation (not a perfect one).
    if (ismissing(r)) {
      out.r[at] = out.p[at] = MISSING_VALUE;
      return;
    }
    out.r[at] = r;
    const double d = k - 2;
    const double t = r * r >= 1 ? 999999 : r * std::sqrt(d / (1 - r * r));
    out.p[at] = d > 0 ? incompletebeta(d / 2, 0.5, d / (d + t * t)) : 1;
  };
  // Blocks of lags, each lag on its own thread; progress and a stop between blocks.
  const int lags = 2 * cn + 1, block = 256;
  const double work = 8.0 * std::max(std::min(n1, n2), 1);
  for (int from = 0; from < lags; from += block) {
    if (keepgoing && !keepgoing(static_cast<double>(from) / lags)) return out;
    const int count = std::min(block, lags - from);
    parallelfor(count, [&](int i) { lag(from + i - cn); }, work);
  }
  return out;
}

void filltable(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  const int rows = 2 * r.cn + 1;
  grid.setSize(0, 0);
  grid.setSize(rows + 1, 3);
  grid.setCell(0, 0, QStringLiteral("Lag"));
  grid.setCell(0, 1, QStringLiteral("Correlation"));
  grid.setCell(0, 2, QStringLiteral("p"));
  auto g5 = [](double v) { return resulttext(v, 5); };
  for (int i = 1; i <= rows; ++i) {
    grid.setCell(i, 0, QString::number(i - r.cn - 1));
    grid.setCell(i, 1, g5(r.r[static_cast<std::size_t>(i - 1)]));
    grid.setCell(i, 2, g5(r.p[static_cast<std::size_t>(i - 1)]));
  }
}

void columnsplot(grcontextP grc, const Result& r, int style, bool pvalues)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Lag");
  grc->ylabeltext = QStringLiteral("Correlation");
  grsetscale(grc);
  const int n = 2 * r.cn + 1;
  TarrayD c = newvector(n), p = newvector(n);
  for (int i = 1; i <= n; ++i) {
    c[static_cast<std::size_t>(i)] = r.r[static_cast<std::size_t>(i - 1)];
    p[static_cast<std::size_t>(i)] = r.p[static_cast<std::size_t>(i - 1)];
  }
  if (style == 1)
    grbarseries(grc, c, -r.cn, 1, 1, TarrayCol(static_cast<std::size_t>(n) + 1, 0xFF0000FFu), false);
  else if (style == 2)
    grdotseries(grc, c, -r.cn, 0xFF000000u, false);
  else
    grlineseries(grc, c, -r.cn, 0xFF0000FFu, TStrokeDash::Solid, false);
  if (pvalues) grlineseries(grc, p, -r.cn, 0xFFFF0000u, TStrokeDash::Solid, false);
  grautoscale(grc, false, true);
  grc->yscalestart = std::max(grc->yscalestart, -1.0);
  grc->yscaleend = std::min(grc->yscaleend, 1.0);
  grsetscale(grc);
}

} // namespace crosscorr
