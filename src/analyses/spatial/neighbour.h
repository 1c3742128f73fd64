#pragma once
// Nearest-neighbour analysis of a point pattern in the plane: Clark and Evans' ratio R of the
// observed to the expected mean nearest-neighbour distance, with no edge correction, a torus
// ("Wrap-around") or Donnelly's correction, and the histogram of the distances against the
// expectation of a Poisson process.

#include <QString>

#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;
using Keepgoing = std::function<bool(double)>;

namespace neighbour {

enum Area { ConvexHull = 0, SmallestRectangle = 1 };
enum Edge { NoCorrection = 0, WrapAround = 1, Donnelly = 2 };

struct Result {
  int N = 0;
  int edge = WrapAround;
  double A = 0;               // the area the expectation uses
  double W = 0, H = 0;        // the points' extent
  double delta = 0, se = 0;   // expected mean distance and its standard error
  double dmean = 0, z = 0, R = 0, p = 1;
  TarrayD nndists, directions; // per point; directions axial, 0..180 degrees
};

// Area of the convex hull of the points x[1..N], y[1..N] (0 when they are collinear).
double convexarea(const TarrayD& x, const TarrayD& y);

// Side of the torus of the wrap-around correction for an extent of `side` and N points: the
// extent widened by one mean spacing, so that the outermost points do not wrap onto each other.
double torusside(double side, int N);

// dist[i] := distance from point i to its nearest other point, dir[i] := the axial direction
// (0..180 degrees) of the raw difference to it; the first of equally near points wins. With wrap
// the plane is the torus of sides tw x th holding the points. A grid of buckets keeps it near
// linear in N. `keepgoing` is asked with the share of points done; false when it stopped the search.
bool nearestneighbours(const TarrayD& x, const TarrayD& y, int N, bool wrap, double tw, double th, TarrayD& dist,
                       TarrayD& dir, const Keepgoing& keepgoing = {});

// The whole analysis. False when the area is not positive ("Zero area") or keepgoing stopped it;
// r is then untouched.
bool compute(const TarrayD& x, const TarrayD& y, int N, int area, int edge, Result& r, const Keepgoing& keepgoing = {});

QString report(const Result& r);
// One row per point: "Direction", "Distance".
void fillgrid(CellGrid& grid, const Result& r);
// Histogram of the distances in `bins` bins with the expected count per bin of a Poisson process
// of the same expected mean distance. startbin and endbin come back as the histogram used them.
void histogram(grcontextP grc, const Result& r, int bins, double& startbin, double& endbin);

} // namespace neighbour
