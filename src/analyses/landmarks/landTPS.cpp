/*
 * Draws how one landmark configuration deforms into another by a thin-plate spline. The source and
 * target are read as single rows or as the mean, a spline is solved between them, and the grid,
 * links, strain axes and displacement vectors are added as the options ask. Strains are found by
 * pushing a small triangle through the spline. The spline and strains work in normalised
 * coordinates, whereas everything drawn is in data units.
 */
#include "analyses/landmarks/landTPS.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "graphics/grtext.h"
#include "graphics/tpsgrid.h"
#include "numerics/numbers.h"
#include "numerics/svd.h"
#include "numerics/tpswarp.h"

namespace landTPS {

namespace {
constexpr TAlphaColor black = 0xFF000000u, maroon = 0xFF800000u;
}

// Row 0 or below gives the mean of all M rows, a row from 1 up that specimen. Landmark p sits in
// columns 2p - 1 and 2p, so landmark 3 is read from 5 and 6. The mean is summed straight into x
// and y, which relies on newvector returning zeros.
void configuration(const TarrayDD& arr, int M, int k, int row, TarrayD& x, TarrayD& y)
{
  x = newvector(k);
  y = newvector(k);
  for (int p = 1; p <= k; ++p) {
    if (row >= 1) {
      x[p] = arr[row][2 * p - 1];
      y[p] = arr[row][2 * p];
      continue;
    }
    for (int r = 1; r <= M; ++r) {
      x[p] += arr[r][2 * p - 1];
      y[p] += arr[r][2 * p];
    }
    x[p] /= M;
    y[p] /= M;
  }
}

// Rows 1..k of B hold the kernel weights of the landmarks, and rows k + 1 to k + 3 the constant, x
// and y terms; column 1 gives X and column 2 gives Y. The point must be in the same frame as fx,
// fy and the solved B.
void tpsvalue(const TarrayD& fx, const TarrayD& fy, int k, const TarrayDD& B, double x, double y, double& X, double& Y)
{
  X = B[k + 1][1] + B[k + 2][1] * x + B[k + 3][1] * y;
  Y = B[k + 1][2] + B[k + 2][2] * x + B[k + 3][2] * y;
  for (int i = 1; i <= k; ++i) {
    const double u = tpskernel(std::hypot(x - fx[i], y - fy[i]));
    X += B[i][1] * u;
    Y += B[i][2] * u;
  }
}

// Maps (x, y) and its neighbours at distance h along each axis, then takes the singular values of
// the mapped triangle's shape. Dividing by the squared first side makes the strains relative to
// that side's length: sides (2h, 0) and (0, 3h) give u = -0.5 and v = 1.5, hence strains 1.5 and
// 1, while uniform scaling gives 1 and 1.
Strain principalstrain(const TarrayD& fx, const TarrayD& fy, int k, const TarrayDD& B, double x, double y, double h)
{
  double p0x, p0y, p1x, p1y, p2x, p2y;
  tpsvalue(fx, fy, k, B, x, y, p0x, p0y);
  tpsvalue(fx, fy, k, B, x + h, y, p1x, p1y);
  tpsvalue(fx, fy, k, B, x, y + h, p2x, p2y);
  const double e1x = p1x - p0x, e1y = p1y - p0y, e2x = p2x - p0x, e2y = p2y - p0y;
  const double n1 = e1x * e1x + e1y * e1y;
  Strain s;
  // A first side collapsed to a point, or one that is not a number, has no frame to measure in, so
  // the default Strain is returned, as it is when the decomposition fails.
  if (!(n1 > 0)) return s;
  // The triangle (-0.5, 0), (0.5, 0), (-0.5, 1) in the baseline frame of its mapped first side.
  const double u = (e1x * e2x + e1y * e2y) / n1 - 0.5, v = (e1x * e2y - e1y * e2x) / n1;
  TarrayDD T = newmatrix(2, 2), V = newmatrix(2, 2);
  T[1][1] = 1;
  T[2][1] = 0;
  T[1][2] = u + 0.5;
  T[2][2] = v;
  TarrayD w = newvector(2);
  int err = 0;
  svd(T, 2, 2, w, V, err);
  if (err) return s;
  // The larger strain has to come first, and its direction column must move with it; V is not used
  // afterwards and can stay as it is.
  if (w[2] > w[1]) {
    std::swap(w[1], w[2]);
    for (int r = 1; r <= 2; ++r) std::swap(T[r][1], T[r][2]);
  }
  s.s1 = w[1];
  s.s2 = w[2];
  s.u1x = T[1][1];
  s.u1y = T[2][1];
  s.u2x = T[1][2];
  s.u2y = T[2][2];
  return s;
}

bool plot(grcontextP grc, const TarrayDD& arr, int M, int k, const landlink3d::Links& links, const Options& o, Box& box)
{
  grclear(grc);
  grsetscale(grc);
  TarrayD fx, fy, tx, ty;
  configuration(arr, M, k, o.from, fx, fy);
  configuration(arr, M, k, std::clamp(o.to, 1, M), tx, ty);
  grdotpairs(grc, tx, ty, black, false);
  // The box is measured over both configurations only when the source is the mean. For any other
  // source the caller's box is used as it stands, so it must already hold usable limits.
  if (o.from == 0) {
    box.xstart = box.ystart = std::numeric_limits<double>::infinity();
    box.xend = box.yend = -std::numeric_limits<double>::infinity();
    for (int i = 1; i <= k; ++i)
      for (const auto& [px, py] : {std::pair{fx[i], fy[i]}, std::pair{tx[i], ty[i]}}) {
        box.xstart = std::min(box.xstart, px);
        box.xend = std::max(box.xend, px);
        box.ystart = std::min(box.ystart, py);
        box.yend = std::max(box.yend, py);
      }
  }
  // The factor stretches the box from the opposite edge, so each side gains the excess: for 0 to
  // 10 and 1.25 the grid runs from -2.5 to 12.5, and with 1.5 from -5 to 15.
  const double gx = o.extendx ? 1.5 : 1.25, gy = o.extendy ? 1.5 : 1.25;
  const double x0 = box.xend - (box.xend - box.xstart) * gx, x1 = box.xstart + (box.xend - box.xstart) * gx;
  const double y0 = box.yend - (box.yend - box.ystart) * gy, y1 = box.ystart + (box.yend - box.ystart) * gy;
  // The spline and its strains in the landmarks' frame (near unit size): the strains are ratios.
  const TpsFrame frame = tpsframe(fx, fy, tx, ty, k);
  // Copies, because toframe changes its arguments in place and the unscaled coordinates are still
  // needed for the drawing.
  TarrayD nfx = fx, nfy = fy, ntx = tx, nty = ty;
  toframe(frame, nfx, nfy, k);
  toframe(frame, ntx, nty, k);
  TarrayDD B;
  // Without a solution the grid and strain axes are left out, but the points, links and vectors
  // are still drawn, and the caller learns of it from the return value.
  const bool solved = k > 0 && tpssolve(nfx, nfy, ntx, nty, k, B);
  if (solved && o.grid) grtpsgrid(grc, fx, fy, tx, ty, k, o.jacobian, x0, y0, x1, y1, o.gridlines);
  else grc->colorscale = false;
  if (o.links) landlink3d::drawlinks(grc, tx, ty, k, links);
  if (solved && o.strains)
    for (int i = 1; i <= k; ++i) {
      const Strain s = principalstrain(nfx, nfy, k, B, nfx[i], nfy[i]);
      const double px = tx[i], py = ty[i];
      const double a1 = 0.05 * s.s1, a2 = 0.05 * s.s2;
      graddline(grc, px - a1 * s.u1x, py - a1 * s.u1y, px + a1 * s.u1x, py + a1 * s.u1y, 1, black, TStrokeDash::Solid, -1);
      graddtext(grc, px - a1 * s.u1x, py - a1 * s.u1y, 1, black, QString::fromStdString(formatresult(s.s1, 4)), true);
      graddline(grc, px - a2 * s.u2x, py - a2 * s.u2y, px + a2 * s.u2x, py + a2 * s.u2y, 1, maroon, TStrokeDash::Solid, -1);
      graddtext(grc, px - a2 * s.u2x, py - a2 * s.u2y, 1, maroon, QString::fromStdString(formatresult(s.s2, 3)), true);
    }
  if (o.vectors)
    for (int i = 1; i <= k; ++i) graddline(grc, fx[i], fy[i], tx[i], ty[i], 1, black, TStrokeDash::Solid, -1);
  grautoscale(grc, true, true);
  return solved;
}

} // namespace landTPS
