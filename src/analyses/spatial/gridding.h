#pragma once
// Gridding of scattered points (x, y, z): a least-squares trend plane, then inverse distance
// weighting, a thin-plate spline, a "multiquadric" (the radial kernel U(r) = r) or ordinary kriging
// of the residuals onto a regular grid, with the trend added back; leave-one-out cross-validation;
// the empirical semivariogram of the residuals, its four models and their least-squares fit.

#include <QString>
#include <QStringList>
#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"
#include "workbench/selectionreaders.h"

class CellGrid;

namespace gridding {

enum Method { InverseDistance = 0, ThinPlate = 1, Multiquadric = 2, Kriging = 3 };

// The most rows or columns of a grid: more than a map's pixels along a side.
inline constexpr int maxside = 2000;
enum Model { Spherical = 0, Exponential = 1, Gaussian = 2, Cubic = 3 };

struct Points {
  int n = 0;
  TarrayD x, y, zorg, z; // z: residual from the trend plane
  QStringList names;     // row names, item i - 1 for point i
  // The trend plane z = b0 + b1 x + b2 y, which passes through the means (mx, my, mz).
  double b0 = 0, b1 = 0, b2 = 0, mx = 0, my = 0, mz = 0;
  double fxy = 1; // a power of two near 1 / the largest distance of a point from the means
  TarrayD convexx, convexy;
  // The pairs of points (2,1), (3,1), (3,2), (4,1), ... of the semivariogram: their count and
  // largest distance. Each pair's distance and semivariance are computed where needed, never held:
  // ten thousand points make fifty million pairs.
  long long pairsN = 0;
  double maxdist = 0;
};

// The complete rows of a three-column selection with their trend plane, residuals, pairs and
// hull. False with the message for the user when the selection cannot be gridded.
bool readpoints(const Tmyarray& arr, Points& p, QString& message, bool withpairs = true);
// The count and largest distance of the pairs (readpoints finds them unless told not to): a pass
// over all pairs, asking keepgoing every 64 points; false when it said stop.
bool makepairs(Points& p, const std::function<bool(double)>& keepgoing = {});
// The distances of all pairs, 1-based, in the order above.
TarrayD pairdistances(const Points& p);

struct Extent {
  double minx = 0, maxx = 0, miny = 0, maxy = 0;
};
// The square of side 1.05 times the larger span of the points, centred on them.
Extent boundgridding(const Points& p);
// Node (i, j) of an M x N grid: column 1 at minx, row 1 at maxy, the outer nodes on the edges.
inline double nodex(const Extent& e, int j, int N) { return e.minx + (j - 1) * (e.maxx - e.minx) / (N - 1); }
inline double nodey(const Extent& e, int i, int M) { return e.miny + (M - i) * (e.maxy - e.miny) / (M - 1); }

struct Variogram {
  int model = -1; // -1: not specified yet
  double nugget = 0, scale = 0, range = 1;
};
double shape(double u, int model); // S(u) of the model, u = h / range
double semimodel(double h, const Variogram& v);

struct Bins {
  double maxxsemi = 0;
  TarrayD bindvec, binsvec; // mean distance and semivariance of each bin (0 when empty)
  TarrayI counts;
};
// The semivariogram in numbins classes of width maxdist / numbins: a pass over all pairs, asking
// keepgoing every 64 points; false, unfinished, when it said stop.
bool calcbins(const Points& p, int numbins, Bins& b, const std::function<bool(double)>& keepgoing = {});
// Nugget and scale of the model at this range by least squares over the non-empty bins (through
// the singular value decomposition); with nonnegative, the best fit with both at least 0. chisq
// is the sum of squared errors over those bins. False when no bin holds a pair.
bool svdfit(const Bins& b, int model, double range, bool nonnegative, double& nugget, double& scale, double& chisq);
// The model and range (0.5 to 1.5 times the largest pair distance in 1001 steps) of the smallest
// least-squares error, with their non-negative nugget and scale.
bool optimize(const Bins& b, Variogram& best);
// Squared errors of the model against the non-empty bins.
double sserror(const Bins& b, const Variogram& v);

// Asked with the share of the work done (0 to 1) at least every tenth of a second or so, from one
// thread at a time (possibly a thread of the routine's parallel loops); false to stop. An empty one
// never stops.
using KeepGoing = std::function<bool(double)>;

// The grid runs fill grd[1..M][1..N] with the interpolated residuals. False, after the message
// for the user, when the run cannot be completed (a singular system), and without a message when
// keepgoing said stop; grd is then unspecified.
bool movingaverage(const Points& p, int K, const Extent& e, TarrayDD& grd, int M, int N, const KeepGoing& keepgoing);
bool gridspline(const Points& p, bool thinplate, const Extent& e, TarrayDD& grd, int M, int N, const KeepGoing& keepgoing);
bool kriging(const Points& p, const Variogram& v, const Extent& e, TarrayDD& grd, TarrayDD& varians, int M, int N,
             const KeepGoing& keepgoing);
// The trend plane's value at (x, y), from the means so that coordinates far from zero keep it.
double trend(const Points& p, double x, double y);
void restoretrend(const Points& p, const Extent& e, TarrayDD& grd, int M, int N);

// The leave-one-out estimate of every point, trend restored, into jack[1..n]. False after the
// message for the user when an estimate does not exist (a singular system), and without one when
// keepgoing said stop.
bool crossvalidate(const Points& p, int method, int K, const Variogram& v, TarrayD& jack, const KeepGoing& keepgoing = {});
// The same by solving the system of the other points for each point in turn: the plain (slow)
// computation, kept to check the fast one.
double jackdirect(const Points& p, int method, int K, const Variogram& v, int leavout);

// Tables. values is grd or varians; with crop the cells whose centre lies outside the hull show 0.
void fillnumbers(CellGrid& grid, const TarrayDD& values, const Extent& e, int M, int N, bool crop, const Points& p);
// One row per point: name, x, y, z, "Cross val", "Difference"; the mean squared difference.
void fillcrossval(CellGrid& grid, const Points& p, const TarrayD& jack, QString& mse);

struct MapOptions {
  bool data = false, labels = false, contours = false, crop = false;
};
// The colour map of values with optional contours, points and labels, into a cleared context.
void mapplot(grcontextP grc, const TarrayDD& values, const Extent& e, int M, int N, const Points& p, const MapOptions& o);
// The semivariogram (model curve and bin means) or the histogram of the pair distances.
void semiplot(grcontextP grc, const Points& p, const Bins& b, const Variogram& v, int numbins, bool counts);

} // namespace gridding
