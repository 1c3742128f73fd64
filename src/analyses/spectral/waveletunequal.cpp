#include "analyses/spectral/waveletunequal.h"

#include "analyses/shared/pairspans.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <numbers>
#include <vector>

#include "graphics/grmatrix.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/twosampletests.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace wwzwin {

namespace {
std::size_t at(long long i) { return static_cast<std::size_t>(i); }
} // namespace

QString readseries(const Tcolumns& columns, TarrayD& dt, TarrayD& dx)
{
  const auto& list = columns.columnlist;
  if (list.size() != 2) return QStringLiteral("Two columns must be selected");
  const Tcolumn &t = *list[0], &v = *list[1];
  if (t.nall != v.nall) return unequalspans(t, v);
  Trowpairs p = rowpairs(t, v);
  TarrayD a = std::move(p.x), b = std::move(p.y);
  const int n = highindex(a);
  if (n < 32) return QStringLiteral("At least 32 values must be given");
  // The grids run from the first time to the last and the scan of each fit relies on order.
  for (int i = 2; i <= n; ++i)
    if (a[at(i)] < a[at(i) - 1]) return QStringLiteral("The times must not decrease");
  if (!(a[at(n)] > a[1])) return QStringLiteral("The times must span a period of time");
  residualsxy(a, b, n);
  dt = std::move(a);
  dx = std::move(b);
  return {};
}

void maketau(const TarrayD& dt, Grid& g)
{
  const int n = highindex(dt);
  g.dtstep = (dt[at(n)] - dt[1]) / 400;
  g.tau = newvector(0);
  for (int i = 1; i <= 100000; ++i) {
    const double v = dt[1] + (i - 1) * g.dtstep;
    if (v > dt[at(n)]) break;
    g.tau.push_back(v);
  }
  g.coi = newvector(highindex(g.tau));
}

void makefreq(const TarrayD& dt, Grid& g)
{
  const double T = dt[at(highindex(dt))] - dt[1];
  const double lo = 1 / T, step = (100 / T - 1 / T) / 1000;
  const int nfreq = static_cast<int>(std::lround((100 / T - lo) / step)) + 1;
  g.freq = newvector(nfreq);
  for (int j = 1; j <= nfreq; ++j) g.freq[at(j)] = lo + (j - 1) * step;
}

void getcon(Grid& g) { g.dcon = 1.0 / 72; }

void makecoi(Grid& g)
{
  const int ntau = highindex(g.tau);
  const double a = 1 / std::sqrt(2 * g.dcon);
  const double factor = 4 * std::numbers::pi / (a + std::sqrt(a * a + 2));
  for (int i = 1; i <= (ntau + 1) / 2; ++i) {
    const double p = factor / std::sqrt(2.0) * g.dtstep * (i - 1);
    g.coi[at(i)] = p;
    g.coi[at(ntau - i + 1)] = p;
  }
  g.coi[1] = 0.00001;
  g.coi[at(ntau)] = 0.00001;
  for (int i = 1; i <= ntau; ++i) g.coi[at(i)] = 1 / g.coi[at(i)];
}

bool matinv(double d[3][3])
{
  double inv[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int p = 0; p < 3; ++p) {
    if (d[p][p] == 0) {
      for (int r = p + 1; r < 3; ++r)
        if (d[r][p] != 0)
          for (int c = 0; c < 3; ++c) {
            d[p][c] += d[r][c];
            inv[p][c] += inv[r][c];
          }
      if (d[p][p] == 0) return false;
    }
    const double piv = d[p][p];
    for (int c = 0; c < 3; ++c) {
      d[p][c] /= piv;
      inv[p][c] /= piv;
    }
    for (int r = 0; r < 3; ++r)
      if (r != p) {
        const double f = d[r][p];
        for (int c = 0; c < 3; ++c) {
          d[r][c] -= f * d[p][c];
          inv[r][c] -= f * inv[p][c];
        }
      }
  }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) d[r][c] = inv[r][c];
  return true;
}

