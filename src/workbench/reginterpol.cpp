/*
 * Resamples a series, whose positions stand in the first selected column, at evenly spaced
 * positions. prepare comes first: it fills a Series with the sorted positions and the row each
 * came from. rowsforspacing or spacingforrows then derives the row count from the spacing or the
 * reverse, and compute takes both, calls interpolate for each further column at each new position
 * and writes the result over the old rows. The arrays count from 1.
 */
#include "workbench/reginterpol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/sorting.h"
#include "workbench/datasheet.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/sheetcommands.h"
#include "workbench/sheetresults.h"
#include "workbench/workbook.h"

namespace reginterpol {

namespace {

// lo and hi with x[lo] <= a < x[hi] inside the range, M - 1 and M at and beyond its end.
void interval(const TarrayD& x, int M, double a, int& lo, int& hi)
{
  const auto first = x.begin() + 1, last = x.begin() + 1 + M;
  // The first position above a is the upper end, so an a equal to x[3] lies in the interval from 3
  // to 4.
  int k = static_cast<int>(std::upper_bound(first, last, a) - x.begin());
  if (k > M) k = M;
  if (k < 2) k = 2;   // only before the first position, which the resampling never asks for
  lo = k - 1;
  hi = k;
}

// The parabola through three neighbouring points from p1, written around the middle one: m is the
// curvature term, s the slope at x2. Points (1,1), (2,4), (3,9) give m = 1 and s = 4, so a = 4
// yields 16.
double parabola(const TarrayD& x, const TarrayD& y, int p1, double a)
{
  const double x1 = x[p1], x2 = x[p1 + 1], x3 = x[p1 + 2];
  const double y1 = y[p1], y2 = y[p1 + 1], y3 = y[p1 + 2];
  const double o = (y3 - y2) / (x3 - x2);
  const double m = (o - (y1 - y2) / (x1 - x2)) / (x3 - x1);
  const double s = x3 + x1 >= 2 * x2 ? o - m * (x3 - x2) : (y2 - y1) / (x2 - x1) + m * (x2 - x1);
  return y2 + (a - x2) * (s + m * (a - x2));
}

} // namespace

bool prepare(Tmyarray& arr, Series& s)
{
  s = Series{};
  if (!arr.sheetrows.empty()) {
    // The new series fills rows one after another from the first: rows left out between picked
    // ones would be overwritten.
    dialogs().error(QStringLiteral("Select rows that follow one another: the interpolated series replaces them"));
    return false;
  }
  fillmissingmeans(arr.arr);
  s.M = arr.numrows;
  s.N = arr.numcolumns;
  if (s.N < 2) {
    dialogs().error(QStringLiteral("Need at least two selected columns"));
    return false;
  }
  if (s.M < 2) {
    dialogs().error(QStringLiteral("At least two rows required"));
    return false;
  }
  s.xvals = newvector(s.M);
  s.index = newvector(s.M);
  for (int i = 1; i <= s.M; ++i) {
    s.xvals[i] = arr.arr[static_cast<std::size_t>(i)][1];
    s.index[i] = i;
  }
  // index moves along with the positions: 3, 1, 2 become 1, 2, 3 with index 2, 3, 1, by which
  // compute finds the row of each value.
  sortvector2(s.M, s.xvals, s.index);
  // Equal positions leave an interval of no width to interpolate in.
  const double scale = std::max(std::fabs(s.xvals[1]), std::fabs(s.xvals[s.M]));
  // Sorted, equal positions are neighbours. The limit is relative: with positions up to 1000, a
  // gap of 1e-9 or less counts as equal.
  for (int i = 2; i <= s.M; ++i) {
    if (s.xvals[i] - s.xvals[i - 1] <= 1e-12 * scale) {
      dialogs().error(QStringLiteral("The positions in the first column must all be different"));
      return false;
    }
  }
  s.meandt = (s.xvals[s.M] - s.xvals[1]) / (s.M - 1);
  return true;
}

double interpolate(Method method, const TarrayD& x, const TarrayD& y, int M, double a, double meandt, double newdt)
{
  int lo, hi;
  interval(x, M, a, lo, hi);
  switch (method) {
  case Method::Nearest:
    if (a >= x[M]) return y[M];
    return std::fabs(x[lo] - a) < std::fabs(x[hi] - a) ? y[lo] : y[hi];
  case Method::Linear: return y[lo] + (y[hi] - y[lo]) * (a - x[lo]) / (x[hi] - x[lo]);
  case Method::Quadratic:
    if (lo == 1) return parabola(x, y, 1, a);
    if (hi == M) return parabola(x, y, M - 2, a);
    // Of the two parabolas that cover the interval, the one whose outer point lies nearer to a is
    // taken.
    return std::fabs(x[lo - 1] - a) < std::fabs(x[hi + 1] - a) ? parabola(x, y, lo - 1, a) : parabola(x, y, lo, a);
  case Method::Antialiasing: {
    static const std::array<double, 51> hamming = [] {
      std::array<double, 51> w{};
      for (int t = 1; t <= 50; ++t) w[static_cast<std::size_t>(t)] = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * (t - 1) / 49);
      return w;
    }();
    const double w = std::max(newdt, meandt);
    // The wider of the two spacings sets the cutoff, so a coarser new series is smoothed before it
    // is sampled.
    const double omega = std::numbers::pi / w;
    double v = 0;
    for (int t = 1; t <= 50; ++t) {
      const int i = lo + t - 25;
      if (i < 2 || i > M - 1) continue;
      // sin(arg) / arg would be 0 / 0 here; its limit is 1.
      if (x[i] == a) {
        v += y[i];
      } else {
        const double arg = omega * (x[i] - a);
        v += y[i] * hamming[t] * std::sin(arg) / arg;
      }
    }
    // The widened kernel sums over more samples, so the gain is taken back: from spacing 1 to 2, v
    // is halved.
    if (newdt > meandt) v *= meandt / newdt;
    return v;
  }
  }
  return 0;
}

