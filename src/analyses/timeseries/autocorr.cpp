#include "analyses/timeseries/autocorr.h"

#include <algorithm>
#include <cmath>

#include "graphics/grbasics.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"
#include "workbench/resulttext.h"

namespace autocorrelation {

namespace {

// Sum of a[j] b[j + L], j = 0 .. m-1, in independent partial sums so that the loop vectorises.
double lagdot(const double* a, const double* b, std::size_t m)
{
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  std::size_t j = 0;
  for (; j + 4 <= m; j += 4) {
    s0 += a[j] * b[j];
    s1 += a[j + 1] * b[j + 1];
    s2 += a[j + 2] * b[j + 2];
    s3 += a[j + 3] * b[j + 3];
  }
  for (; j < m; ++j) s0 += a[j] * b[j];
  return (s0 + s1) + (s2 + s3);
}

// The sums of the complete pairs (a[j], b[j + L]) of a lag, present where w is 1 (a is 0 where
// missing): count, sums, sums of squares and of products, in one pass.
struct PairSums {
  double k = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
};
PairSums pairsums(const double* a, const double* wa, const double* b, const double* wb, std::size_t m)
{
  PairSums p;
  for (std::size_t j = 0; j < m; ++j) {
    const double x = a[j] * wb[j], y = b[j] * wa[j];
    p.k += wa[j] * wb[j];
    p.sa += x;
    p.sb += y;
    p.saa += x * x;
    p.sbb += y * y;
    p.sab += x * y;
  }
  return p;
}

} // namespace

bool autocorr(const TarrayD& y, int n, TarrayD& r, int rn, const std::function<bool(double)>& keepgoing)
{
  r.assign(static_cast<std::size_t>(std::max(rn, 0)) + 1, MISSING_VALUE);
  if (n < 1 || rn < 1) return true;
  const auto N = static_cast<std::size_t>(n);
  // The values centred on the mean of all present ones (0 where missing), w marks the present.
  // Centring first keeps the sums of squares below from cancelling.
  // The deviations are taken times a power of two near their size, so that their squares neither
  // overflow nor vanish at any scale of the data (r does not depend on it).
  std::vector<double> a(N), w(N);
  std::size_t present = 0;
  for (std::size_t j = 0; j < N; ++j)
    if (!ismissing(y[j + 1])) ++present;
  if (present == 0) return true;
  const double c = meanknown(y);
  double big = 0;
  for (std::size_t j = 0; j < N; ++j) {
    const bool here = !ismissing(y[j + 1]);
    a[j] = here ? y[j + 1] - c : 0;
    w[j] = here ? 1 : 0;
    big = std::max(big, std::fabs(a[j]));
  }
  const double f = binaryscale(big);
  for (double& v : a) v *= f;
  const bool gaps = present < N;
  // Prefix sums of count, value and square: any segment's mean and sum of squares in O(1).
  std::vector<double> pc(N + 1, 0), ps(N + 1, 0), pq(N + 1, 0);
  double total = 0;
  for (std::size_t j = 0; j < N; ++j) {
    pc[j + 1] = pc[j] + w[j];
    ps[j + 1] = ps[j] + a[j];
    pq[j + 1] = pq[j] + a[j] * a[j];
    total += a[j] * a[j];
  }
  // Sums of squares at this fraction of the whole series' are rounding noise, not spread.
  const double tiny = 1e-12 * total;
  for (int L = 0; L < rn && L < n; ++L) {
    if (keepgoing && L % 256 == 255 && !keepgoing(static_cast<double>(L) / rn)) return false;
    const std::size_t m = N - static_cast<std::size_t>(L);
    double Sxx, Syy, Sxy;
    if (!gaps) {
      const double n1 = pc[m], n2 = pc[N] - pc[static_cast<std::size_t>(L)];
      const double s1 = ps[m], s2 = ps[N] - ps[static_cast<std::size_t>(L)];
      const double m1 = s1 / n1, m2 = s2 / n2;
      Sxx = pq[m] - s1 * m1;
      Syy = pq[N] - pq[static_cast<std::size_t>(L)] - s2 * m2;
      if (Sxx <= tiny || Syy <= tiny) continue;
      Sxy = lagdot(a.data(), a.data() + L, m) - s1 * m2 - s2 * m1 + static_cast<double>(m) * m1 * m2;
    } else {
      // The correlation of the complete pairs: their own means and sums of squares. A value whose
      // partner is missing takes no part (with the segments' means and spreads over all their
      // values, every lag shrank by about (1 - 2p) / (1 - p), p the share missing).
      const PairSums q = pairsums(a.data(), w.data(), a.data() + L, w.data() + L, m);
      if (q.k == 0) continue;
      const double m1 = q.sa / q.k, m2 = q.sb / q.k;
      Sxx = q.saa - q.sa * m1;
      Syy = q.sbb - q.sb * m2;
      if (Sxx <= tiny || Syy <= tiny) continue;
      Sxy = q.sab - q.sa * m2;
    }
    r[static_cast<std::size_t>(L) + 1] = L == 0 ? 1.0 : std::clamp(Sxy / std::sqrt(Sxx) / std::sqrt(Syy), -1.0, 1.0);
  }
  return true;
}

bool zerovariance(const TarrayD& y)
{
  double top = 0;
  for (std::size_t j = 1; j < y.size(); ++j)
    if (!ismissing(y[j])) top = std::max(top, std::fabs(y[j]));
  // A deviation within 1e-12 of the values' magnitude, both as summed (scaled by a power of two
  // where their squares would overflow or vanish).
  const Spread s = spreadknown(y);
  return !(s.scaledsd > 1e-12 * top * s.scale);
}

Result correlograms(const Tcolumns& columns, const std::function<bool(double)>& keepgoing)
{
  Result o;
  const int k = static_cast<int>(columns.columnlist.size());
  o.clengths = newivector(k);
  for (int i = 1; i <= k; ++i) {
    const Tcolumn& c = *columns.columnlist[static_cast<std::size_t>(i - 1)];
    o.names.append(c.name);
    o.clengths[static_cast<std::size_t>(i)] = c.nall / 2;
    o.cmax = std::max(o.cmax, c.nall / 2);
  }
  o.cvec2 = newmatrix(o.cmax, k);
  o.confvec2 = newmatrix(o.cmax, k);
  TarrayD work;
  // Each column's work grows with its length times its lags.
  double total = 0, done = 0;
  for (const Tcolumn* c : columns.columnlist) total += static_cast<double>(c->nall) * (c->nall / 2 + 1);
  for (int i = 1; i <= k; ++i) {
    const Tcolumn& c = *columns.columnlist[static_cast<std::size_t>(i - 1)];
    const int H = c.nall / 2;
    const double share = static_cast<double>(c.nall) * (H + 1);
    std::function<bool(double)> ask;
    if (keepgoing) ask = [&](double f) { return keepgoing((done + f * share) / total); };
    if (!autocorr(c.vec, c.nall, work, H, ask) || (keepgoing && !keepgoing((done + share) / total))) return {};
    done += share;
    for (int q = 1; q <= H; ++q) {
      o.cvec2[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)] = work[static_cast<std::size_t>(q)];
      o.confvec2[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)] = 1.76 * std::sqrt(1.0 / (H - q + 3));
    }
  }
  return o;
}

