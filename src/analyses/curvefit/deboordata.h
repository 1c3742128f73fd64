#pragma once
// What the smoothing-spline window does with its selection: reading the columns (x, y, standard
// errors, interpolation abscissae, x intervals, bootstrap standard errors), sorting and merging
// repeated x, the fit at a smoothing factor, the bootstrap band of 1000 replicates, the two
// grids and the graph.

#include <QString>
#include <functional>

#include "analyses/curvefit/deboor.h"
#include "graphics/grcontext.h"
#include "numerics/types.h"
#include "workbench/selectionreaders.h"

class CellGrid;

namespace deboor {

struct Data {
  int ncols = 0, npoints = 0, npointsred = 0, ninterp = 0;
  TarrayD x, y, dy, dx1, dx2, dy2; // [1..npoints], sheet order
  TarrayI pos;                     // each point's sheet row
  TarrayD xred, yred, dyred, indred; // [1..npointsred]: sorted, equal x merged
  TarrayD interpx;                 // [1..ninterp]
};
// False after one error dialog (the selection checks, standard errors <= 0, fewer than two
// points, all x equal).
bool readdata(const Tcolumns& columns, Data& d);

// Sorts the n points by x and merges runs of equal x into one point (inverse-variance weighted
// y, combined standard error). xr, yr, dyr and ind (the sorted points' indices) are resized;
// returns the number of merged points.
int merge(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n, TarrayD& xr, TarrayD& yr, TarrayD& dyr,
          TarrayD& ind);

// The spline through a set of merged points, ready for evaluation.
// The spline of the points moved to start at x0 and brought near unit size by powers of two
// (exact): x' = (x - x0) fx, y' = y fy. Its value at x is in the data's units.
struct Spline {
  TarrayD br;
  TarrayDD coef;
  int l = 0; // pieces
  double x0 = 0, fx = 1, fy = 1;
  double at(Deboor& d, double x) const { return d.ppvalu(br, coef, l, 4, (x - x0) * fx, 0) / fy; }
};
// Smooths xr, yr, dyr (n merged points) with S = f^2 n; false when the search stalled (d.err).
bool fitspline(Deboor& d, const TarrayD& xr, const TarrayD& yr, const TarrayD& dyr, int n, double f, Spline& s);

struct Fit {
  Spline spline;
  TarrayD expy;          // [1..npoints]
  TarrayD interpy, diff; // [1..ninterp], [1..ninterp - 1]
};
// False (and f untouched) when the smoothing search stalled.
bool fit(Deboor& d, const Data& data, double factor, Fit& f);

// The platform generator's normal deviates by the polar method, the second of a pair kept.
class Gasdev {
public:
  double operator()();
  void reset() { iset = 0; }

private:
  int iset = 0;
  double gset = 0;
};

struct Boot {
  TarrayD interplo, interphi, difflo, diffhi; // [1..ninterp], [1..ninterp - 1]
  TarrayD confx, conflo, confhi;              // [1..50]
};
inline constexpr int kBootReplicates = 1000;
// 1000 replicates (at most 2000 attempts) of the data perturbed within their errors, each merged,
// its factor cross-validated and its spline evaluated. False when the attempts ran out, or when
// keepgoing (asked with the share of the replicates done, also within a cross-validation)
// answered false; b is then left alone.
bool bootstrap(Deboor& d, const Data& data, bool monotonic, Gasdev& gasdev, Boot& b,
               const Deboor::Keepgoing& keepgoing = {});

void fillgrids(CellGrid& given, CellGrid& interp, const Tcolumns& columns, const Data& data, const Fit& f,
               const Boot* boot);

struct PlotOptions {
  bool points = true, labels = false, flip = false, errorbars = false, band = false;
};
void plot(grcontextP grc, Deboor& d, const Tcolumns& columns, const Data& data, const Fit& f, const Boot* boot,
          const PlotOptions& o);

} // namespace deboor
