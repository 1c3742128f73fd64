#pragma once
// Regression of landmark coordinates on one variable: a least-squares line per coordinate, the
// coordinates tested together by Wilks' lambda, and the configuration predicted for any value of
// the variable. The number of coordinates per landmark (2 or 3) only enters the check of the
// selection's shape; the computation is the same for both.

#include <QString>
#include <functional>

#include "analyses/shared/linmultivar.h"
#include "numerics/types.h"

struct Tmyarray;

namespace landlinreg {

// Column 1 holds the independent variable, columns 2..N the coordinates, `dims` per landmark.
// Empty when M rows and N columns can be computed, else the message: "At least 3 rows and 3
// columns required" (4 columns with three coordinates), or a coordinate count that does not
// form whole landmarks.
QString checkshape(int M, int N, int dims);

// The selection's matrix [1..M][1..N] with every missing cell replaced by the mean of its
// column's known cells. False after one error dialog when a column holds no known value.
bool fillmeans(const Tmyarray& sel, TarrayDD& arr);

// The multivariate test of all slopes together.
struct Manova {
  bool havelambda = false; // det(T) was non-zero: lambda is defined
  bool ok = false;         // F, the degrees of freedom and p are defined
  double lambda = 0, F = 0, df1 = 0, df2 = 0, p = 1;
};

struct Result {
  int M = 0, N = 0, p = 0; // rows, columns, coordinates (N - 1)
  // [1..p]: per coordinate j the line y = intercepts[j] + slopes[j] x with its standard errors,
  // the correlation with x and its two-tailed p value.
  TarrayD slopes, intercepts, errslopes, errintercepts, rs, ps;
  TarrayD meanshape;                 // [1..p] the configuration predicted at the middle of x
  double minsco = 0, maxsco = 0;     // range of x (after filling)
  double R2 = 0, MSE = 0;
  Manova manova;
  linmultivar::Result fit; // the multivariate regression behind it (tables and plot draw from it)
};

// The computation on the filled matrix arr[1..M][1..N]. False after "Zero variance on X" (no
// results). A constant coordinate ("Zero variance on a dependent variable, can not run MANOVA")
// or too few rows ("Need two more cases than variables for MANOVA") shows its message and leaves
// the test undone, the rest computed. keepgoing (the share done) is asked as the sums of products
// of hundreds of coordinates are made; false without a message once it said stop.
bool compute(const TarrayDD& arr, int M, int N, Result& out, const std::function<bool(double)>& keepgoing = {});
// The same on a selection: its missing cells filled by column means, its names kept for the
// tables and the plot. False also after "No values for variable ...".
bool compute(const Tmyarray& sel, Result& out, const std::function<bool(double)>& keepgoing = {});

// The report in the report view's markup: overall statistics, then the test or "FAILED".
QString report(const Result& r);

// The value control's range (two ranges of x on either side of the middle), step and decimals,
// which follow the units of x.
void scorerange(const Result& r, double& lo, double& hi, double& middle, double& step, int& decimals);

// The value of x that the control's value `shown` stands for, when the control showed the middle of
// the range as `shownmiddle`: the middle itself moved by the steps taken from there. While the
// control rests at the middle the shape is that of the middle, whatever its decimals round.
double valueat(const Result& r, double shown, double shownmiddle);

// The coordinates [1..p] predicted at x = v.
TarrayD predict(const Result& r, double v);

} // namespace landlinreg