bool rowsforspacing(const Series& s, double newdt, int firstrow, int& newM)
{
  if (!(newdt > 0)) {
    dialogs().error(QStringLiteral("The spacing must be above 0"));
    return false;
  }
  // A span of 10 at spacing 3 gives 4 rows, at 0, 3, 6 and 9; the last position may fall short of
  // the old end.
  const double count = std::floor((s.xvals[s.M] - s.xvals[1]) / newdt) + 1;
  // The cap keeps the cast defined for a tiny spacing; newM is cast only once the sheet can hold
  // the count.
  if (!sheetcanhold(firstrow + static_cast<long long>(std::min(count, 1e12)) + 1, 1)) return false;
  newM = static_cast<int>(count);
  return true;
}

bool spacingforrows(const Series& s, int newM, int firstrow, double& newdt)
{
  if (newM < 2) {
    dialogs().error(QStringLiteral("Invalid N value"));
    return false;
  }
  if (!sheetcanhold(firstrow + static_cast<long long>(newM) + 1, 1)) return false;
  // Both ends are kept: 5 rows over a span of 10 are 2.5 apart.
  newdt = (s.xvals[s.M] - s.xvals[1]) / (newM - 1);
  return true;
}

bool compute(Workbook& book, const Tmyarray& arr, const Series& s, Method method, int newM, double newdt)
{
  if (method == Method::Quadratic && s.M < 3) {
    dialogs().error(QStringLiteral("Quadratic interpolation needs at least three rows"));
    return false;
  }
  if (newM < 1 || s.M < 2 || s.N < 2) return false;
  SheetResults results(book);
  SheetGrid& g = results.grid();
  const int oldrows = g.rowcount();
  if (oldrows < arr.firstrow + newM && !sheetcanhold(arr.firstrow + static_cast<long long>(newM) + 1, g.colcount()))
    return false;

  // The variables in the order of the sorted positions.
  TarrayDD ys(static_cast<std::size_t>(s.N) + 1);
  // The values come from arr, not from the grid, so clearing the old cells below loses nothing.
  for (int c = 2; c <= s.N; ++c) {
    ys[static_cast<std::size_t>(c)] = newvector(s.M);
    for (int i = 1; i <= s.M; ++i)
      ys[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = arr.arr[static_cast<std::size_t>(s.index[i])][static_cast<std::size_t>(c)];
  }

  // All old rows are emptied first, or a shorter new series would leave the tail of the old one
  // beneath it.
  for (int c = 1; c <= s.N; ++c)
    for (int r = arr.firstrow; r < arr.firstrow + s.M; ++r) g.setcell(r, arr.datacolnums[static_cast<std::size_t>(c)], {});
  if (oldrows < arr.firstrow + newM) {
    g.resize(arr.firstrow + newM + 1, g.colcount());
    for (int r = oldrows; r < arr.firstrow + newM; ++r) {
      g.setcell(r, 1, "Black");
      g.setcell(r, 2, "Dot");
      g.setcell(r, 3, std::to_string(r - 2));
    }
  }

  double a = s.xvals[1];
  for (int j = 1; j <= newM; ++j) {
    const int r = arr.firstrow + j - 1;
    results.put(r, arr.datacolnums[1], a);
    for (int c = 2; c <= s.N; ++c)
      results.put(r, arr.datacolnums[static_cast<std::size_t>(c)],
                  interpolate(method, s.xvals, ys[static_cast<std::size_t>(c)], s.M, a, s.meandt, newdt));
    a += newdt;
  }
  return results.commit();
}

} // namespace reginterpol
