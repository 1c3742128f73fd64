/*
 * Turns a closed polygon into sine and cosine coefficients of x and y along its perimeter, and
 * back into points. The increments feed the coefficients, which may be normalised in place before
 * the reconstruction sums them. Nothing is kept between calls: the caller owns every vector, and
 * entry 0 is not used. The constant terms are measured from the first point, so absolute
 * coordinates need that point as the start offsets.
 */
#include "numerics/elliptic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numerics/binaryscale.h"
#include "numerics/hooks.h"

void efaincrements(int m, const TarrayD& x, const TarrayD& y, TarrayD& dx, TarrayD& dy, double& xc,
                   double& yc, double& x1, double& y1)
{
  if (m < 1) return;
  x1 = x[1];
  y1 = y[1];
  for (int p = 1; p < m; ++p) {
    dx[p] = x[p + 1] - x[p];
    dy[p] = y[p + 1] - y[p];
  }
  dx[m] = x[1] - x[m];
  dy[m] = y[1] - y[m];
  double sx = 0.0, sy = 0.0;
  for (int p = 1; p <= m; ++p) {
    sx += x[p];
    sy += y[p];
  }
  xc = sx / m;
  yc = sy / m;
}

void efacoefficients(int m, const TarrayD& dx, const TarrayD& dy, int H, double A0start,
                     double C0start, TarrayD& a, TarrayD& b, TarrayD& c, TarrayD& d, double& A0,
                     double& C0, double& T, TarrayD& dxdt, TarrayD& dydt, TarrayD& dt, int& error)
{
  error = 0;
  A0 = 0.0;
  C0 = 0.0;
  // Steps without squaring the increments (hypot), and the centroid's integrals as shares of the
  // perimeter: no square of a coordinate vanishes or overflows at any scale of the outline.
  double perimeter = 0.0;
  for (int p = 1; p <= m; ++p) {
    const double step = std::hypot(dx[p], dy[p]);
    // The closing step is tested too, so an outline that repeats its first point at the end fails
    // here. T and the coefficients then keep their old values.
    if (step == 0.0) {
      librarymessage("Consecutive points identical - can not compute");
      error = 1;
      return;
    }
    dt[p] = step;
    dxdt[p] = dx[p] / step;
    dydt[p] = dy[p] / step;
    perimeter += step;
  }
  double sumA = 0.0, sumC = 0.0;
  double t = 0.0, sx = 0.0, sy = 0.0;
  for (int p = 1; p <= m; ++p) {
    const double step = dt[p];
    // Along this step x is dxdt·t + xi, so its mean is the value at mid-step. The unit square from
    // (0,0) by way of (1,0) has means 0.5, 1, 0.5, 0, each with share 1/4: sumA = 0.5.
    const double xi = sx - dxdt[p] * t;
    const double delta = sy - dydt[p] * t;
    const double tp = t + step;
    const double share = step / perimeter;
    sumA += (dxdt[p] * (tp + t) / 2.0 + xi) * share;
    sumC += (dydt[p] * (tp + t) / 2.0 + delta) * share;
    sx += dx[p];
    sy += dy[p];
    t = tp;
  }
  T = t;
  if (!(T > 0.0)) return;
  A0 = A0start + sumA;
  C0 = C0start + sumC;
  for (int j = 1; j <= H; ++j) {
    const double omega = 2.0 * std::numbers::pi * j / T;
    double phi = 0.0, cprev = 1.0, sprev = 0.0;
    double sa = 0.0, sb = 0.0, sc = 0.0, sd = 0.0;
    for (int p = 1; p <= m; ++p) {
      phi += omega * dt[p];
      const double cp = std::cos(phi), sp = std::sin(phi);
      // dxdt is constant over a step, so integrating by parts leaves just the differences of
      // cosine and sine between its ends.
      sa += dxdt[p] * (cp - cprev);
      sb += dxdt[p] * (sp - sprev);
      sc += dydt[p] * (cp - cprev);
      sd += dydt[p] * (sp - sprev);
      cprev = cp;
      sprev = sp;
    }
    const double D = 2.0 * std::numbers::pi * std::numbers::pi * j * j / T;
    a[j] = sa / D;
    b[j] = sb / D;
    c[j] = sc / D;
    d[j] = sd / D;
  }
}

void efanormalize(int H, TarrayD& a, TarrayD& b, TarrayD& c, TarrayD& d, int sizeflag,
                  int rotationflag, int startflag, double& E, double& psi, double& theta,
                  double& A0, double& C0)
{
  // The first harmonic times the power of two that brings it near 1: the angle does not depend on
  // its size, and the products of coefficients near the ends of the range would overflow or vanish.
  const double unit = binaryscale(std::max({std::fabs(a[1]), std::fabs(b[1]), std::fabs(c[1]), std::fabs(d[1])}));
  const double a1 = a[1] * unit, b1 = b[1] * unit, c1 = c[1] * unit, d1 = d[1] * unit;
  // The phase where the first harmonic's ellipse is farthest from its centre; (as, cs) is that end
  // of the long axis. With unit 1, a1 = d1 = 0, b1 = 2 and c1 = 1, theta is π/2, the end (2, 0),
  // psi 0 and E 2.
  theta = 0.5 * std::atan2(2.0 * (a1 * b1 + c1 * d1), a1 * a1 + c1 * c1 - b1 * b1 - d1 * d1);
  const double as = a1 * std::cos(theta) + b1 * std::sin(theta);
  const double cs = c1 * std::cos(theta) + d1 * std::sin(theta);
  psi = std::atan2(cs, as);
  E = std::hypot(as, cs) / unit;
  if (E == 0.0) E = 1.0;
  // Cleared only now, so that psi and E still refer to the long axis when the start shift is off.
  if (sizeflag == 0) E = 1.0;
  if (rotationflag == 0) psi = 0.0;
  if (startflag == 0) theta = 0.0;
  const double cpsi = std::cos(psi), spsi = std::sin(psi);
  for (int j = 1; j <= H; ++j) {
    const double B = a[j] * cpsi + c[j] * spsi;
    const double G = b[j] * cpsi + d[j] * spsi;
    const double L = c[j] * cpsi - a[j] * spsi;
    const double P = d[j] * cpsi - b[j] * spsi;
    const double cj = std::cos(j * theta), sj = std::sin(j * theta);
    a[j] = (cj * B + sj * G) / E;
    b[j] = (cj * G - sj * B) / E;
    c[j] = (cj * L + sj * P) / E;
    d[j] = (cj * P - sj * L) / E;
  }
  // C0 needs A0 as it was before the rotation.
  const double oldA0 = A0, oldC0 = C0;
  A0 = (cpsi * oldA0 + spsi * oldC0) / E;
  C0 = (-spsi * oldA0 + cpsi * oldC0) / E;
}

void efareconstruct(int H, const TarrayD& a, const TarrayD& b, const TarrayD& c, const TarrayD& d,
                    double A0, double C0, int count, TarrayD& xs, TarrayD& ys)
{
  for (int i = 1; i <= count; ++i) {
    const double s = 2.0 * std::numbers::pi * (i - 1) / count;
    double x = A0, y = C0, angle = 0.0;
    for (int j = 1; j <= H; ++j) {
      // After j additions the angle is j·s.
      angle += s;
      const double ca = std::cos(angle), sa = std::sin(angle);
      x += a[j] * ca + b[j] * sa;
      y += c[j] * ca + d[j] * sa;
    }
    xs[i] = x;
    ys[i] = y;
  }
}
