#pragma once
// A logarithmic spiral r = a e^(b theta) or an Archimedean spiral r = a + b theta through points
// given in order along the curve, about a centre found by the downhill simplex method that
// minimises the root mean square radial residual; at a given centre a and b come from a straight
// line in polar coordinates (ln r or r on the unwrapped angle).

#include <QString>

#include "graphics/grcontext.h"
#include "numerics/types.h"

struct Tmyarray;

namespace logspiral {

enum SpiralType { Logarithmic = 1, Archimedean = 2 };

// Makes an angle sequence phi[from..to] continuous: no step larger than pi in either direction.
void unwrap(TarrayD& phi, int from, int to);

// The points vecx, vecy [1..N] and the objective at a centre.
class Spiral {
public:
  Spiral(const TarrayD& x, const TarrayD& y, int n, SpiralType type) : vecx(x), vecy(y), N(n), kind(type) {}
  // The rms radial residual at the centre (cen[1], cen[2]); sets spirtype, afit, bfit and rms.
  // A centre where no spiral can be fitted (a point on it for the logarithmic spiral, angles
  // without spread) scores `unusable`, so the search walks away from it.
  double eval_logspiral(const TarrayD& cen);
  const TarrayD& vecx;
  const TarrayD& vecy;
  int N;
  SpiralType kind;
  int spirtype = 1;
  double afit = 0, bfit = 0, rms = 0;
  static constexpr double unusable = 1e300;
};

// The downhill simplex over p[1..3][1..2] with values y[1..3]; on return vertex 1 holds the best
// point found. nfunk counts evaluations; the search stops past 5000 of them.
void amoeba(TarrayDD& p, TarrayD& y, int ndim, double ftol, int& nfunk, Spiral& f);
double amotry(TarrayDD& p, TarrayD& y, TarrayD& psum, int ndim, int ihi, double fac, Spiral& f);

struct Fit {
  int spirtype = 1;
  double afit = 0, bfit = 0, xfit = 0, yfit = 0, rms = 0, th_min = 0, th_max = 0;
  double startx = 0, starty = 0;
  int nfunk = 0;
};

// The starting centre from the local centres of curvature (the centroid when they lie far out).
void startcentre(const TarrayD& x, const TarrayD& y, int N, double& cx, double& cy);
// The whole fit from the starting centre.
Fit compute(const TarrayD& x, const TarrayD& y, int N, SpiralType type);
// The simplex search from a given starting centre and the spiral there. A zero coordinate of the
// start takes its step from the points' extent along it, so the simplex always spans the plane.
Fit search(const TarrayD& x, const TarrayD& y, int N, SpiralType type, double cx, double cy);

// The report (markup) and the text of the W label.
QString setlabels(const Fit& fit);
QString wlabel(const Fit& fit);
// The points with the rows' symbols, optional row labels, the centre and the curve.
void columnsplot(grcontextP grc, const Tmyarray& arr, const TarrayI& rows, const TarrayD& x, const TarrayD& y,
                 int N, const Fit& fit, bool extrapolate, bool labels);

} // namespace logspiral
