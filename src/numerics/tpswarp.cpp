/*
 * Fits a thin-plate spline from reference to target landmarks and samples it on a square grid.
 * tpsframe derives a shift and scale, and toframe applies them to coordinates in place. tpssolve
 * then turns the landmark pairs into the coefficients B, and tpsmapgrid evaluates B at each grid
 * point. B belongs to the reference coordinates it was solved with, so tpsmapgrid needs those same
 * refx and refy.
 */
#include "numerics/tpswarp.h"

#include <algorithm>
#include <cmath>

#include "numerics/binaryscale.h"

#include "numerics/linsolve.h"

double tpskernel(double r)
{
  // The test yields the limit at r = 0, where 0 times log 0 would be NaN.
  return r > 0.0 ? r * r * std::log(r) : 0.0;
}

TpsFrame tpsframe(const TarrayD& refx, const TarrayD& refy, const TarrayD& targx, const TarrayD& targy, int n)
{
  TpsFrame frame;
  if (n < 1) return frame;
  for (int i = 1; i <= n; ++i) {
    // Dividing each term by n before adding keeps the sum within range for huge coordinates.
    frame.cx += refx[i] / n;
    frame.cy += refy[i] / n;
  }
  // One factor serves both axes and both landmark sets, so the shape is not stretched; targets too
  // are measured from the reference centre.
  double big = 0;
  for (int i = 1; i <= n; ++i)
    for (double v : {refx[i] - frame.cx, refy[i] - frame.cy, targx[i] - frame.cx, targy[i] - frame.cy})
      if (std::isfinite(v)) big = std::max(big, std::fabs(v));
  frame.f = binaryscale(big);
  return frame;
}

void toframe(const TpsFrame& frame, TarrayD& x, TarrayD& y, int n)
{
  for (int i = 1; i <= n; ++i) {
    x[i] = frame.x(x[i]);
    y[i] = frame.y(y[i]);
  }
}

bool tpssolve(const TarrayD& refx, const TarrayD& refy, const TarrayD& targx, const TarrayD& targy,
              int n, TarrayDD& B)
{
  const int order = n + 3;
  TarrayDD L = newmatrix(order, order);
  B = newmatrix(order, 2);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      L[i][j] = tpskernel(std::hypot(refx[i] - refx[j], refy[i] - refy[j]));
    // The last three rows, whose right sides stay zero, make the weights sum to zero, alone and
    // times refx or refy.
    L[n + 1][i] = L[i][n + 1] = 1.0;
    L[n + 2][i] = L[i][n + 2] = refx[i];
    L[n + 3][i] = L[i][n + 3] = refy[i];
    B[i][1] = targx[i];
    B[i][2] = targy[i];
  }
  int err = 0;
  Gauss(L, order, B, 2, err);
  return err == 0;
}

TpsGrid tpsmapgrid(const TarrayD& refx, const TarrayD& refy, int n, const TarrayDD& B, bool jacobian,
                   double xstart, double ystart, double xend, double yend, int N)
{
  TpsGrid g;
  // A single point per side would divide by N - 1 = 0; the caller gets an empty grid with N = 0.
  if (N < 2) return g;
  g.N = N;
  const std::size_t cells = static_cast<std::size_t>(N) * N;
  g.x.assign(cells, 0.0);
  g.y.assign(cells, 0.0);
  g.factor.assign(cells, 0.0);
  const double c0x = B[n + 1][1], cxx = B[n + 2][1], cyx = B[n + 3][1];
  const double c0y = B[n + 1][2], cxy = B[n + 2][2], cyy = B[n + 3][2];
  // Half the spacing: from 0 to 10 with N = 6 the points lie 2 apart and this is 1.
  const double halfx = (xend - xstart) / (2.0 * N - 2.0), halfy = (yend - ystart) / (2.0 * N - 2.0);
  for (int i = 0; i < N; ++i) {
    const double xi = xstart + static_cast<double>(i) / (N - 1) * (xend - xstart);
    for (int j = 0; j < N; ++j) {
      const double yj = ystart + static_cast<double>(j) / (N - 1) * (yend - ystart);
      double X = c0x + cxx * xi + cyx * yj;
      double Y = c0y + cxy * xi + cyy * yj;
      for (int k = 1; k <= n; ++k) {
        const double u = tpskernel(std::hypot(xi - refx[k], yj - refy[k]));
        X += B[k][1] * u;
        Y += B[k][2] * u;
      }
      g.at(g.x, i, j) = X;
      g.at(g.y, i, j) = Y;
      if (!jacobian) continue;
      // d/dx of r²·ln r is (x − x_k)·(ln r² + 1); a landmark on the centre contributes nothing.
      const double px = xi + halfx, py = yj + halfy;
      double Xx = cxx, Xy = cyx, Yx = cxy, Yy = cyy;
      for (int k = 1; k <= n; ++k) {
        const double dx = px - refx[k], dy = py - refy[k];
        const double s = dx * dx + dy * dy;
        if (!(s > 0.0)) continue;
        const double q = std::log(s) + 1.0;
        Xx += B[k][1] * dx * q;
        Xy += B[k][1] * dy * q;
        Yx += B[k][2] * dx * q;
        Yy += B[k][2] * dy * q;
      }
      // The absolute value drops orientation, so a folded cell counts like an unfolded one.
      const double f = std::fabs(Xx * Yy - Yx * Xy);
      g.at(g.factor, i, j) = f;
      if (f > g.maxfactor) g.maxfactor = f;
      if (f < g.minfactor) g.minfactor = f;
    }
  }
  return g;
}
