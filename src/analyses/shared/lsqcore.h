#pragma once
// The least-squares core of the multiple, multivariate and multivariate multiple regression
// windows: the fit of several responses on one design by the inverted cross-product matrix, the
// coefficient statistics, sums of squares and products, Wilks' lambda and the p values of t and F.

#include <QString>
#include <functional>
#include <vector>

#include "numerics/rowmatrix.h"
#include "numerics/types.h"

namespace lsq {

// The rows of a selection's matrix arr[1..n][1..cols] whose dependent cells (columns depfirst to
// deplast) are all known, with each missing independent cell in them filled by the mean of its
// column over those rows: a filled response would enter the fit as data and count in N and the
// degrees of freedom.
struct Completed {
  TarrayDD arr;          // [m][cols]
  std::vector<int> rows; // [1..m]: the selection's row of each kept row
  int m = 0, leftout = 0, filled = 0;
};
// keepgoing hears the share of rows read; false once it says stop (the rows then unusable).
Completed completerows(const TarrayDD& arr, int n, int cols, int depfirst, int deplast);
bool completerows(const TarrayDD& arr, int n, int cols, int depfirst, int deplast, Completed& out,
                  const std::function<bool(double)>& keepgoing);
// "37 rows left out, 7 independent cells filled" for a report; empty when nothing was left out
// or filled.
QString missingtext(const Completed& c);

// Least squares of the responses Y[1..n][1..k] on the design X[1..n][1..q] (a constant column is
// the caller's). The fit runs on the data brought to a common footing: with a constant column, the
// other columns and the responses less their means (a shift of a variable changes only the
// constant term); every column and response times a power of two that brings it near 1 (a scale
// changes nothing but the units of the coefficients). So the statistics that do not depend on a
// shift or scale (t, p, R^2, F, Wilks' lambda) are the same for data at any scale the numbers
// hold and at any offset they keep. The quantities of the responses are given times yscale, so
// that they are comparable between fits of the same responses.
struct Fit {
  int n = 0, q = 0, k = 0;
  int constant = 0;    // the design's constant column, 0 when there is none
  TarrayDD B;          // [q][k] coefficients in the data's units (beyond the range: not finite)
  TarrayDD Bs;         // [q][k] the same of the scaled data: B[m][i] = Bs[m][i] xscale[m] / yscale[i]
  TarrayD vfac;        // [q] the variance of Bs[m][i] is vfac[m] sse[i] / (residual degrees of freedom)
  TarrayD xscale;      // [q]
  TarrayD yscale;      // [k]
  RowMatrix residual;  // [n][k] residuals, times yscale
  RowMatrix explained; // [n][k] fitted values less the responses' mean (less 0 without a constant), times yscale
  TarrayD sse;         // [k] residual sum of squares, times yscale^2
  TarrayD sst;         // [k] sum of squares of the responses about their mean (about 0 without a constant), times yscale^2
  TarrayD rounding;    // [k] the residual sum of squares that the rounding of the data leaves of an exact fit
};

// False, after the inversion's own message, when X'X is singular or singular within the precision
// of the numbers.
bool fit(const TarrayDD& X, int n, int q, const TarrayDD& Y, int k, Fit& out);

// The data of a fit brought to their common footing, with the cross products of the scaled design
// columns and responses: the fit on the whole design, or on the design less one of its columns
// (other than the constant term, whose means and scales are those of the whole design), is then a
// solve of the few columns' system and one pass over the rows, with the numbers fit() gives on
// those columns.
struct Design {
  int n = 0, q = 0, k = 0, constant = 0;
  std::vector<int> cols;  // the design's columns in the system (all but the constant term), p of them
  TarrayD xmean, xscale;  // [q]
  TarrayD ymean, yscale;  // [k]
  RowMatrix x, y;         // [n][p], [n][k] the system's columns and the responses as given
  RowMatrix xs, ys;       // the same, less their means and scaled
  RowMatrix xx, xy;       // [p][p] xs'xs, [p][k] xs'ys
  double kappa = 1;       // the value of the constant term
};
enum class Outcome { fitted, singular, stopped };
// keepgoing hears the share done and is asked every few milliseconds; after a stop the design is
// unusable.
Outcome prepare(const TarrayDD& X, int n, int q, const TarrayDD& Y, int k, Design& d,
                const std::function<bool(double)>& keepgoing = {});
// The fit on the design less its column `leftout` (0: none; never the constant term, refused as
// singular), its columns numbered as in that design (those after it one less); singular after the
// inversion's own message, as fit() above.
Outcome fit(const Design& d, Fit& out, int leftout = 0, const std::function<bool(double)>& keepgoing = {});

// An exact fit: residuals at the level of the rounding of the data and of the fitted values.
bool exactfit(const Fit& f, int i);

// Coefficient m of response i with nu residual degrees of freedom, in the data's units (t and p
// from the scaled data). A standard error that cannot be had (no degrees of freedom) is missing,
// and so are t and p then; an exact fit has standard error 0 and missing t and p.
struct Coefficient {
  double b = 0, se = MISSING_VALUE, t = MISSING_VALUE, p = MISSING_VALUE;
};
Coefficient coefficient(const Fit& f, int m, int i, int nu);

// Two-tailed p of t with nu degrees of freedom; upper-tail p of F with (df1, df2), a result above 1
// from rounding reflected as 2 - p.
double tprob(double t, double nu);
double fprob(double F, double df1, double df2);

// r^2 of the plain correlation of y and x over rows 1..n, at any scale of either; 0 when either
// has no spread.
double simpler2(const TarrayD& y, const TarrayD& x, int n);

// Sum over rows 1..n of u(r) u(r)' for u[1..n][1..k].
TarrayDD crossproducts(const RowMatrix& u, int n, int k);
// The same into s, `going` asked every million or so products; false, s unusable, once it says
// stop.
bool crossproducts(const RowMatrix& u, int n, int k, TarrayDD& s, const std::function<bool()>& going);

// Wilks' lambda det(E)/det(T) of two k x k matrices. False when T cannot be decomposed or det(T) is
// 0 (the test fails). An E singular against the scale of T gives lambda 0 with `zero` set: the
// F of such a lambda is infinite and not shown. keepgoing is handed to the eigen decomposition
// of hundreds of variables; after a stop the answer is meaningless.
bool wilks(const TarrayDD& E, const TarrayDD& T, int k, double& lambda, bool& zero,
           const std::function<bool(double)>& keepgoing = {});

// General format with `digits` significant digits; a missing or non-finite value reads
// "not computable".
QString num(double x, int digits);
// An integer-valued number as an integer, else in general format.
QString numdf(double x, int digits);

} // namespace lsq
