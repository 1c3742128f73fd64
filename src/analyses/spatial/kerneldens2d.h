#pragma once
// Kernel density of a point pattern on a regular grid over a square box: the intensity (points
// per unit area) with a Gaussian, paraboloid, triangular or uniform kernel of radius R. Each
// kernel integrates to 1 over the plane, so the grid integrates to the number of points.

#include <functional>

#include "numerics/types.h"

namespace kerneldens2d {

enum Kernel { Gaussian = 0, Paraboloid = 1, Triangular = 2, Uniform = 3 };

struct Box {
  double minx = 0, maxx = 0, miny = 0, maxy = 0;
};

// The square box centred on the points' extent, of side 1.05 times the larger extent. False when
// all points coincide (no side); b is then untouched.
bool boundgridding(const TarrayD& x, const TarrayD& y, int N, Box& b);

// The radius proposed for the points: a twentieth of the x extent, or of the y extent when all x
// are equal; 0 only when all points coincide.
double proposeradius(const TarrayD& x, const TarrayD& y, int N);

// The kernel's value at squared distance d2 from a point for radius R (d2 and R^2 in the same
// units), as a density: it integrates to 1 over the plane.
double kernelvalue(int kernel, double d2, double R);

// grid[1..M][1..cols] := the intensity at the nodes x = minx + (i - 1)(maxx - minx)/(cols - 1),
// y = miny + (M - r)(maxy - miny)/(M - 1) (row 1 at the top); grid is resized to (M + 1) x
// (cols + 1). R > 0, M and cols >= 2. keepgoing(share of the rows done) is asked before every
// row; false when it said stop (grid is then incomplete).
bool kerneldens(const TarrayD& x, const TarrayD& y, int N, const Box& b, double R, int kernel, int M, int cols,
                TarrayDD& grid, const std::function<bool(double)>& keepgoing);

} // namespace kerneldens2d
