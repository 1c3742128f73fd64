#pragma once
// The Box-Cox power transformation with one exponent for all selected columns: the pooled values,
// the profile log-likelihood of an exponent, the maximum-likelihood exponent in (-4, 4), and the
// transformation written back into the sheet.

#include <functional>
#include <limits>
#include <vector>

#include "numerics/types.h"

struct Tcolumns;
struct Workbook;

namespace boxcox {

// The pooled non-missing values of the numeric columns, column by column in row order, shifted
// so that the least is 1 when the least is 0 or below.
struct Pool {
  TarrayD vec;          // from 1
  int N = 0;
  double minval = std::numeric_limits<double>::infinity();
  double shift = 0;     // added to every value (0 when minval > 0)
};

// Pools the values. Refuses fewer than two values or values that are all equal (also once
// shifted) with one error dialog; when a shift is needed, says so in a warning.
bool pool(const Tcolumns& columns, Pool& p);

// The function minimised: the negative profile log-likelihood of lambda (up to a constant), 1e100
// outside (-4, 4) and where it is undefined.
double func(const TarrayD& vec, int N, double lambda);
// The same with the sum of the logarithms of the values (sumoflogs) given and room for the
// powers, for evaluating many exponents. Both ask `goon` every few thousand values; func gives
// 1e100 when it says stop, sumoflogs what it summed so far.
double sumoflogs(const TarrayD& vec, int N, const std::function<bool()>& goon = {});
double func(const TarrayD& vec, int N, double lambda, double sumlog, std::vector<double>& powers,
            const std::function<bool()>& goon = {});

// Bracketing of a minimum of f from a and b, and Brent's minimisation on the bracket (ax, bx, cx)
// with the relative tolerance tol; brent returns the minimum and puts its place into xmin.
using Function = std::function<double(double)>;
bool mnbrak(double& a, double& b, double& c, double& fa, double& fb, double& fc, const Function& f);
double brent(double ax, double bx, double cx, const Function& f, double tol, double& xmin);

// The maximum-likelihood lambda of the pooled values; `minimum` gets func at it. False when the
// likelihood has no optimum to find (undefined or flat at every exponent), or when `keepgoing`,
// asked with the share done before every pass over the values, says stop.
bool optimizelambda(const TarrayD& vec, int N, double& lambda, double& minimum,
                    const std::function<bool(double)>& keepgoing = {});

// (v^lambda - 1) / lambda, or ln v for lambda 0.
double transform(double v, double lambda);

// Writes the transformed values (shift added first) into the cells they came from; missing cells
// stay. One undo step, the sheet marked as changed. False, after its message and with the sheet
// as it was, when a transformed value lies beyond the range of numbers.
bool writeback(Workbook& book, const Tcolumns& columns, double shift, double lambda);

} // namespace boxcox
