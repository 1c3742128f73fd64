#pragma once
// Linear systems (Gauss-Jordan inversion, LU factors), rotation of point clouds onto their
// principal axes, and the convex-polygon test.

#include "numerics/types.h"

// a := A^-1 and b := A^-1 B (b has m columns; m may be 0). err := 1 on failure, never cleared.
void Gauss(TarrayDD& a, int n, TarrayDD& b, int m, int& err);
// LU factors of a row permutation of a; det A = d * prod a[j][j]. False when a row of A is zero.
bool ludecompose(TarrayDD& a, int n, TarrayI& indx, double& d);
// Solves A x = b in place with the factors and interchanges of ludecompose.
void lubksb(const TarrayDD& a, int n, const TarrayI& indx, TarrayD& b);

void rotateprincipal2d(TarrayD& x, TarrayD& y, int n);
void rotateprincipal3d(TarrayD& x, TarrayD& y, TarrayD& z, int n);

// Inside or on the boundary of the counterclockwise polygon (x[i], y[i]), i = 1..highindex(x).
bool insideconvex(double x0, double y0, const TarrayD& x, const TarrayD& y);