namespace {
QString value5(double v)
{
  return resulttext(v, 5);
}
} // namespace

bool filltable(CellGrid& grid, const Result& r, const std::function<bool(double)>& keepgoing)
{
  CellGridUpdate update(grid);
  const int k = r.count();
  if (!grid.setSize(r.cmax + 1, 2 * k + 1, keepgoing)) return false;
  grid.clear();
  grid.setCell(0, 0, QStringLiteral("Lag"));
  for (int i = 1; i <= k; ++i) {
    grid.setCell(0, 2 * i - 1, QStringLiteral("Correlation"));
    grid.setCell(0, 2 * i, QStringLiteral("Confidence"));
  }
  for (int q = 1; q <= r.cmax; ++q) {
    if (keepgoing && q % 256 == 0 && !keepgoing(static_cast<double>(q) / r.cmax)) return false;
    grid.setCell(q, 0, QString::number(q - 1));
    for (int i = 1; i <= k; ++i) {
      grid.setCell(q, 2 * i - 1, value5(r.cvec2[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)]));
      grid.setCell(q, 2 * i, value5(r.confvec2[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)]));
    }
  }
  return true;
}

bool columnsplot(grcontextP grc, const Result& r, PlotStyle style, bool band, const std::function<bool(double)>& keepgoing)
{
  constexpr TAlphaColor green = 0xFF008000u;
  TAlphaColor palette[24];
  grpalette(palette);
  grclear(grc);
  grc->xlabeltext = QStringLiteral("Lag");
  grc->ylabeltext = QStringLiteral("Correlation");
  grsetscale(grc);
  const int k = r.count();
  grc->legend = k > 1;
  grc->legendstringlist.clear();
  grc->legendcolors.assign(static_cast<std::size_t>(k) + 1, 0);
  for (int i = 1; i <= k; ++i) {
    const TAlphaColor c = palette[(i - 1) % 24];
    grc->legendstringlist.append(r.names[i - 1]);
    grc->legendcolors[static_cast<std::size_t>(i)] = c;
    const int H = r.clengths[static_cast<std::size_t>(i)];
    TarrayD v = newvector(H), conf = newvector(H), neg = newvector(H);
    for (int q = 1; q <= H; ++q) {
      v[static_cast<std::size_t>(q)] = r.cvec2[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)];
      conf[static_cast<std::size_t>(q)] = r.confvec2[static_cast<std::size_t>(q)][static_cast<std::size_t>(i)];
      neg[static_cast<std::size_t>(q)] = -conf[static_cast<std::size_t>(q)];
    }
    switch (style) {
    case PlotStyle::Line: grlineseries(grc, v, 0, c, TStrokeDash::Solid, false); break;
    case PlotStyle::Bars: grbarseries(grc, v, 0, i, k, TarrayCol(static_cast<std::size_t>(H) + 1, c), false); break;
    case PlotStyle::Points: grdotseries(grc, v, 0, c, false); break;
    }
    if (band) {
      grlineseries(grc, conf, 0, green, TStrokeDash::Dash, false);
      grlineseries(grc, neg, 0, green, TStrokeDash::Dash, false);
    }
    if (keepgoing && !keepgoing(static_cast<double>(i) / k)) return false;
  }
  grautoscale(grc, false, true);
  return true;
}

} // namespace autocorrelation
