/*
 * Fits a bell-shaped response along the gradient in column 1 to each further column, and turns the
 * fits into a table and a graph. compute reads the gradient and its range, then hands the complete
 * rows of each taxon to fittaxon on several threads; filltable and plot work from the finished
 * Result. Rows and columns count from 1, so taxon t sits in data column t + 1, at colnames index t
 * and at taxa[t - 1]. A stopped run returns before the taxa are named.
 */
#include "analyses/curvefit/speciespack.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "analyses/curvefit/nonlinear.h"
#include "graphics/grbasics.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/hotloops.h"
#include "numerics/levenberg.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

namespace speciespack {

const char* const notcomputable = notcomputabletext;
const char* const notconverged = "not converged";

QString check(const Tmyarray& arr)
{
  return arr.numcolumns < 2 ? QStringLiteral("At least two columns required") : QString();
}

Taxon fittaxon(const TarrayD& x, const TarrayD& y, int k, const std::function<bool()>& going)
{
  Taxon t;
  t.k = k;
  // The early returns below leave this status standing; a fit that was tried replaces or clears
  // it.
  t.status = QString::fromLatin1(notcomputable);
  if (k < 1) return t;
  double maximum = -std::numeric_limits<double>::infinity(), sxy = 0, sy = 0, sabs = 0;
  for (int i = 1; i <= k; ++i) {
    maximum = std::max(maximum, y[i]);
    sxy += x[i] * y[i];
    sy += y[i];
    sabs += std::fabs(y[i]);
  }
  // Abundances that cancel to rounding level have no weighted mean.
  if (std::fabs(sy) <= 1e-12 * sabs) return t;
  // The starting optimum is the mean gradient value weighted by abundance: x = 1, 2, 3 with y = 1,
  // 2, 1 gives 8 / 4 = 2.
  const double u = sxy / sy;
  // The deviations times a power of two near their size: their squares neither vanish nor
  // overflow for gradients in small or large units.
  double big = 0;
  for (int i = 1; i <= k; ++i)
    if (y[i] > 0) big = std::max(big, std::fabs(x[i] - u));
  const double f = binaryscale(big);
  double ss = 0, xscale = 0;
  int e = 0;
  for (int i = 1; i <= k; ++i)
    if (y[i] > 0) {
      const double d = (x[i] - u) * f;
      ss += d * d;
      xscale = std::max(xscale, std::fabs(x[i]));
      ++e;
    }
  // Without a positive abundance there is no spread to take, and the next line would divide by
  // zero.
  if (e == 0) return t;
  // Root mean square deviation of the rows with positive abundance, not weighted by it; dividing
  // by f undoes the scaling. For x = 1, 2, 3 around u = 2 it is sqrt(2 / 3), about 0.816.
  const double tol = std::sqrt(ss / e) / f;
  // Stored before the next check, so a taxon refused there still carries its starting values.
  t.start[0] = maximum;
  t.start[1] = u;
  t.start[2] = tol;
  // Positive abundances at a single gradient value: a curve of no width.
  if (tol <= 1e-12 * xscale || k < 3) return t;
  std::vector<double> p{maximum, u, tol, 0.0};
  levenbergresult res;
  levenbergsettings s = levenbergdefaults;
  levenbergfit(3, p, x, y, k, 8, s, res, 0, going);
  t.stopcode = res.stopcode;
  // A converged stop code is not enough: plot divides by the tolerance, so a zero or non-finite
  // parameter counts as a failed fit.
  if (!nonlinear::converged(res.stopcode) || !std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]) ||
      p[2] == 0) {
    t.status = QString::fromLatin1(notconverged);
    return t;
  }
  t.maximum = p[0];
  t.optimum = p[1];
  // The model uses the square of the tolerance, so its sign carries nothing.
  t.tolerance = std::fabs(p[2]);
  t.computed = true;
  t.status.clear();
  return t;
}

