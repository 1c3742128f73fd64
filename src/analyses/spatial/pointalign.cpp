/*
 * Finds points whose neighbours within a radius line up along a common axis, and writes them out
 * as a table and a plot. The bounding box must be filled before compute, which reads it to pass
 * over points near the edge. For the remaining points insidecircle supplies the axis and its p
 * value, and compute packs those that pass into slots 1 to numlines, which the table and the plot
 * read back through alignindex.
 */
#include "analyses/spatial/pointalign.h"

#include <cmath>
#include <numbers>

#include "analyses/spatial/pointpattern.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"

namespace pointalign {

namespace {

constexpr double twopi = 2 * std::numbers::pi;

// Critical values of Rbar for 2..7 neighbours at p = 0.07, 0.03 and 0.
constexpr double crit[6][3] = {{0.988, 0.997, 0.9992}, {0.885, 0.941, 0.97},  {0.768, 0.847, 0.905},
                               {0.677, 0.754, 0.816},  {0.618, 0.69, 0.753}, {0.572, 0.642, 0.702}};

} // namespace

void boundingbox(Points& p)
{
  if (p.NP < 1) return;
  const pointpattern::Extent e = pointpattern::extent(p.vec1, p.vec2, p.NP);
  p.xmin = e.xmin;
  p.xmax = e.xmax;
  p.ymin = e.ymin;
  p.ymax = e.ymax;
}

bool insideboundary(const Points& p, int ind, double R)
{
  const double x = p.vec1[ind], y = p.vec2[ind];
  // The whole circle must fit in the box, as one cut by the edge would miss neighbours on one
  // side. A box narrower than 2R lets no point through: with sides 0 to 10 and R = 6, x would have
  // to be at least 6 and at most 4.
  return p.xmin + R <= x && x <= p.xmax - R && p.ymin + R <= y && y <= p.ymax - R;
}

Circle insidecircle(const Points& pts, int ind, double R)
{
  Circle c;
  const double xi = pts.vec1[ind], yi = pts.vec2[ind];
  double sum = 0, C = 0, S = 0;
  for (int j = 1; j <= pts.NP; ++j) {
    if (j == ind) continue;
    const double dx = pts.vec1[j] - xi, dy = pts.vec2[j] - yi;
    // hypot: the squares of coordinates beyond about 1e154 overflow.
    const double d = std::hypot(dx, dy);
    if (!(d < R)) continue;
    ++c.n;
    sum += d;
    double a = std::atan2(dy, dx);
    if (a < 0) a += twopi;
    // Doubling makes opposite directions agree: 10 and 190 degrees both become 20 and reinforce
    // each other, while 0 and 90 become 0 and 180 and cancel.
    a = std::fmod(2 * a, twopi);
    C += std::cos(a);
    S += std::sin(a);
  }
  if (c.n < 2) return c;
  const double n = c.n;
  c.mean = sum / (n * R);
  c.Rbar = std::sqrt(C * C + S * S) / n;
  // Halving undoes the doubling, which leaves the axis between -pi/2 and pi/2.
  c.thetabar = std::atan2(S, C) / 2;
  const double r2 = c.Rbar * c.Rbar;
  // GAMMQ(1, v) equals exp(-v). For n = 10 and Rbar = 0.5, v is (19 * 0.25 + 10 * 0.0625 / 2) *
  // 0.5 = 2.53, so p is about 0.08.
  c.p = GAMMQ(1, ((2 * n - 1) * r2 + n * r2 * r2 / 2) * 0.5);
  // For few neighbours the table overrides the formula, strictest column first: n = 4 with Rbar =
  // 0.85 reaches 0.847 but not 0.905, giving 0.03. Below the first column the formula's p stands.
  if (c.n <= 7) {
    const double* row = crit[c.n - 2];
    if (c.Rbar >= row[2]) c.p = 0;
    else if (c.Rbar >= row[1]) c.p = 0.03;
    else if (c.Rbar >= row[0]) c.p = 0.07;
  }
  return c;
}

Result compute(const Points& pts, double R, double alpha, bool dispersion)
{
  Result res;
  compute(pts, R, alpha, dispersion, res, {});
  return res;
}

bool compute(const Points& pts, double R, double alpha, bool dispersion, Result& res,
             const std::function<bool(double)>& keepgoing)
{
  res = Result();
  res.R = R;
  res.thetavec = newvector(pts.NP);
  res.alignindex = newivector(pts.NP);
  for (int i = 1; i <= pts.NP; ++i) {
    if (keepgoing && i % 256 == 1 && !keepgoing(double(i - 1) / pts.NP)) {
      res = Result();
      return false;
    }
    if (!insideboundary(pts, i, R)) continue;
    const Circle c = insidecircle(pts, i, R);
    // A point with fewer than two neighbours has no direction of its own.
    if (c.n < 2) continue;
    // c.mean is already divided by R. Without the dispersion test the constant lies inside the
    // band below, so only p decides.
    const double mean = dispersion ? c.mean : 0.666;
    if (alpha > c.p && mean > 0.6 && mean < 0.74) {
      ++res.numlines;
      res.thetavec[res.numlines] = c.thetabar;
      res.alignindex[res.numlines] = i;
    }
  }
  return true;
}

void filltable(CellGrid& grid, const Points& pts, const Result& res)
{
  CellGridUpdate update(grid);
  grid.clear();
  grid.setSize(res.numlines + 1, 3);
  grid.setCell(0, 0, QStringLiteral("x"));
  grid.setCell(0, 1, QStringLiteral("y"));
  grid.setCell(0, 2, QStringLiteral("Angle"));
  auto text = [](double v) { return QString::fromStdString(formatresult(v, 5)); };
  for (int k = 1; k <= res.numlines; ++k) {
    const int i = res.alignindex[k];
    double deg = res.thetavec[k] * 180 / std::numbers::pi;
    // An axis has no sign, so -30 degrees is listed as 150.
    if (deg < 0) deg += 180;
    grid.setCell(k, 0, text(pts.vec1[i]));
    grid.setCell(k, 1, text(pts.vec2[i]));
    grid.setCell(k, 2, text(deg));
  }
}

void plot(grcontextP grc, const Points& pts, const Result& res)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabels = false;
  grc->xlabeltext = QStringLiteral("Distance");
  grsetscale(grc);
  const double R = res.R;
  for (int k = 1; k <= res.numlines; ++k) {
    const int i = res.alignindex[k];
    const double x = pts.vec1[i], y = pts.vec2[i], t = res.thetavec[k];
    graddline(grc, x - R * std::cos(t), y - R * std::sin(t), x + R * std::cos(t), y + R * std::sin(t), 0, 0xFF0000FFu,
              TStrokeDash::Solid, -1);
  }
  // The arrays are 1-based, so NP + 1 elements are copied to include the slot at index 0.
  TarrayD x(pts.vec1.begin(), pts.vec1.begin() + pts.NP + 1), y(pts.vec2.begin(), pts.vec2.begin() + pts.NP + 1);
  grdotpairs(grc, x, y, 0xFF000000u, false);
  grautoscale(grc, false, false);
}

} // namespace pointalign