bool wwt(const TarrayD& dt, const TarrayD& dx, Result& r, const std::function<bool(int)>& progress)
{
  Result out;
  out.numdat = highindex(dt);
  maketau(dt, out.grid);
  makefreq(dt, out.grid);
  getcon(out.grid);
  makecoi(out.grid);
  const int ntau = highindex(out.grid.tau), nfreq = highindex(out.grid.freq), numdat = out.numdat;
  const double dcon = out.grid.dcon;
  out.all = newmatrix(ntau, nfreq);
  std::vector<int> singular(at(ntau) + 1, 0);
  // One shift of thousands of points takes long at the low frequencies, and the calling thread
  // may wait for the loop's other threads to end theirs: every thread asks `progress` every few
  // frequencies from a shift's first (at the percentage reached; the shifts of a stopped loop
  // left to start then end at once), one at a time (a thread that finds another asking goes on),
  // and all read the answer.
  std::atomic<bool> stop{false};
  std::mutex asking;
  int percent = 0;
  const auto going = [&] {
    if (stop.load(std::memory_order_relaxed)) return false;
    if (!progress) return true;
    const std::unique_lock lock(asking, std::try_to_lock);
    if (!lock.owns_lock()) return true;
    if (stop.load(std::memory_order_relaxed)) return false;
    if (progress(percent)) return true;
    stop.store(true);
    return false;
  };
  // The values times a power of two near their size: the weighted sums of their squares neither
  // overflow nor vanish at any scale (Z does not depend on it).
  double big = 0;
  for (int i = 1; i <= numdat; ++i) big = std::max(big, std::fabs(dx[at(i)]));
  const double unit = binaryscale(big);
  std::vector<double> xs(at(numdat) + 1);
  for (int i = 1; i <= numdat; ++i) xs[at(i)] = dx[at(i)] * unit;
  // The weight, cosine, sine and value of a point the window reaches, kept for the second pass:
  // the fit is taken on the deviations from the weighted means, never on raw sums of squares,
  // which cancel where the local mean is far from zero beside the local spread.
  struct Point {
    double w, c, s, x;
  };
  const auto shift = [&](int k) {
    const double tau = out.grid.tau[at(k)];
    std::vector<Point> reached(at(numdat));
    int s = 1;
    for (int j = 1; j <= nfreq; ++j) {
      if (j % 16 == 1 && !going()) return;
      const double omega = 2 * std::numbers::pi * out.grid.freq[at(j)];
      std::size_t count = 0;
      double S0 = 0, S00 = 0, Sc = 0, Ss = 0, Y1 = 0;
      for (int i = s; i <= numdat; ++i) {
        const double z = omega * (dt[at(i)] - tau);
        const double w = std::exp(-dcon * z * z);
        if (w > 1e-9) {
          const double c = std::cos(z), sn = std::sin(z), x = xs[at(i)];
          S0 += w;
          S00 += w * w;
          Sc += w * c;
          Ss += w * sn;
          Y1 += w * x;
          reached[count++] = Point{w, c, sn, x};
        } else if (z > 0) {
          break;
        } else {
          s = i + 1;
        }
      }
      const double neff = S00 > 0 ? S0 * S0 / S00 : 0;
      double wwz = 0;
      if (neff > 3) {
        const double mc = Sc / S0, ms = Ss / S0, mx = Y1 / S0;
        double Scc = 0, Scs = 0, Sss = 0, Sxc = 0, Sxs = 0, Sxx = 0;
        for (std::size_t q = 0; q < count; ++q) {
          const Point& pt = reached[q];
          const double w = pt.w, c = pt.c - mc, sn = pt.s - ms, x = pt.x - mx;
          Scc += w * c * c;
          Scs += w * c * sn;
          Sss += w * sn * sn;
          Sxc += w * x * c;
          Sxs += w * x * sn;
          Sxx += w * x * x;
        }
        // The sinusoid's two coefficients by the 2 x 2 normal equations of the centred terms; a
        // cosine and sine that the points cannot tell apart (or from the constant) leave the fit
        // without an inverse.
        const double det = Scc * Sss - Scs * Scs;
        if (!(det > 1e-12 * Scc * Sss)) {
          out.all[at(k)][at(j)] = MISSING_VALUE;
          ++singular[at(k)];
          continue;
        }
        const double b1 = (Sxc * Sss - Sxs * Scs) / det, b2 = (Sxs * Scc - Sxc * Scs) / det;
        // The weighted variances of the fit and of the data.
        const double P = (b1 * Sxc + b2 * Sxs) / S0, V = Sxx / S0;
        wwz = V > P ? (neff - 3) * P / (2 * (V - P)) : 0;
      }
      out.all[at(k)][at(j)] = wwz < 1e-9 ? 0 : wwz;
    }
  };
  constexpr int block = 40;
  for (int first = 1; first <= ntau; first += block) {
    const int count = std::min(block, ntau - first + 1);
    // The frequencies, each over the points its window reaches: all at the lowest, few at the
    // highest.
    parallelfor(count, [&](int b) { shift(first + b); }, 10.0 * nfreq * numdat);
    if (stop.load()) return false;
    const int done = first + count - 1;
    percent = ntau > 1 ? static_cast<int>((done - 1) * 100LL / (ntau - 1)) : 100;
    if (progress && !progress(percent)) return false;
  }
  for (int k = 1; k <= ntau; ++k) out.singular += singular[at(k)];
  r = std::move(out);
  return true;
}

