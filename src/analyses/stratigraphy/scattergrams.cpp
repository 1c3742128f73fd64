/*
 * Compares the scaled or ranked event sequence with the depths observed in wells. wellpoints
 * collects one well's events in sequence order, fitquad fits a curve through them, and lineat
 * evaluates it; plotscatter shows this for one well, while plotvariance repeats it per well and
 * keeps one event's deviation. plotevdistrib works from the data alone and shows how many events
 * the wells contain. Numeric vectors start at index 1, string lists at 0.
 */
#include "analyses/stratigraphy/scattergrams.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "analyses/shared/svdfit.h"
#include "graphics/grseries.h"
#include "graphics/grtext.h"
#include "numerics/descriptive.h"
#include "numerics/twosampletests.h"

namespace rasc {

namespace {

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

constexpr TAlphaColor red = 0xFFFF0000, blue = 0xFF0000FF;

void func(double x, TarrayD& p)
{
  p[1] = 1;
  p[2] = x;
  p[3] = x * x;
}

double lineat(const TarrayD& a, double x) { return a[1] + a[2] * x + a[3] * x * x; }

// The points' own vectors, sized to n (the "known" statistics read every entry from 1).
TarrayD head(const TarrayD& v, int n) { return TarrayD(v.begin(), v.begin() + n + 1); }

} // namespace

// Only the first n entries are filled, although the vectors have room for r.N. Positions are
// visited in ascending order, so x never decreases, which fitquad and plotscatter rely on. A well
// number out of range gives n = 0.
WellPoints wellpoints(const Data& d, const Ranking& r, const Scaling& sc, int g, bool scaled, bool ranked)
{
  WellPoints w;
  w.x = newvector(r.N);
  w.depth = newvector(r.N);
  w.column = newivector(r.N);
  if (g < 1 || g > d.M) return w;
  for (int p = 1; p <= r.N; ++p) {
    const int c = r.eventindices[ix(sc.ircode[ix(p)])];
    const double level = d.cells[ix(g)][ix(c)];
    // A level of 0 means the event was not observed in this well.
    if (level == 0) continue;
    ++w.n;
    w.x[ix(w.n)] = scaled ? sc.qdar[ix(p)] : p;
    w.depth[ix(w.n)] = level;
    w.column[ix(w.n)] = c;
    w.labels << d.colnames.value(c - 1);
  }
  if (ranked && w.n > 0) {
    // Replaces depths by their rank among the distinct levels, so events at one level share a
    // rank: 1200, 900, 1200 become 2, 1, 2.
    std::vector<double> levels(w.depth.begin() + 1, w.depth.begin() + w.n + 1);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    for (int i = 1; i <= w.n; ++i)
      w.depth[ix(i)] = static_cast<double>(std::lower_bound(levels.begin(), levels.end(), w.depth[ix(i)]) - levels.begin()) + 1;
  }
  return w;
}

// Returns false with fewer than two points, with no spread in x or when the fit fails; the
// coefficients are then not to be used.
bool fitquad(const TarrayD& vec1, const TarrayD& vec2, TarrayD& a, int n)
{
  a = newvector(3);
  if (n < 2) return false;
  const TarrayD x = head(vec1, n), y = head(vec2, n);
  const double xbar = meanknown(x), sx = stdevknown(x), ybar = meanknown(y);
  double xscale = 0;
  for (int i = 1; i <= n; ++i) xscale = std::max(xscale, std::fabs(x[ix(i)]));
  // Points at one x (events at one cumulative distance) determine no line.
  if (!(sx > 1e-12 * xscale)) return false;
  auto straightline = [&] {
    double intercept = 0, slope = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
    bool err = false;
    linefit(x, y, n, newvector(n), false, intercept, slope, siga, sigb, chi2, q, false, err);
    if (err) return false;
    a[1] = intercept;
    a[2] = slope;
    a[3] = 0;
    return true;
  };
  // Two points cannot determine three coefficients.
  if (n == 2) return straightline();
  TarrayD xs = newvector(n), ys = newvector(n);
  for (int i = 1; i <= n; ++i) {
    // Centring and scaling x keeps the columns 1, x and x * x well apart numerically when x lies
    // far from 0.
    xs[ix(i)] = (x[ix(i)] - xbar) / sx;
    ys[ix(i)] = y[ix(i)] - ybar;
  }
  TarrayDD u = newmatrix(n, 3), v = newmatrix(3, 3);
  TarrayD w = newvector(3);
  double chisq = 0, r2 = 0, F = 0;
  int err = 0;
  curvefit::svdfit(xs, ys, n, a, 3, u, v, w, chisq, r2, F, func, err);
  if (err != 0) return false;
  // Converts back to the original units, and the order matters: a[1] needs the rescaled a[2]
  // before the quadratic term changes it. With xbar 2, sx 1, ybar 5 and fitted 0, 3, 1 the result
  // is 3, -1, 1.
  a[2] = a[2] / sx;
  a[1] = a[1] - a[2] * xbar;
  a[3] = a[3] / (sx * sx);
  a[1] = a[1] + a[3] * xbar * xbar;
  a[2] = a[2] - 2 * a[3] * xbar;
  a[1] = a[1] + ybar;
  // A curve that turns between the first and last x would reverse the depth trend along the
  // sequence, so a straight line replaces it: -4x + x * x turns at 2, inside 1 to 5.
  if (a[3] != 0) {
    const double turn = -a[2] / (2 * a[3]);
    const double lo = std::min(x[1], x[ix(n)]), hi = std::max(x[1], x[ix(n)]);
    if (turn > lo && turn < hi) return straightline();
  }
  return true;
}

void plotevdistrib(grcontextP grc, const Data& d)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Wells");
  grc->ylabeltext = QStringLiteral("Events");
  grsetscale(grc);
  TarrayD counts = newvector(d.M);
  for (int g = 1; g <= d.M; ++g)
    for (int c = 1; c <= d.numcolumns; ++c)
      if (d.cells[ix(g)][ix(c)] != 0) counts[ix(g)] += 1;
  // Entry 0 is unused and must stay out of the sort. The x axis is therefore a place in descending
  // order, not a well number: 3, 7, 5 are drawn as 7, 5, 3.
  std::sort(counts.begin() + 1, counts.end(), std::greater<double>());
  grlineseries(grc, counts, 1, red, TStrokeDash::Solid, false);
  grautoscale(grc, true, true);
}

