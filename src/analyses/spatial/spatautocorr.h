#pragma once
// Moran's I correlogram of points with a value: Moran's I of z in distance classes centred on
// 0, w, 2w, ..., with the number of pairs and a one-sided 5 % critical value under the
// randomisation assumption.

#include <QString>
#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace spatautocorr {

struct Points {
  int n = 0;
  // 1-based; x and y in units of `unit`, z scaled by a power of two and centred.
  TarrayD vecx, vecy, vecz;
  double unit = 1;           // the power of two the coordinates are divided by
  double denom = 0;          // sum of z^2 / n
  double b2 = 0;             // kurtosis n sum z^4 / (sum z^2)^2
  double maxx = 0;           // largest distance between two points
  double maxs = 0;           // the same in units of `unit`
};

// Asked with the share of the work done; false to stop. An empty one never stops.
using KeepGoing = std::function<bool(double)>;

// The complete points (x, y and z present) of columns 1..3 of arr, centred and summarised.
// False with the message for the user when Moran's I has no value: fewer than four points, all
// z equal, a value that is not finite, or distances beyond the largest number.
bool prepare(const TarrayDD& arr, int numrows, Points& pts, QString& message);
// prepare in its two steps: gather reads and summarises the points (at once), extent finds the
// largest distance between two of them (a pass over all pairs; false, with no message, when
// keepgoing said stop).
bool gather(const TarrayDD& arr, int numrows, Points& pts, QString& message);
bool extent(Points& pts, QString& message, const KeepGoing& keepgoing = {});

struct Bins {
  int numbins = 0;
  // Per class 1..numbins: pairs, mean distance, Moran's I and critical value; a class without
  // pairs holds the missing value in the last three, and a critical value whose variance is not
  // positive is missing too.
  TarrayD binNvec, bindvec, binsvec, bincrit;
};

// The classes of width maxx / numbins (numbins below 1 counts as 1): class i holds the pairs with
// (i - 1.5) w <= d < (i - 0.5) w.
Bins calcbins(const Points& pts, int numbins);
// The same into b, asking keepgoing between rows of pairs; false, with b empty, when it said stop.
bool calcbins(const Points& pts, int numbins, Bins& b, const KeepGoing& keepgoing);

// "Lag class", "Average dist.", "Moran I", "p<0.05 critical": empty cells for a class without
// pairs, "not computable" for a critical value whose variance is not positive.
void fillgrid(CellGrid& grid, const Bins& bins);

// Moran's I (black dots, with the critical values as a dashed red line when crit) or the pair
// counts (blue dots).
void plot(grcontextP grc, const Bins& bins, bool moran, bool crit);

} // namespace spatautocorr
