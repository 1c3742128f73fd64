#include "analyses/spatial/spatautocorr.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/grseries.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/resulttext.h"

namespace spatautocorr {

namespace {

// The power of two that brings the largest magnitude of v[1..n] (and w[1..n]) into [1, 2):
// dividing by it is exact, and keeps squares and sums from overflowing or underflowing whatever
// the data's scale.
double unitof(const TarrayD& v, int n, const TarrayD* w = nullptr)
{
  double big = 0;
  for (int i = 1; i <= n; ++i) big = std::max({big, std::fabs(v[i]), w ? std::fabs((*w)[i]) : 0.0});
  return big > 0 ? std::ldexp(1.0, std::ilogb(big)) : 1.0;
}

} // namespace

bool gather(const TarrayDD& arr, int numrows, Points& pts, QString& message)
{
  pts = Points();
  pts.vecx = TarrayD(1);
  pts.vecy = TarrayD(1);
  pts.vecz = TarrayD(1);
  for (int i = 1; i <= numrows; ++i) {
    const TarrayD& row = arr[static_cast<std::size_t>(i)];
    if (ismissing(row[1]) || ismissing(row[2]) || ismissing(row[3])) continue;
    if (!std::isfinite(row[1]) || !std::isfinite(row[2]) || !std::isfinite(row[3])) {
      message = QStringLiteral("Moran's I not computable: values must be finite");
      return false;
    }
    pts.vecx.push_back(row[1]);
    pts.vecy.push_back(row[2]);
    pts.vecz.push_back(row[3]);
  }
  const int n = pts.n = static_cast<int>(pts.vecz.size()) - 1;
  // The variance of I takes ln(n - 3).
  if (n < 4) {
    message = QStringLiteral("Moran's I not computable: fewer than four points");
    return false;
  }
  // Moran's I does not change when z is scaled; the distances are scaled back where shown.
  const double zunit = unitof(pts.vecz, n);
  pts.unit = unitof(pts.vecx, n, &pts.vecy);
  for (int i = 1; i <= n; ++i) {
    pts.vecz[i] /= zunit;
    pts.vecx[i] /= pts.unit;
    pts.vecy[i] /= pts.unit;
  }
  // The mean as meanof takes it: a running sum of values far from zero rounds away their spread.
  const double mean = meanof(pts.vecz.data() + 1, n);
  double scale = 0;
  double s2 = 0, s4 = 0;
  for (int i = 1; i <= n; ++i) {
    scale = std::max(scale, std::fabs(pts.vecz[i]));
    pts.vecz[i] -= mean;
    const double z2 = pts.vecz[i] * pts.vecz[i];
    s2 += z2;
    s4 += z2 * z2;
  }
  // Equal values leave only the rounding of their mean.
  if (!(std::sqrt(s2 / n) > 1e-13 * scale)) {
    message = QStringLiteral("Moran's I not computable: all z values are equal");
    return false;
  }
  pts.denom = s2 / n;
  pts.b2 = n * s4 / (s2 * s2);
  return true;
}

bool extent(Points& pts, QString& message, const KeepGoing& keepgoing)
{
  const int n = pts.n;
  double big = 0;
  for (int p = 1; p <= n; ++p) {
    // Row p takes n - p pairs: the share done is that of the triangle above it.
    if (keepgoing && p % 64 == 1 && !keepgoing(1 - double(n - p + 1) * (n - p + 1) / (double(n) * n))) return false;
    for (int l = p + 1; l <= n; ++l) {
      const double dx = pts.vecx[p] - pts.vecx[l], dy = pts.vecy[p] - pts.vecy[l];
      big = std::max(big, dx * dx + dy * dy);
    }
  }
  pts.maxs = std::sqrt(big);
  pts.maxx = pts.maxs * pts.unit;
  if (!std::isfinite(pts.maxx)) {
    message = QStringLiteral("Moran's I not computable: the distances are too large");
    return false;
  }
  return true;
}

bool prepare(const TarrayDD& arr, int numrows, Points& pts, QString& message)
{
  return gather(arr, numrows, pts, message) && extent(pts, message);
}

Bins calcbins(const Points& pts, int numbins)
{
  Bins b;
  calcbins(pts, numbins, b, {});
  return b;
}

bool calcbins(const Points& pts, int numbins, Bins& b, const KeepGoing& keepgoing)
{
  b = Bins();
  const int m = b.numbins = std::max(numbins, 1);
  b.binNvec = newvector(m);
  b.bindvec = newvector(m);
  b.binsvec = newvector(m);
  b.bincrit = newvector(m);
  const int n = pts.n;
  const double w = pts.maxs / m;
  std::vector<long long> count(static_cast<std::size_t>(m) + 2, 0);
  std::vector<double> D(static_cast<std::size_t>(m) + 2, 0.0), C(static_cast<std::size_t>(m) + 2, 0.0);
  // S2 of a class is 4 times the sum over points of their squared number of partners in it, so
  // each point counts its partners over all others (the pair sums take each pair once).
  std::vector<double> S2sum(static_cast<std::size_t>(m) + 2, 0.0);
  std::vector<long long> partners(static_cast<std::size_t>(m) + 2, 0);
  std::vector<int> touched;
  if (w > 0) {
    const double inv = 1 / w;
    for (int p = 1; p <= n; ++p) {
      if (keepgoing && p % 64 == 1 && !keepgoing(double(p - 1) / n)) {
        b = Bins();
        return false;
      }
      const double xp = pts.vecx[p], yp = pts.vecy[p], zp = pts.vecz[p];
      for (int l = 1; l <= n; ++l) {
        if (l == p) continue;
        const double dx = xp - pts.vecx[l], dy = yp - pts.vecy[l];
        const double d = std::hypot(dx, dy);
        // The class by division, then settled by the class bounds themselves. d is at most about
        // m w; beyond that (or not a number) the pair lies in no class.
        const double q = d * inv;
        int i = q < m ? static_cast<int>(q + 0.5) + 1 : m + 1;
        if (i > 1 && d < (i - 1.5) * w) --i;
        else if (d >= (i - 0.5) * w) ++i;
        if (i > m) continue;
        const auto k = static_cast<std::size_t>(i);
        if (partners[k]++ == 0) touched.push_back(i);
        if (l < p) continue;
        ++count[k];
        D[k] += d;
        C[k] += zp * pts.vecz[l];
      }
      for (int i : touched) {
        const auto k = static_cast<std::size_t>(i);
        const double c = static_cast<double>(partners[k]);
        S2sum[k] += 4 * c * c;
        partners[k] = 0;
      }
      touched.clear();
    }
  }
  const double nn = n, sqn = std::sqrt(nn);
  for (int i = 1; i <= m; ++i) {
    const double j = static_cast<double>(count[static_cast<std::size_t>(i)]);
    b.binNvec[i] = j;
    if (j == 0) {
      b.bindvec[i] = b.binsvec[i] = b.bincrit[i] = MISSING_VALUE;
      continue;
    }
    b.bindvec[i] = D[static_cast<std::size_t>(i)] / j * pts.unit;
    b.binsvec[i] = C[static_cast<std::size_t>(i)] / j / pts.denom;
    const double S0 = 2 * j, S1 = 4 * j, S2 = S2sum[static_cast<std::size_t>(i)];
    const double K = (nn - 1) * (nn - 2) * (nn - 3) * S0 * S0;
    // Divided step by step, which keeps large n from overflowing and takes a negative term.
    const double first =
        nn / (nn - 1) / (nn - 2) / (nn - 3) * ((nn * nn - 3 * nn + 3) * S1 - nn * S2 + 3 * S0 * S0) / (S0 * S0);
    const double V =
        first - pts.b2 * ((nn * nn - nn) * S1 - 2 * nn * S2 + 6 * S0 * S0) / K - 1 / ((nn - 1) * (nn - 1));
    if (!(V > 1e-12 * std::fabs(first))) {
      b.bincrit[i] = MISSING_VALUE;
      continue;
    }
    const double bb = 4 * (nn - sqn) < S0 && S0 <= 4 * (2 * nn - 3 * sqn + 1) ? std::sqrt(0.5) : 1.0;
    b.bincrit[i] = std::min(1.6452 * std::sqrt(V) - bb / (nn - 1), 1.0);
  }
  return true;
}

void fillgrid(CellGrid& grid, const Bins& b)
{
  CellGridUpdate update(grid);
  grid.clear();
  grid.setSize(b.numbins + 1, 4);
  grid.setCell(0, 0, QStringLiteral("Lag class"));
  grid.setCell(0, 1, QStringLiteral("Average dist."));
  grid.setCell(0, 2, QStringLiteral("Moran I"));
  grid.setCell(0, 3, QStringLiteral("p<0.05 critical"));
  auto text = [](double v) { return resulttext(v, 5); };
  for (int i = 1; i <= b.numbins; ++i) {
    grid.setCell(i, 0, QString::number(i));
    if (b.binNvec[i] == 0) continue;
    grid.setCell(i, 1, text(b.bindvec[i]));
    grid.setCell(i, 2, text(b.binsvec[i]));
    grid.setCell(i, 3, text(b.bincrit[i]));
  }
}

void plot(grcontextP grc, const Bins& b, bool moran, bool crit)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = QStringLiteral("Distance");
  grc->ylabeltext = moran ? QStringLiteral("Moran I") : QStringLiteral("Number of point pairs");
  grsetscale(grc);
  grc->xlabels = false;
  if (moran) {
    grdotpairs(grc, b.bindvec, b.binsvec, 0xFF000000u, false);
    if (crit) {
      TarrayD x(1), y(1);
      for (int i = 1; i <= b.numbins; ++i)
        if (!ismissing(b.bindvec[i]) && !ismissing(b.bincrit[i])) {
          x.push_back(b.bindvec[i]);
          y.push_back(b.bincrit[i]);
        }
      graddpolyline(grc, x, y, 1, 0xFFFF0000u, TStrokeDash::Dash, false);
    }
  } else {
    grdotpairs(grc, b.bindvec, b.binNvec, 0xFF0000FFu, false);
  }
  grautoscale(grc, true, true);
  grc->xscalestart = 0;
  if (!moran) grc->yscalestart = 0;
}

} // namespace spatautocorr
