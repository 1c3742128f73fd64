#pragma once
// Elliptic Fourier analysis of closed outlines (Kuhl and Giardina). Outlines, increments,
// coefficients and reconstructed points are 1-based vectors; the last point joins the first.

#include "numerics/types.h"

// Increments dx, dy (1..m, the last one closing the outline), the centroid (plain mean of the
// points) and the first point.
void efaincrements(int m, const TarrayD& x, const TarrayD& y, TarrayD& dx, TarrayD& dy, double& xc,
                   double& yc, double& x1, double& y1);

// Coefficients a, b, c, d of harmonics 1..H, the constant terms (plus the given offsets) and the
// perimeter T. dxdt, dydt, dt are work vectors of m entries. error = 1 (after a message) when two
// consecutive points coincide; otherwise 0.
void efacoefficients(int m, const TarrayD& dx, const TarrayD& dy, int H, double A0start,
                     double C0start, TarrayD& a, TarrayD& b, TarrayD& c, TarrayD& d, double& A0,
                     double& C0, double& T, TarrayD& dxdt, TarrayD& dydt, TarrayD& dt, int& error);

// Normalises for size, rotation and starting point by the first harmonic (each flag non-zero
// switches its part on); returns the size E, rotation psi and start shift theta applied.
void efanormalize(int H, TarrayD& a, TarrayD& b, TarrayD& c, TarrayD& d, int sizeflag,
                  int rotationflag, int startflag, double& E, double& psi, double& theta,
                  double& A0, double& C0);

// count outline points from the coefficients; point i at the curve parameter 2π(i − 1)/count.
void efareconstruct(int H, const TarrayD& a, const TarrayD& b, const TarrayD& c, const TarrayD& d,
                    double A0, double C0, int count, TarrayD& xs, TarrayD& ys);