bool columnsplot(grcontextP grc, const Result& r, const TarrayD& dt, bool coi, const std::function<bool(double)>& keepgoing)
{
  const auto going = [&keepgoing](int k) { return !keepgoing || k % 64 != 0 || keepgoing(0); };
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = r.timename;
  grc->ylabeltext = QStringLiteral("Frequency");
  const int ntau = highindex(r.grid.tau), nfreq = highindex(r.grid.freq);
  TarrayDD G = newmatrix(nfreq, ntau);
  // A power of zero is drawn at the floor of the scale (13 octaves below the largest power), not
  // at a fixed small power that the powers of data of a small scale lie below.
  double hi = -std::numeric_limits<double>::infinity();
  for (int k = 1; k <= ntau; ++k) {
    if (!going(k)) return false;
    for (int j = 1; j <= nfreq; ++j) {
      const double v = r.all[at(k)][at(j)];
      if (!ismissing(v) && v > 0) hi = std::max(hi, std::log2(v));
    }
  }
  const double zero = hi > -std::numeric_limits<double>::infinity() ? hi - 13 : std::log2(1e-20);
  hi = std::max(hi, zero);
  for (int k = 1; k <= ntau; ++k) {
    if (!going(k)) return false;
    for (int j = 1; j <= nfreq; ++j) {
      const double v = r.all[at(k)][at(j)];
      G[at(nfreq - j + 1)][at(k)] = ismissing(v) ? MISSING_VALUE : v > 0 ? std::log2(v) : zero;
    }
  }
  double lo = hi;
  for (int i = 1; i <= nfreq; ++i) {
    if (!going(i)) return false;
    for (int k = 1; k <= ntau; ++k) {
      double& g = G[at(i)][at(k)];
      if (ismissing(g)) continue;
      g = std::max(g, hi - 13);
      lo = std::min(lo, g);
    }
  }
  if (keepgoing && !keepgoing(0)) return false;
  const int n = highindex(dt);
  const double f1 = r.grid.freq[1], f2 = r.grid.freq[at(nfreq)];
  graddmatrix(grc, G, dt[1], f1, dt[at(n)], f2, 0, grmatrixnoclip, false);
  if (coi) graddpolyline(grc, r.grid.tau, r.grid.coi, 0, 0xFF000000u, TStrokeDash::Solid, false);
  grc->colorscale = true;
  grc->colorscalemin = lo;
  grc->colorscalemax = hi;
  grc->xscalestart = dt[1];
  grc->xscaleend = dt[at(n)];
  grc->yscalestart = f1;
  grc->yscaleend = f2;
  grsetscale(grc);
  return true;
}

bool fillgrid(CellGrid& grid, const Result& r, const std::function<bool(double)>& keepgoing)
{
  const auto going = [&keepgoing](int k) { return !keepgoing || k % 64 != 0 || keepgoing(0); };
  CellGridUpdate update(grid);
  const int ntau = highindex(r.grid.tau), nfreq = highindex(r.grid.freq);
  grid.setSize(0, 0);
  grid.setSize(nfreq + 1, ntau + 1);
  grid.setCell(0, 0, QStringLiteral("Freq\\time"));
  for (int j = 1; j <= nfreq; ++j) grid.setCell(j, 0, QString::fromStdString(formatresult(r.grid.freq[at(j)], 6)));
  for (int k = 1; k <= ntau; ++k) grid.setCell(0, k, QString::fromStdString(formatresult(r.grid.tau[at(k)], 15)));
  std::vector<double> values(at(nfreq) * at(ntau));
  for (int j = 1; j <= nfreq; ++j) {
    if (!going(j)) return false;
    for (int k = 1; k <= ntau; ++k) values[at(j - 1) * at(ntau) + at(k - 1)] = r.all[at(k)][at(j)];
  }
  if (keepgoing && !keepgoing(0)) return false;
  grid.setNumbers(1, 1, nfreq, ntau, std::move(values), 5);
  if (r.singular > 0)
    for (int j = 1; j <= nfreq; ++j) {
      if (!going(j)) return false;
      for (int k = 1; k <= ntau; ++k)
        if (ismissing(r.all[at(k)][at(j)])) grid.setCell(j, k, QString());
    }
  return true;
}

} // namespace wwzwin
