/*
 * Estimates how far each taxon's range may extend beyond its observed ends, using the sizes of the
 * gaps between its levels. compute sorts the levels, sorts the gaps between neighbours, and lets
 * ranks choose which gap serves as the lower and the upper bound at each confidence level. The
 * bounds go both to a text grid and to a Result. columnsplot later draws that Result over the same
 * columns, so the two must come from the same call.
 */
#include "analyses/stratigraphy/rangefree.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/grdrawers.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"

namespace rangefree {

namespace {

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

constexpr TAlphaColor black = 0xFF000000;

} // namespace

// lngamma9(n + 1) stands for ln n!, so this is ln n! - ln (n - r)! - ln r!.
double LnPermute(int n, int r) { return lngamma9(n + 1) - lngamma9(n - r + 1) - lngamma9(r + 1); }

namespace {

// lngamma9(j) for j = 0..N + 1: the logs of the binomial coefficients of N, for every level.
std::vector<double> lngammas(int N)
{
  // ranks reads indices up to N + 1, hence N + 2 entries.
  std::vector<double> lg(ix(N) + 2);
  for (int j = 0; j <= N + 1; ++j) lg[ix(j)] = lngamma9(j);
  return lg;
}

// Adds up binomial probabilities from i = 0 and notes where the sum crosses gamma and 1 - gamma.
// For N = 10, C = 0.5 and gamma = 0.025 the sums are 0.011 at 1 and 0.055 at 2, so xlow = 1; they
// are 0.945 at 7 and 0.989 at 8, so xup = 8.
void ranks(const std::vector<double>& lg, double C, double gamma, int N, int& xlow, int& xup)
{
  xlow = -1;
  xup = N + 1;
  double S = 0;
  const double logC = C > 0 ? std::log(C) : 0, log1C = C < 1 ? std::log1p(-C) : 0;
  for (int i = 0; i <= N; ++i) {
    // In logs: the binomial coefficient of thousands of levels overflows, its powers vanish.
    const double lnC = C > 0 ? i * logC : (i == 0 ? 0 : -HUGE_VAL);
    // At C = 1 only the term i = N survives; the special case avoids 0 times minus infinity, which
    // would be NaN.
    const double ln1C = C < 1 ? (N - i) * log1C : (i == N ? 0 : -HUGE_VAL);
    S += std::exp(lg[ix(N + 1)] - lg[ix(N - i + 1)] - lg[ix(i + 1)] + lnC + ln1C);
    if (S < gamma && i > xlow) xlow = i;
    if (S > 1 - gamma && i < xup) {
      // The sum only grows from here: neither rank changes again.
      xup = i;
      break;
    }
  }
}

} // namespace

void computeranks(double C, double gamma, int N, int& xlow, int& xup) { ranks(lngammas(N), C, gamma, N, xlow, xup); }

bool compute(const std::vector<Column>& columns, CellGrid& g, Result& r, int& failed)
{
  const int cols = static_cast<int>(columns.size());
  r = Result{};
  r.cols = cols;
  for (int k = 0; k < 3; ++k) {
    r.lo[k] = newvector(cols);
    r.hi[k] = newvector(cols);
  }
  CellGridUpdate update(g);
  g.clear();
  // One heading row plus four rows for each of three levels; two label columns come before the
  // taxa, so taxon i sits in grid column i + 1.
  g.setSize(13, cols + 2);
  const QString captions[3] = {QStringLiteral("C=0.5"), QStringLiteral("C=0.8"), QStringLiteral("C=0.95")};
  const QString rows[4] = {QStringLiteral("Lower rank"), QStringLiteral("Upper rank"), QStringLiteral("Lower bound"),
                           QStringLiteral("Upper bound")};
  for (int k = 0; k < 3; ++k) {
    g.setCell(1 + 4 * k, 0, captions[k]);
    for (int q = 0; q < 4; ++q) g.setCell(1 + 4 * k + q, 1, rows[q]);
  }
  const double levels[3] = {0.5, 0.8, 0.95};
  const double gamma = (1 - 0.95) * 0.5;
  failed = 0;
  for (int i = 1; i <= cols; ++i) {
    const Column& c = columns[ix(i - 1)];
    const int n = static_cast<int>(c.values.size());
    if (n < minlevels) {
      failed = i;
      return false;
    }
    std::vector<double> v = c.values;
    std::sort(v.begin(), v.end());
    const int N = n - 1;
    std::vector<double> gaps(ix(N) + 1);
    for (int j = 1; j <= N; ++j) gaps[ix(j)] = v[ix(j)] - v[ix(j - 1)];
    // Gaps are numbered from 1, and slot 0 is kept out of the sort so that a rank can index the
    // array directly.
    std::sort(gaps.begin() + 1, gaps.end());
    const int gc = i + 1;
    g.setCell(0, gc, c.name);
    const std::vector<double> lg = lngammas(N);
    for (int k = 0; k < 3; ++k) {
      int xlow = 0, xup = 0;
      ranks(lg, levels[k], gamma, N, xlow, xup);
      const int row = 1 + 4 * k;
      // No cumulative probability fell below gamma, so no gap qualifies and the lower bound is
      // zero. With N = 5 at C = 0.5 the first sum is 0.031, already above 0.025.
      if (xlow == -1) {
        g.setCell(row, gc, QStringLiteral("*"));
        g.setCell(row + 2, gc, QStringLiteral("0"));
        r.lo[k][ix(i)] = 0;
      } else {
        g.setCell(row, gc, QString::number(xlow + 1));
        r.lo[k][ix(i)] = gaps[ix(xlow + 1)];
        g.setCell(row + 2, gc, QString::fromStdString(formatresult(r.lo[k][ix(i)], 15)));
      }
      // xup = N would take the gap past the largest: there is no upper bound.
      if (xup >= N) {
        g.setCell(row + 1, gc, QStringLiteral("*"));
        g.setCell(row + 3, gc, QStringLiteral("*"));
        // Gaps between sorted levels cannot be negative, so -1 is free to mean no upper bound;
        // columnsplot tests for it.
        r.hi[k][ix(i)] = -1;
      } else {
        g.setCell(row + 1, gc, QString::number(xup + 1));
        r.hi[k][ix(i)] = gaps[ix(xup + 1)];
        g.setCell(row + 3, gc, QString::fromStdString(formatresult(r.hi[k][ix(i)], 15)));
      }
    }
  }
  return true;
}

void columnsplot(grcontextP grc, const std::vector<Column>& columns, const Result& r, int k)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabels = true;
  grc->xlabelstringlist.clear();
  for (const Column& c : columns) grc->xlabelstringlist << c.name;
  grc->M = r.cols;
  grsetscale(grc);
  const double pen = grc->penwidth;
  for (int i = 1; i <= r.cols; ++i) {
    // With k = -1 both bounds are zero and the marks fall on the observed ends themselves.
    const double a = k >= 0 ? r.lo[k][ix(i)] : 0, c = k >= 0 ? r.hi[k][ix(i)] : 0;
    double e = 2147483647, f = -2147483647;
    for (double v : columns[ix(i - 1)].values) {
      gradddot(grc, i, v, 1, black);
      e = std::min(e, v);
      f = std::max(f, v);
    }
    auto line = [&](double x1, double y1, double x2, double y2) { graddline(grc, x1, y1, x2, y2, 2, black, TStrokeDash::Solid, pen); };
    // Below the lowest level, one tick marks the lower bound and another the upper, joined by a
    // line. For a lowest level of 10 with bounds 2 and 5 the ticks stand at 8 and 5.
    line(i - 0.1, e - a, i + 0.1, e - a);
    if (c != -1) {
      line(i - 0.1, e - c, i + 0.1, e - c);
      line(i, e - a, i, e - c);
    } else {
      // Without an upper bound the line runs half a lower bound past its tick and ends with no
      // second tick: for 10 and 2, from 8 to 7.
      line(i, e - a, i, e - 1.5 * a);
    }
    line(i - 0.1, f + a, i + 0.1, f + a);
    if (c != -1) {
      line(i - 0.1, f + c, i + 0.1, f + c);
      line(i, f + a, i, f + c);
    } else {
      line(i, f + a, i, f + 1.5 * a);
    }
  }
  grautoscale(grc, true, true);
  // Taxa are drawn at x = 1 to cols, so this leaves one unit free on either side. It must follow
  // the autoscaling, which is asked to set both axes.
  grc->xscalestart = 0;
  grc->xscaleend = r.cols + 1;
  grsetscale(grc);
}

} // namespace rangefree
