#pragma once
// Thin-plate-spline warp: the spline that carries reference landmarks onto target landmarks, and
// a regular grid mapped through it with the local area factor (|Jacobian determinant|).

#include <vector>

#include "numerics/types.h"

// U(r) = r²·ln r, U(0) = 0.
double tpskernel(double r);

// Landmarks about the centre of the reference, times a power of two (exact) that brings them near
// unit size: the spline of landmarks so moved is the spline moved alike, and its kernel r^2 log r
// neither vanishes nor overflows, nor does a fixed step of a derivative stand for nothing.
struct TpsFrame {
  double cx = 0, cy = 0, f = 1;
  double x(double v) const { return (v - cx) * f; }
  double y(double v) const { return (v - cy) * f; }
  double backx(double v) const { return v / f + cx; }
  double backy(double v) const { return v / f + cy; }
};
TpsFrame tpsframe(const TarrayD& refx, const TarrayD& refy, const TarrayD& targx, const TarrayD& targy, int n);
// x[1..n] and y[1..n] in the frame.
void toframe(const TpsFrame& frame, TarrayD& x, TarrayD& y, int n);

// Builds the bordered system of order n + 3 and solves it with Gauss. On success B (rows 1..n+3,
// columns 1..2) holds the weights of the landmarks (rows 1..n) and the affine coefficients c0,
// cx, cy (rows n+1..n+3) of the new x (column 1) and new y (column 2). false when Gauss failed
// (its message has been shown).
bool tpssolve(const TarrayD& refx, const TarrayD& refy, const TarrayD& targx, const TarrayD& targy,
              int n, TarrayDD& B);

// Grid point (i, j), i, j = 0..N−1, at x_i = xstart + i/(N−1)·(xend − xstart) and y_j likewise;
// values stored at i·N + j. The area factor is taken half a grid step beyond the point (the
// centre of the cell it starts), and only when jacobian is set; otherwise it stays 0.
struct TpsGrid {
  int N = 0;
  std::vector<double> x, y, factor;
  double minfactor = 2147483647.0;
  double maxfactor = -2147483647.0;
  double& at(std::vector<double>& v, int i, int j) const { return v[static_cast<std::size_t>(i) * N + j]; }
  double at(const std::vector<double>& v, int i, int j) const { return v[static_cast<std::size_t>(i) * N + j]; }
};

TpsGrid tpsmapgrid(const TarrayD& refx, const TarrayD& refy, int n, const TarrayDD& B, bool jacobian,
                   double xstart, double ystart, double xend, double yend, int N);
