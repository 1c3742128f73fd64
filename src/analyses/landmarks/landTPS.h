#pragma once
// The thin-plate spline that carries one two-dimensional landmark configuration (the mean shape
// of the selected rows, or one row) onto another (one row): the spline's value, the principal
// strains at a point, and the whole deformation picture (warped grid with expansion factors,
// displacement vectors, strain crosses and links).

#include "analyses/landmarks/landlink3d.h"
#include "graphics/grcontext.h"
#include "numerics/types.h"

namespace landTPS {

struct Options {
  int from = 0;   // 0: the mean shape; i: row i
  int to = 1;     // row
  bool vectors = true, grid = true, jacobian = false, links = true, strains = false;
  int gridlines = 20;
  bool extendx = false, extendy = false;
};

// The rectangle the grid is laid out from; set by every drawing from the mean shape.
struct Box {
  double xstart = 0, ystart = 0, xend = 0, yend = 0;
};

// The configuration (x[p], y[p]), p = 1..k, of row `row` of arr, or the mean over rows 1..M for
// row 0.
void configuration(const TarrayDD& arr, int M, int k, int row, TarrayD& x, TarrayD& y);

// The spline of the solved system B (tpssolve) at (x, y).
void tpsvalue(const TarrayD& fx, const TarrayD& fy, int k, const TarrayDD& B, double x, double y, double& X, double& Y);

// The principal strains of the spline at (x, y) from a small triangle of side h: s1 >= s2 with
// their unit directions in the target.
struct Strain {
  double s1 = 1, s2 = 1, u1x = 1, u1y = 0, u2x = 0, u2y = 1;
};
Strain principalstrain(const TarrayD& fx, const TarrayD& fy, int k, const TarrayDD& B, double x, double y,
                       double h = 1e-5);

// Clears the graph and draws the deformation of arr[1..M] (k landmarks in columns 2p - 1, 2p).
// False when the spline system is singular or ill-conditioned (the solver has shown its
// message): the target dots, links and vectors are drawn, no grid and no strains.
bool plot(grcontextP grc, const TarrayDD& arr, int M, int k, const landlink3d::Links& links, const Options& o,
          Box& box);

} // namespace landTPS
