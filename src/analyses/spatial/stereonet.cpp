/*
 * Projects unit vectors to a flat net and back, and turns a set of directions into a smoothed
 * density with a colour map and contour lines. GridKamb() walks a square grid over the net, gets
 * each node's direction from SphereBProject() and sums the weights of the data near it. mapGrid()
 * and ContourGrid() then draw that grid; the latter finds crossings on cell edges with
 * Interpolate() and trims each line with ClipLineCircle(). The functions share no state, but grid
 * and drawing must use the same projection to agree.
 */
#include "analyses/spatial/stereonet.h"

#include <cmath>
#include <limits>

#include "graphics/grdrawers.h"
#include "graphics/grmatrix.h"
#include "graphics/grshapes.h"

namespace stereonet {

// The input must have length 1. A vector plunging 45 degrees east, (0.707, 0, -0.707), gives d =
// 0.707 and lands at x = 0.541 in equal area and 0.414 in equal angle. Horizontal vectors have d =
// 0 and c = 1, so they fall on the unit circle in both.
bool SphereProject2(double dcx, double dcy, double dcz, double& x, double& y, int proj)
{
  double d = -dcz;
  if (d < 0) {
    dcx = -dcx;
    dcy = -dcy;
    d = -d;
  }
  if (!(d >= 0)) return false; // not a number
  const double c = proj == EqualAngle ? 1 / (d + 1) : 1 / std::sqrt(d + 1);
  x = c * dcx;
  y = c * dcy;
  return true;
}

// Undoes SphereProject2(): x = 0.414 in equal angle gives s = 0.172 and h = 0.707, hence (0.707,
// 0, -0.707) again.
void SphereBProject(double x, double y, int proj, double& dc0, double& dc1, double& dc2)
{
  const double s = x * x + y * y;
  if (proj == EqualAngle) {
    const double h = (1 - s) / (1 + s);
    dc0 = (h + 1) * x;
    dc1 = (h + 1) * y;
    dc2 = -h;
  } else {
    // Grid corners such as (-1, -1) lie outside the net with s = 2; fabs() keeps the root real if
    // rounding takes s just above that.
    const double f = std::sqrt(std::fabs(2 - s));
    dc0 = f * x;
    dc1 = f * y;
    dc2 = -(1 - s);
  }
}

void DrawNetFrame(grcontextP grc, double radius)
{
  // The ticks are 3 graph units long whatever the radius.
  constexpr TAlphaColor black = 0xFF000000;
  graddellipse(grc, 0, 0, radius, radius, 0, 1, black, TStrokeDash::Solid, 0, true, true);
  graddline(grc, radius, 0, radius + 3, 0, 1, black, TStrokeDash::Solid, -1);
  graddline(grc, -radius, 0, -radius - 3, 0, 1, black, TStrokeDash::Solid, -1);
  graddline(grc, 0, radius, 0, radius + 3, 1, black, TStrokeDash::Solid, -1);
  graddline(grc, 0, -radius, 0, -radius - 3, 1, black, TStrokeDash::Solid, -1);
}

bool GridKamb(const std::vector<Direction>& data, double sigma, int smooth, int proj, int nGrid, Grid& grid,
              double& zMin, double& zMax, const std::function<bool(double)>& keepgoing)
{
  const double n = static_cast<double>(data.size());
  // A is the share of the hemisphere counted round a node and d the cosine that bounds it. With 91
  // data and sigma 3, A = 9 / 100 = 0.09, d = 0.91 and b = 2.73. The factors c of the two
  // inverse-area weights make their mean over uniform directions equal to A.
  const double A = sigma * sigma / (n + sigma * sigma);
  double b = std::sqrt(n * A * (1 - A));
  const double d = 1 - A;
  double c;
  if (smooth == InverseAreaSquared) {
    c = 3 / ((1 - d) * (1 - d));
  } else if (smooth == Exponential) {
    c = 2 * (n / (sigma * sigma) + 1);
    b = std::sqrt(n * (c / 2 - 1) / (c * c));
  } else {
    c = 2 / (1 - d);
  }
  grid.assign(static_cast<std::size_t>(nGrid), std::vector<double>(static_cast<std::size_t>(nGrid), 0.0));
  zMin = std::numeric_limits<double>::infinity();
  zMax = -zMin;
  const double step = nGrid > 1 ? 2.0 / (nGrid - 1) : 0;
  for (int i = 0; i < nGrid; ++i) {
    if (keepgoing && !keepgoing(double(i) / nGrid)) return false;
    for (int j = 0; j < nGrid; ++j) {
      double u0, u1, u2;
      SphereBProject(-1 + i * step, -1 + j * step, proj, u0, u1, u2);
      double v = 0;
      for (const Direction& q : data) {
        // The absolute value makes a vector and its antipode count alike, as axial data require.
        const double l = std::fabs(u0 * q[0] + u1 * q[1] + u2 * q[2]);
        if (smooth == Exponential) v += std::exp(c * (l - 1));
        else if (l >= d) v += smooth == InverseAreaSquared ? c * (l - d) * (l - d) : c * (l - d);
      }
      v = (v - 0.5) / b;
      grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = v;
      zMin = std::min(zMin, v);
      zMax = std::max(zMax, v);
    }
  }
  // Without nodes, or with not-a-number at every node, the limits are still infinite and crossed;
  // both become 0.
  if (!(zMin <= zMax)) zMin = zMax = 0;
  return true;
}

void mapGrid(grcontextP grc, const Grid& grid, double radius)
{
  const int n = static_cast<int>(grid.size());
  if (n < 2) return;
  TarrayDD m = newmatrix(n, n);
  // The matrix is filled from index 1 and its first row is the top of the net, so j = 0 (y = -1)
  // goes to row n.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      m[static_cast<std::size_t>(n - j)][static_cast<std::size_t>(i + 1)] = grid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  graddmatrix(grc, m, -radius, -radius, radius, radius, 0, grmatrixdisk, true);
}

bool Interpolate(double x1, double y1, double z1, double x2, double y2, double z2, double z, double& x, double& y)
{
  if (z == z1) {
    x = x1;
    y = y1;
    return true;
  }
  if (z == z2) {
    x = x2;
    y = y2;
    return false;
  }
  // Both ends on the same side of the level mean no crossing; past this test z1 and z2 differ, so
  // the division is defined.
  if ((z - z1 > 0) == (z - z2 > 0)) return false;
  const double f = (z - z1) / (z2 - z1);
  x = x1 + f * (x2 - x1);
  y = y1 + f * (y2 - y1);
  return true;
}

bool LineCircleInt(double x1, double y1, double x2, double y2, double r, double& t1, double& t2)
{
  t1 = t2 = -1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double c = dx * x1 + dy * y1, a = dx * dx + dy * dy;
  const double D = c * c - a * (x1 * x1 + y1 * y1 - r * r);
  // a is the squared length, so a segment of 0.001 or less is refused before the division by a.
  if (D <= 0 || std::fabs(a) <= 1e-6) return false;
  const double s = std::sqrt(D);
  t1 = (-c - s) / a;
  t2 = (-c + s) / a;
  return true;
}

bool ClipLineCircle(double& x1, double& y1, double& x2, double& y2, double r)
{
  if ((x1 < -r && x2 < -r) || (x1 > r && x2 > r) || (y1 < -r && y2 < -r) || (y1 > r && y2 > r)) return false;
  double t1, t2;
  if (!LineCircleInt(x1, y1, x2, y2, r, t1, t2) || t2 < 0 || t1 > 1) return false;
  // The start is copied because x1 and y1 may be overwritten before the second end is worked out
  // from them. For (0, 0)-(2, 0) and r = 1, t1 = -0.5 and t2 = 0.5, so only the end moves, to (1,
  // 0).
  const double ox = x1, oy = y1, dx = x2 - x1, dy = y2 - y1;
  if (t1 > 0) {
    x1 = ox + t1 * dx;
    y1 = oy + t1 * dy;
  }
  if (t2 < 1) {
    x2 = ox + t2 * dx;
    y2 = oy + t2 * dy;
  }
  return true;
}

void ContourGrid(grcontextP grc, const Grid& grid, double x1, double y1, double x2, double y2, double level, double r,
                 TAlphaColor color)
{
  const int n = static_cast<int>(grid.size());
  if (n < 2) return;
  const double dx = (x2 - x1) / (n - 1), dy = (y2 - y1) / (n - 1);
  auto out = [&](double ax, double ay, double bx, double by) {
    if (ClipLineCircle(ax, ay, bx, by, r)) graddline(grc, ax, ay, bx, by, 1, color, TStrokeDash::Solid, -1);
  };
  for (int i = 0; i + 1 < n; ++i) {
    const double xa = x1 + i * dx, xb = x1 + (i + 1) * dx;
    const auto& g0 = grid[static_cast<std::size_t>(i)];
    const auto& g1 = grid[static_cast<std::size_t>(i) + 1];
    for (int j = 0; j + 1 < n; ++j) {
      const double ya = y1 + j * dy, yb = y1 + (j + 1) * dy;
      const double z1 = g0[static_cast<std::size_t>(j)], z2 = g1[static_cast<std::size_t>(j)];
      const double z3 = g1[static_cast<std::size_t>(j) + 1], z4 = g0[static_cast<std::size_t>(j) + 1];
      double px[5] = {}, py[5] = {};
      // The edges are walked round the cell as bottom, right, top, left, with bits 1, 2, 4 and 8.
      // Corners z1..z4 = 0, 2, 2, 0 at level 1 cross bottom and top: cas = 5, a line from point 1
      // to point 3.
      int cas = 0;
      if (Interpolate(xa, ya, z1, xb, ya, z2, level, px[1], py[1])) cas += 1;
      if (Interpolate(xb, ya, z2, xb, yb, z3, level, px[2], py[2])) cas += 2;
      if (Interpolate(xb, yb, z3, xa, yb, z4, level, px[3], py[3])) cas += 4;
      if (Interpolate(xa, yb, z4, xa, ya, z1, level, px[4], py[4])) cas += 8;
      auto seg = [&](int a, int b) { out(px[a], py[a], px[b], py[b]); };
      auto len = [&](int a, int b) { return std::hypot(px[a] - px[b], py[a] - py[b]); };
      switch (cas) {
      case 3: seg(1, 2); break;
      case 5: seg(1, 3); break;
      case 6: seg(2, 3); break;
      case 9: seg(1, 4); break;
      case 10: seg(2, 4); break;
      case 12: seg(3, 4); break;
      // In a saddle all four edges are crossed and two pairings are possible; the one with the
      // shorter total length is drawn.
      case 15:
        if (len(2, 3) + len(4, 1) > len(1, 2) + len(3, 4)) {
          seg(1, 2);
          seg(3, 4);
        } else {
          seg(2, 3);
          seg(1, 4);
        }
        break;
      default: break;
      }
    }
  }
}

} // namespace stereonet