void plotscatter(grcontextP grc, const Data& d, const Ranking& r, const Scaling& sc, int well, const ScatterOptions& o)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Optimal sequence");
  grc->ylabeltext = QStringLiteral("Depth in well");
  grsetscale(grc);
  const WellPoints w = wellpoints(d, r, sc, well, o.scaled, o.ranked);
  if (w.n == 0) return;
  const TarrayD x = head(w.x, w.n), y = head(w.depth, w.n);
  grdotpairs(grc, x, y, blue, false);
  for (int i = 1; i <= w.n; ++i) graddtext(grc, x[ix(i)], y[ix(i)], 1, blue, w.labels[i - 1], o.labels);
  TarrayD a;
  if (o.line && fitquad(x, y, a, w.n)) {
    const double x1 = x[1], xn = x[ix(w.n)];
    TarrayD xt = newvector(50), yt = newvector(50), above = newvector(50), below = newvector(50);
    TarrayD residuals = newvector(w.n);
    for (int i = 1; i <= w.n; ++i) residuals[ix(i)] = y[ix(i)] - lineat(a, x[ix(i)]);
    // One standard deviation serves the whole curve, so the band keeps a constant vertical width
    // of 4 * s.
    const double s = stdevknown(residuals);
    for (int t = 1; t <= 50; ++t) {
      // t = 1 gives x1 and t = 50 gives xn, so the curve spans exactly the observed points.
      xt[ix(t)] = x1 + (t - 1) / 49.0 * (xn - x1);
      yt[ix(t)] = lineat(a, xt[ix(t)]);
      above[ix(t)] = yt[ix(t)] + 2 * s;
      below[ix(t)] = yt[ix(t)] - 2 * s;
    }
    graddpolyline(grc, xt, yt, 1, red, TStrokeDash::Solid, false);
    graddpolyline(grc, xt, above, 1, blue, TStrokeDash::Solid, false);
    graddpolyline(grc, xt, below, 1, blue, TStrokeDash::Solid, false);
  }
  grautoscale(grc, true, true);
  grc->xscaleend += 1;
  grsetscale(grc);
}

void plotvariance(grcontextP grc, const Data& d, const Ranking& r, const Scaling& sc, int column, bool scaled, bool ranked)
{
  grclear(grc);
  grc->axes = true;
  grc->centerAx = true;
  grc->xlabels = true;
  grc->ylabeltext = QStringLiteral("Deviation from LOC");
  grsetscale(grc);
  grc->M = d.M;
  grc->xlabelstringlist.clear();
  TarrayD deviation = newvector(d.M);
  for (int g = 1; g <= d.M; ++g) {
    // The label is added before any `continue`, so names stay aligned with their bars even for
    // wells without a fit.
    grc->xlabelstringlist << d.rownames.value(g - 1);
    // Stays missing when the well has no fit or does not contain the event. Otherwise a positive
    // value means the event has a larger depth, or depth rank, than the well's own curve gives.
    deviation[ix(g)] = MISSING_VALUE;
    const WellPoints w = wellpoints(d, r, sc, g, scaled, ranked);
    TarrayD a;
    if (!fitquad(w.x, w.depth, a, w.n)) continue;
    for (int i = 1; i <= w.n; ++i)
      if (w.column[ix(i)] == column) deviation[ix(g)] = w.depth[ix(i)] - lineat(a, w.x[ix(i)]);
  }
  grbarseries(grc, deviation, 1, 1, 1, TarrayCol(ix(d.M) + 1, blue), false);
  grautoscale(grc, false, true);
  grc->xscalestart = 0;
  grc->xscaleend = d.M + 1;
  grsetscale(grc);
}

} // namespace rasc
