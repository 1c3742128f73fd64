/*
 * Turns a similarity matrix, indexed from 1, into a correlogram, its spectrum and a scalogram, and
 * writes these to grids and graphs. correlogram() averages the matrix along its diagonals and
 * computespec() works on those averages, while computearch() goes back to the matrix and smooths
 * each diagonal. A computation that keepgoing stops returns an empty result. Callers must check
 * for this before passing it on, because the later steps derive their lengths from the size of the
 * vectors.
 */
#include "analyses/timeseries/mantelcorr.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "graphics/grmatrix.h"
#include "graphics/grseries.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

namespace mantelcorr {

TarrayD correlogram(const TarrayDD& cmat, int M, const std::function<bool(double)>& keepgoing)
{
  const int K = M / 2;
  // Row by row, not down the diagonals: each lag still sums its pairs in the order of j, and a
  // matrix of thousands of rows is read in the order it is stored.
  std::vector<double> s(static_cast<std::size_t>(K) + 1, 0.0);
  for (int i = 1; i <= M; ++i) {
    const TarrayD& row = cmat[static_cast<std::size_t>(i)];
    // Reads the lower triangle alone, at most K columns left of the diagonal. With M = 5 and K =
    // 2, row 5 adds its columns 3, 4 and 5 to lags 2, 1 and 0.
    for (int j = std::max(1, i - K); j <= i; ++j) s[static_cast<std::size_t>(i - j)] += row[static_cast<std::size_t>(j)];
    if (keepgoing && !keepgoing(static_cast<double>(i) / M)) return {};
  }
  TarrayD r = newvector(K + 1);
  // Lag k has M - k pairs. As k stops at M div 2, the divisor stays above zero for M of at least
  // 1. Element 0 of the result is not a lag.
  for (int k = 0; k <= K; ++k) r[static_cast<std::size_t>(k) + 1] = s[static_cast<std::size_t>(k)] / (M - k);
  return r;
}

// Needs a non-empty r, since element 0 is skipped when copying. L is the number of lags, M div 2 +
// 1.
TarrayD computespec(const TarrayD& r, const std::function<bool(double)>& keepgoing)
{
  const int L = static_cast<int>(r.size()) - 1;
  std::vector<double> c(r.begin() + 1, r.end());
  double mean = 0;
  for (double v : c) mean += v;
  mean /= L;
  // Without the mean removed, frequency 0 would show the general level of similarity; now it is
  // zero up to rounding.
  for (double& v : c) v -= mean;
  constexpr double pi = 3.141592653589793;
  TarrayD specy = newvector(L - 1);
  for (int f = 0; f <= L - 2; ++f) {
    if (keepgoing && f % 64 == 0 && !keepgoing(static_cast<double>(f) / L)) return {};
    double s = 0;
    // f counts half cycles over the L lags, so the period is 2 L / f lags: with L = 10, f = 2 is
    // one full wave over 10 lags.
    for (int j = 1; j <= L; ++j) s += c[static_cast<std::size_t>(j - 1)] * std::cos(pi * f * (j - 1) / L);
    specy[static_cast<std::size_t>(f) + 1] = std::abs(s / L);
  }
  return specy;
}

// Builds the scalogram in three passes: the colour limits from the unsmoothed similarities, a
// table filled with missing values, then one smoothed row per separation. If it is stopped, the
// limits may be incomplete.
TarrayDD computearch(const TarrayDD& cmat, int M, double& minsim, double& maxsim,
                     const std::function<bool(double)>& keepgoing)
{
  minsim = std::numeric_limits<double>::infinity();
  maxsim = -std::numeric_limits<double>::infinity();
  // The scan and the table (as large as the matrix) ask to stop too, every 256 rows.
  const auto going = [&](int i) { return !keepgoing || i % 256 != 0 || keepgoing(0); };
  for (int i = 1; i <= M; ++i) {
    if (!going(i)) return {};
    for (int j = 1; j <= M - 1; ++j) {
      const double v = cmat[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      if (v < minsim) minsim = v;
      if (v > maxsim) maxsim = v;
    }
  }
  TarrayDD w2(static_cast<std::size_t>(M) + 1);
  w2[0] = newvector(M);
  for (int i = 1; i <= M; ++i) {
    if (!going(i)) return {};
    // Positions that no pair reaches keep this value, so short diagonals leave the ends of their
    // row missing. Row M stays missing throughout, as no two rows are M apart.
    w2[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(M) + 1, MISSING_VALUE);
    w2[static_cast<std::size_t>(i)][0] = 0;
  }
  // The pairs at separation d lie on one diagonal of the matrix, pair (j + d, j) at the position
  // p = (2 j + d) div 2: a run of positions without gaps, smoothed on its own. Separations are
  // independent and run on threads; their cost grows with d (M - d).
  const double total = static_cast<double>(M) * M * M / 6 + 1;
  std::atomic<bool> stop{false};
  std::atomic<double> done{0};
  std::mutex asking;
  parallelfor(M, [&](int t) {
    if (stop.load(std::memory_order_relaxed)) return;
    // For M = 10 and d = 3 the run is positions 2 to 8, the 7 pairs j = 1 to 7 with p = j + 1. At
    // d = M it is empty and the task returns.
    const int d = t + 1, first = 1 + d / 2, last = M - d + d / 2; // the run of positions
    if (last < first) return;
    std::vector<double> run(static_cast<std::size_t>(last - first + 1));
    for (int j = 1; j <= M - d; ++j) run[static_cast<std::size_t>(j - 1)] = cmat[static_cast<std::size_t>(j + d)][static_cast<std::size_t>(j)];
    // Each task writes to the row of its own separation, so the table needs no lock.
    double* out = w2[static_cast<std::size_t>(d)].data();
    // Here d / 4 is 0: the window would hold the position alone, so the values are copied.
    if (d <= 3) {
      for (int p = first; p <= last; ++p) out[p] = run[static_cast<std::size_t>(p - first)];
    } else {
      // The weights depend only on the offset along the series.
      const int h = d / 4;
      std::vector<double> weight(2 * static_cast<std::size_t>(h) + 1);
      for (int o = -h; o <= h; ++o) {
        // The width grows with the separation. For d = 10, h is 2 and the scale 2.5, so the
        // outermost weight has z = 0.8. The constant factor in the weight cancels in s / sw.
        const double z = o / (d / 4.0);
        weight[static_cast<std::size_t>(o + h)] = std::exp(-z * z) / 0.2;
      }
      for (int p = first; p <= last; ++p) {
        // A missing similarity stays missing rather than being filled from its neighbours. For the
        // others the window includes the position itself, so sw is above zero.
        if (ismissing(run[static_cast<std::size_t>(p - first)])) continue;
        double sw = 0, s = 0;
        // The window is cut at the ends of the run, and dividing by sw makes up for the weights
        // lost there.
        for (int q = std::max(first, p - h); q <= std::min(last, p + h); ++q) {
          const double v = run[static_cast<std::size_t>(q - first)];
          if (ismissing(v)) continue;
          const double wt = weight[static_cast<std::size_t>(q - p + h)];
          sw += wt;
          s += wt * v;
        }
        out[p] = s / sw;
      }
    }
    if (keepgoing) {
      const double cost = static_cast<double>(M - d) * (d / 2 + 1);
      const double sofar = done.fetch_add(cost) + cost;
      // keepgoing is called from worker threads, so the lock lets in one at a time, and it is not
      // asked again after a refusal. The share is taken before the lock, so shares can arrive out
      // of order.
      const std::lock_guard lock(asking);
      if (!stop.load() && !keepgoing(sofar / total)) stop.store(true);
    }
  }, 4 * total / M);
  // Separations not yet started were skipped, so the table has gaps and is dropped.
  if (stop.load()) return {};
  return w2;
}

namespace {

QString g5(double v) { return QString::fromStdString(formatresult(v, 5)); }

} // namespace

void filltable(CellGrid& grid, const TarrayD& r)
{
  CellGridUpdate update(grid);
  // r has an unused element 0 and K + 1 lags, hence the 2; the grid adds a heading row to the
  // lags.
  const int K = static_cast<int>(r.size()) - 2;
  grid.setSize(0, 0);
  grid.setSize(K + 2, 2);
  grid.setCell(0, 0, QStringLiteral("Lag"));
  grid.setCell(0, 1, QStringLiteral("Similarity"));
  for (int k = 0; k <= K; ++k) {
    grid.setCell(k + 1, 0, QString::number(k));
    grid.setCell(k + 1, 1, g5(r[static_cast<std::size_t>(k) + 1]));
  }
}

void specfilltable(CellGrid& grid, const TarrayD& specy)
{
  CellGridUpdate update(grid);
  const int F = static_cast<int>(specy.size()) - 1;
  grid.setSize(0, 0);
  grid.setSize(F + 1, 2);
  grid.setCell(0, 0, QStringLiteral("Frequency"));
  grid.setCell(0, 1, QStringLiteral("Power"));
  for (int f = 0; f < F; ++f) {
    grid.setCell(f + 1, 0, QString::number(f));
    grid.setCell(f + 1, 1, g5(specy[static_cast<std::size_t>(f) + 1]));
  }
}

void redrawcorr(grcontextP grc, const TarrayD& r, int style)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabels = false;
  grc->xlabeltext = QStringLiteral("Lag");
  grc->ylabeltext = QStringLiteral("Mean similarity");
  grsetscale(grc);
  constexpr TAlphaColor blue = 0xFF0000FFu;
  // Styles other than 1 and 2 draw a line, including the 0 that stands for no choice in the form.
  if (style == 1)
    grbarseries(grc, r, 0, 1, 1, TarrayCol(r.size(), blue), false);
  else if (style == 2)
    grdotseries(grc, r, 0, blue, false);
  else
    grlineseries(grc, r, 0, blue, TStrokeDash::Solid, false);
  grautoscale(grc, false, true);
  grsetscale(grc);
}

void redrawspec(grcontextP grc, const TarrayD& specy)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabels = false;
  grc->xlabeltext = QStringLiteral("Frequency");
  grc->ylabeltext = QStringLiteral("Power");
  grsetscale(grc);
  grlineseries(grc, specy, 0, 0xFF0000FFu, TStrokeDash::Solid, false);
  grautoscale(grc, false, true);
  grsetscale(grc);
}

bool redrawarch(grcontextP grc, const TarrayDD& w2, int M, double minsim, double maxsim, const std::function<bool()>& going)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabels = false;
  grc->xlabeltext = QStringLiteral("Position");
  grc->ylabeltext = QStringLiteral("Distance");
  grc->negativey = true;
  // A false result ends the drawing only if `going` now refuses too; otherwise the scales are
  // still set.
  if (!graddmatrix(grc, w2, 0, -M, M, 0, 0, grmatrixnoclip, false, going) && going && !going()) return false;
  grc->colorscale = true;
  // The limits come from the similarities before smoothing, and the axes are fixed by M instead of
  // being fitted as in the other two graphs.
  grc->colorscalemin = minsim;
  grc->colorscalemax = maxsim;
  grc->xscalestart = 0;
  grc->xscaleend = M;
  grc->yscalestart = -M;
  grc->yscaleend = 0;
  grsetscale(grc);
  return true;
}

} // namespace mantelcorr
