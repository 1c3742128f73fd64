#pragma once
// Thin-plate-spline warp: the spline that carries reference landmarks onto target landmarks, and
// a regular grid mapped through it with the local area factor (|Jacobian determinant|).

#include <vector>

#include "numerics/types.h"

// U(r) = r²·ln r, U(0) = 0.
double tpskernel(double r);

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
