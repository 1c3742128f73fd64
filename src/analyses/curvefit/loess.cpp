#include "analyses/curvefit/loess.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

namespace loess {

namespace {
inline double cube(double v) { return v * v * v; }
inline std::size_t at(int i) { return static_cast<std::size_t>(i); }
} // namespace

void lowest(const TarrayD& x, const TarrayD& y, int n, double xs, double& ys, int nleft, int nright, TarrayD& w,
            bool userw, const TarrayD& rw, bool& ok)
{
  const double range = x[at(n)] - x[1];
  const double h = std::max(xs - x[at(nleft)], x[at(nright)] - xs);
  const double h9 = 0.999 * h, h1 = 0.001 * h;
  double a = 0;
  int j = nleft;
  while (j <= n) {
    w[at(j)] = 0;
    const double r = std::fabs(x[at(j)] - xs);
    if (r <= h9) {
      w[at(j)] = r <= h1 ? 1.0 : cube(1 - cube(r / h));
      if (userw) w[at(j)] *= rw[at(j)];
      a += w[at(j)];
    } else if (x[at(j)] > xs) {
      break;
    }
    ++j;
  }
  const int nrt = j - 1;
  if (a <= 0) {
    ok = false;
    return;
  }
  ok = true;
  for (j = nleft; j <= nrt; ++j) w[at(j)] /= a;
  if (h > 0) {
    // The local line on x less the point of the fit: the neighbours' distances from it are exact,
    // so times in seconds since 1970 fit as times from the first reading do (a weighted mean of
    // the raw times kept only their rounding to the seconds' size).
    // The distances go near unit size by a power of two, so that their squares neither vanish
    // nor overflow at any scale of x.
    const double unit = binaryscale(h);
    double ubar = 0;
    for (j = nleft; j <= nrt; ++j) ubar += w[at(j)] * ((x[at(j)] - xs) * unit);
    double c = 0;
    for (j = nleft; j <= nrt; ++j) c += w[at(j)] * ((x[at(j)] - xs) * unit - ubar) * ((x[at(j)] - xs) * unit - ubar);
    if (std::sqrt(c) > 0.001 * range * unit) {
      const double b = -ubar / c;
      for (j = nleft; j <= nrt; ++j) w[at(j)] *= b * ((x[at(j)] - xs) * unit - ubar) + 1;
    }
  }
  double s = 0;
  for (j = nleft; j <= nrt; ++j) s += w[at(j)] * y[at(j)];
  ys = s;
}

int neighbours(double f, int n)
{
  const double fn = f * n;
  int ns = 2;
  if (fn >= n) ns = n;
  else if (fn >= 2) ns = static_cast<int>(fn);
  return std::min(ns, n);
}

bool lowess(const TarrayD& x, const TarrayD& y, int n, double f, int nsteps, double delta, TarrayD& ys, TarrayD& rw,
            TarrayD& res, const Keepgoing& keepgoing)
{
  if (n < 1) return true;
  if (n < 2) {
    ys[1] = y[1];
    res[1] = 0;
    return true;
  }
  const int ns = neighbours(f, n);
  TarrayD w(at(n) + 1, 0.0);
  const double ymean = meanof(y.data() + 1, n);
  double spread = 0, ybig = 0;
  for (int k = 1; k <= n; ++k) {
    spread += std::fabs(y[at(k)] - ymean) / n;
    ybig = std::max(ybig, std::fabs(y[at(k)]));
  }
  const double roundinglevel = std::max(1e-7 * spread, 256 * std::numeric_limits<double>::epsilon() * ybig);
  for (int iter = 1; iter <= nsteps + 1; ++iter) {
    int nleft = 1, nright = ns, last = 0, i = 1, asked = 0;
    for (;;) {
      // A local fit costs up to ns steps: asked about every 100,000 of them.
      if (keepgoing && (asked += ns) >= 100000) {
        asked = 0;
        if (!keepgoing((iter - 1 + static_cast<double>(i) / n) / (nsteps + 1))) return false;
      }
      while (nright < n && x[at(i)] - x[at(nleft)] > x[at(nright) + 1] - x[at(i)]) {
        ++nleft;
        ++nright;
      }
      bool ok = false;
      lowest(x, y, n, x[at(i)], ys[at(i)], nleft, nright, w, iter > 1, rw, ok);
      if (!ok) ys[at(i)] = y[at(i)];
      if (last < i - 1) {
        const double denom = x[at(i)] - x[at(last)];
        for (int j = last + 1; j < i; ++j) {
          const double alpha = (x[at(j)] - x[at(last)]) / denom;
          ys[at(j)] = alpha * ys[at(i)] + (1 - alpha) * ys[at(last)];
        }
      }
      last = i;
      const double cut = x[at(last)] + delta;
      int j = last + 1;
      for (; j <= n; ++j) {
        if (x[at(j)] > cut) break;
        if (x[at(j)] == x[at(last)]) {
          ys[at(j)] = ys[at(last)];
          last = j;
        }
      }
      i = std::max(last + 1, j - 1);
      if (last >= n) break;
    }
    for (int k = 1; k <= n; ++k) res[at(k)] = y[at(k)] - ys[at(k)];
    if (iter > nsteps) break;
    for (int k = 1; k <= n; ++k) rw[at(k)] = std::fabs(res[at(k)]);
    // Six times the median absolute residual: the two middle order statistics only.
    const int hi = n / 2 + 1, lo = n - n / 2;
    std::nth_element(rw.begin() + 1, rw.begin() + hi, rw.begin() + n + 1);
    const double mhi = rw[at(hi)];
    const double mlo = lo == hi ? mhi : *std::max_element(rw.begin() + 1, rw.begin() + hi);
    const double cmad = 3 * (mhi + mlo);
    // Residuals at rounding level: weighing them would keep one or two points and bend an exact
    // fit. Judged against the spread of y about its mean, and the rounding of its values, never
    // against their size, which an offset fills (y + 1e9 turned the robustness steps off).
    if (cmad < roundinglevel) break;
    const double c9 = 0.999 * cmad, c1 = 0.001 * cmad;
    for (int k = 1; k <= n; ++k) {
      const double r = std::fabs(res[at(k)]);
      rw[at(k)] = r <= c1 ? 1.0 : r <= c9 ? (1 - (r / cmad) * (r / cmad)) * (1 - (r / cmad) * (r / cmad)) : 0.0;
    }
  }
  return true;
}

bool readpairs(const Tmyarray& arr, Pairs& p)
{
  if (arr.numcolumns != 2) {
    dialogs().error(QStringLiteral("Two columns must be selected"));
    return false;
  }
  p = Pairs{};
  p.N = arr.numrows;
  p.xorg = newvector(p.N);
  p.yorg = newvector(p.N);
  TarrayD xs(1, 0.0), rows(1, 0.0);
  for (int i = 1; i <= p.N; ++i) {
    p.xorg[at(i)] = arr.arr[at(i)][1];
    p.yorg[at(i)] = arr.arr[at(i)][2];
    if (ismissing(p.xorg[at(i)]) || ismissing(p.yorg[at(i)])) continue;
    xs.push_back(p.xorg[at(i)]);
    rows.push_back(i);
  }
  p.nomiss = static_cast<int>(xs.size()) - 1;
  if (p.nomiss < 1) {
    dialogs().error(QStringLiteral("No row has both values"));
    return false;
  }
  sortvector2(p.nomiss, xs, rows);
  p.x = std::move(xs);
  p.orgpos = std::move(rows);
  p.y = newvector(p.nomiss);
  for (int i = 1; i <= p.nomiss; ++i) p.y[at(i)] = p.yorg[static_cast<std::size_t>(p.orgpos[at(i)])];
  return true;
}

Smooth smooth(const Pairs& p, double f, const Keepgoing& keepgoing)
{
  Smooth s;
  const int n = p.nomiss;
  s.ys = newvector(n);
  s.res = newvector(n);
  TarrayD rw = newvector(n);
  s.stopped = !lowess(p.x, p.y, n, f, 2, 0, s.ys, rw, s.res, keepgoing);
  return s;
}

bool bootstrap(const Pairs& p, double f, Smooth& s, const Keepgoing& keepgoing)
{
  constexpr int B = 999;
  const int n = p.nomiss;
  double ebar = 0;
  for (int j = 1; j <= n; ++j) ebar += s.res[at(j)];
  ebar /= n;
  std::vector<double> reps(at(n) * B);  // replicate r of point j at (j - 1) B + r - 1
  // Replicates are drawn in order from the library stream, a block at a time, and smoothed side
  // by side; each writes only its own entries, so the band is the same on any number of threads.
  constexpr int block = 200;
  std::vector<TarrayD> ystar(block, newvector(n));
  // keepgoing is asked within the replicates by whichever thread smooths them, one at a time, so
  // that a stop is heard however the replicates are shared out; a no is kept for all.
  std::mutex asking;
  std::atomic<bool> stop{false};
  std::atomic<int> done{0};
  // The share asked never falls, whichever thread asks with what it saw.
  double asked = 0;
  const auto poll = [&](double fraction) {
    if (!keepgoing) return true;
    if (stop.load(std::memory_order_relaxed)) return false;
    const std::lock_guard<std::mutex> lock(asking);
    asked = std::max(asked, fraction);
    if (stop.load() || !keepgoing(asked)) {
      stop.store(true);
      return false;
    }
    return true;
  };
  const Keepgoing replicate = [&](double) { return poll(static_cast<double>(done.load()) / B); };
  for (int first = 1; first <= B; first += block) {
    const int count = std::min(block, B - first + 1);
    if (!poll(static_cast<double>(first - 1) / B)) return false;
    {
      LibraryDraws draws;
      for (int b = 0; b < count; ++b)
        for (int j = 1; j <= n; ++j) {
          const int k = std::min(n, static_cast<int>(draws.uniform() * n) + 1);
          // Residuals go onto the smooth: onto the data they would count the noise twice.
          ystar[at(b)][at(j)] = s.ys[at(j)] + s.res[at(k)] - ebar;
        }
    }
    parallelfor(count, [&](int b) {
      if (stop.load()) return;
      TarrayD ysb = newvector(n), rw = newvector(n), resb = newvector(n);
      if (!lowess(p.x, ystar[at(b)], n, f, 2, 0, ysb, rw, resb, keepgoing ? replicate : Keepgoing())) return;
      const int r = first + b;
      for (int j = 1; j <= n; ++j) reps[at(j - 1) * B + at(r - 1)] = ysb[at(j)];
      // A smooth of a few hundred points asks nothing within itself: each replicate done asks.
      poll(static_cast<double>(done.fetch_add(1)) / B);
    }, 15.0 * n * std::max(1.0, f * n)); // three passes of a local fit over f n neighbours per point
    if (stop.load()) return false;
  }
  s.bootlo = newvector(n);
  s.boothi = newvector(n);
  for (int j = 1; j <= n; ++j) {
    auto first = reps.begin() + static_cast<std::ptrdiff_t>(at(j - 1) * B);
    std::nth_element(first, first + 974, first + B);
    const double q975 = first[974];
    std::nth_element(first, first + 24, first + 974);
    const double q25 = first[24];
    s.bootlo[at(j)] = 2 * s.ys[at(j)] - q975;
    s.boothi[at(j)] = 2 * s.ys[at(j)] - q25;
  }
  s.boot = true;
  return true;
}

void fillgrid(CellGrid& g, const Tmyarray& arr, const Pairs& p, const Smooth& s)
{
  CellGridUpdate update(g);
  const int cols = s.boot ? 7 : 5;
  g.clear();
  g.setSize(p.N + 1, cols);
  g.setCell(0, 0, QString());
  g.setCell(0, 1, arr.colnames.value(0));
  g.setCell(0, 2, arr.colnames.value(1));
  g.setCell(0, 3, QStringLiteral("LOESS"));
  g.setCell(0, 4, QStringLiteral("Residual"));
  if (s.boot) {
    g.setCell(0, 5, QStringLiteral("2.5 percentile"));
    g.setCell(0, 6, QStringLiteral("97.5 percentile"));
  }
  std::vector<double> values;
  values.reserve(at(p.nomiss) * at(cols - 1));
  for (int i = 1; i <= p.nomiss; ++i) {
    g.setCell(i, 0, arr.rownames.value(static_cast<int>(p.orgpos[at(i)]) - 1));
    values.insert(values.end(), {p.x[at(i)], p.y[at(i)], s.ys[at(i)], s.res[at(i)]});
    if (s.boot) values.insert(values.end(), {s.bootlo[at(i)], s.boothi[at(i)]});
  }
  g.setNumbers(1, 1, p.nomiss, cols - 1, std::move(values), 15);
}

void plot(grcontextP grc, const Tmyarray& arr, const Pairs& p, const Smooth& s, bool points, bool labels, bool flip)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = arr.colnames.value(flip ? 1 : 0);
  grc->ylabeltext = arr.colnames.value(flip ? 0 : 1);
  grsetscale(grc);
  if (s.boot) {
    graddpolyline(grc, p.x, s.bootlo, 2, 0xFF0000FFu, TStrokeDash::Solid, flip);
    graddpolyline(grc, p.x, s.boothi, 2, 0xFF0000FFu, TStrokeDash::Solid, flip);
  }
  graddpolyline(grc, p.x, s.ys, 2, 0xFFFF0000u, TStrokeDash::Solid, flip);
  if (points) grplotsymbols(grc, p.xorg, p.yorg, 1, arr.rowsymbols, arr.rowcolors, flip);
  graddlabels(grc, p.xorg, p.yorg, 0xFF0000FFu, arr.rownames, labels, flip);
  grautoscale(grc, flip, !flip);
}

} // namespace loess