Result compute(const Tmyarray& arr, const std::function<bool(double)>& keepgoing)
{
  Result r;
  r.M = arr.numrows;
  r.N = arr.numcolumns - 1;
  r.tvec = newvector(r.M);
  r.minx = std::numeric_limits<double>::infinity();
  r.maxx = -std::numeric_limits<double>::infinity();
  for (int i = 1; i <= r.M; ++i) {
    r.tvec[i] = arr.arr[i][1];
    if (ismissing(r.tvec[i])) continue;
    r.minx = std::min(r.minx, r.tvec[i]);
    r.maxx = std::max(r.maxx, r.tvec[i]);
  }
  // Sized before the threads start, so each one writes its own element and the vector never moves
  // under them.
  r.taxa.resize(static_cast<std::size_t>(std::max(r.N, 0)));
  // A taxon on each thread; every thread asks to go on within its fit too (a fit over many rows
  // is long for a stop to wait), and a stop leaves the fits unfinished and the taxa not begun.
  std::atomic<bool> stop{false};
  std::atomic<int> done{0};
  // Once stop is set the answer is false without asking keepgoing again, which ends the other
  // threads too. The share counts finished taxa: 3 of 12 gives 0.25.
  const std::function<bool()> going = [&] {
    if (stop.load(std::memory_order_relaxed)) return false;
    if (keepgoing && !keepgoing(static_cast<double>(done.load(std::memory_order_relaxed)) / r.N)) stop = true;
    return !stop.load(std::memory_order_relaxed);
  };
  parallelfor(r.N, [&](int t) {
    if (!going()) return;
    TarrayD x = newvector(0), y = newvector(0);
    for (int i = 1; i <= r.M; ++i) {
      // t counts from 0 here, so t = 0 reads column 2, the first one after the gradient.
      const double a = arr.arr[i][t + 2];
      if (ismissing(r.tvec[i]) || ismissing(a)) continue;
      x.push_back(r.tvec[i]);
      y.push_back(a);
    }
    Taxon& taxon = r.taxa[static_cast<std::size_t>(t)];
    taxon = fittaxon(x, y, highindex(x), going);
    ++done;
  }, 2000.0 * r.M); // a Levenberg-Marquardt fit of some tens of iterations over the rows
  if (stop) return r;
  for (int t = 1; t <= r.N; ++t) r.taxa[static_cast<std::size_t>(t - 1)].name = arr.colnames.value(t);
  return r;
}

void filltable(CellGrid& g, const Result& r)
{
  CellGridUpdate update(g);
  g.setSize(0, 0);
  g.setSize(4, r.N + 1);
  g.setCell(1, 0, QStringLiteral("Optimum"));
  g.setCell(2, 0, QStringLiteral("Tolerance"));
  g.setCell(3, 0, QStringLiteral("Maximum"));
  for (int t = 1; t <= r.N; ++t) {
    const Taxon& x = r.taxa[static_cast<std::size_t>(t - 1)];
    g.setCell(0, t, x.name);
    const double v[3] = {x.optimum, x.tolerance, x.maximum};
    // A taxon that was not computed shows its status in all three number columns.
    for (int k = 0; k < 3; ++k)
      g.setCell(k + 1, t, x.computed ? QString::fromStdString(formatresult(v[k], 5)) : x.status);
  }
}

void plot(grcontextP grc, const Tmyarray& arr, const Result& r, int taxon, bool flip)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabeltext = arr.colnames.value(0);
  grc->ylabeltext = QStringLiteral("Abundance");
  grc->flipaxes = flip;
  TAlphaColor palette[grpalettesize];
  grpalette(palette);
  grsetscale(grc);
  TarrayD cx = newvector(200), cy = newvector(200);
  // The 200 points run from minx at i = 1 to maxx at i = 200, in 199 equal steps.
  for (int i = 1; i <= 200; ++i) cx[i] = r.minx + (i - 1) / 199.0 * (r.maxx - r.minx);
  auto curve = [&](const Taxon& t) {
    for (int i = 1; i <= 200; ++i) {
      const double z = (cx[i] - t.optimum) / t.tolerance;   // in tolerances: no square overflows
      cy[i] = t.maximum * std::exp(-z * z / 2);
    }
  };
  // A number outside 1..N, such as the -1 of a combo box without a selection, also draws all
  // curves.
  if (taxon <= 0 || taxon > r.N) {
    grc->title.clear();
    grc->legend = true;
    grc->legendstringlist.clear();
    grc->legendcolors.assign(1, 0);
    for (int j = 1; j <= r.N; ++j) {
      const Taxon& t = r.taxa[static_cast<std::size_t>(j - 1)];
      if (!t.computed) continue;
      // The colour follows the column and not the count of curves drawn, so a taxon keeps its
      // colour when another one fails to fit.
      const TAlphaColor color = palette[(j - 1) % grpalettesize];
      curve(t);
      graddpolyline(grc, cx, cy, 1, color, TStrokeDash::Solid, flip);
      grc->legendstringlist << t.name;
      grc->legendcolors.push_back(color);
    }
  } else {
    const Taxon& t = r.taxa[static_cast<std::size_t>(taxon - 1)];
    grc->title = t.name;
    grc->legend = false;
    if (t.computed) {
      curve(t);
      graddpolyline(grc, cx, cy, 1, 0xFFFF0000u, TStrokeDash::Solid, flip);
    }
    // The points are drawn even when the fit failed and there is no curve.
    TarrayD a = newvector(r.M);
    for (int i = 1; i <= r.M; ++i) a[i] = arr.arr[i][taxon + 1];
    grplotsymbols(grc, r.tvec, a, 1, arr.rowsymbols, arr.rowcolors, flip);
  }
  grautoscale(grc, flip, !flip);
}

} // namespace speciespack
