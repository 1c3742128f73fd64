#pragma once
// Descriptive statistics of 1-based vectors. The "known" routines skip missing values; the others
// expect complete data. Means are the running mean corrected by the mean of the deviations from
// it, so values far from zero keep their spread; the variances, deviations and moments are taken
// about them. Values too large or too small for their squares to be summed are scaled by a power
// of two first, so a representable result comes out finite and exact to its rounding; a result
// beyond the range stays infinite.

#include <cmath>

#include "numerics/types.h"

// A power of two near the reciprocal of the largest known magnitude of v[1..] (1 when there is
// none or it is not finite): multiplying by it is exact, and sums of the scaled values neither
// overflow nor underflow.
double downscale(const TarrayD& v);
// 1 for values of largest magnitude big between 2^-300 and 2^300, whose squares and cubes sum
// without overflow or loss of bits; a power of two near 1/big otherwise (1 when big is 0 or not
// finite).
double sumscale(double big);
// One step of the mean's correction: x's deviation from the running mean m added to sum, with
// the bits the addition loses kept in lost (the correction is (sum + lost) / count).
inline void adddeviation(double x, double m, double& sum, double& lost)
{
  const double d = x - m, z = d - x;
  lost += (x - (d - z)) + (-m - z);
  const double t = sum + d;
  lost += std::fabs(sum) >= std::fabs(d) ? (sum - t) + d : (d - t) + sum;
  sum = t;
}
// The power of two that takes the largest known magnitude of x[1..] and y[1..] near 1 (1 when
// there is none): statistics that do not depend on the scale (t, F, r, p) are taken from the
// values times it, whose squares neither overflow nor vanish.
double samplescale(const TarrayD& x, const TarrayD& y);
TarrayD timesscale(const TarrayD& v, double f);   // v[1..] times f, missing values kept
// A quantity of the values times f, of the given power of their units (2 for a variance), in the
// values' own units; not a number when it lies beyond the range of numbers either way (infinite,
// or zero where the scaled quantity is not), so that it reads "not computable".
double unscaled(double value, double f, int power = 1);
double sumknown(const TarrayD& v);
double meanknown(const TarrayD& v);
// The same mean of x[0..n-1] (n values, none missing; 0 when n < 1), and of m[1..rows][1..cols].
double meanof(const double* x, int n);
double meanofmatrix(const TarrayDD& m, int rows, int cols);
// meanof of each column j = 1..p of the rows x[rows[0]], ..., x[rows[count - 1]] into mean[j]
// (the same bits), read row by row: a few passes over the rows instead of one gathering each
// column, where the rows are many.
void meansofrows(const TarrayDD& x, const int* rows, int count, int p, double* mean);
double varianceknown(const TarrayD& v);                           // divisor k - 1
double stdevknown(const TarrayD& v);
// meanknown, varianceknown and stdevknown at once, with the same values (the mean found once), and
// the power of two the values were scaled by for their sums (1 for values of ordinary size) with
// the mean and deviation of the values so scaled: ratios of them (t, z, moments) are taken from
// those, since a deviation in the values' own units may lie beyond the range of numbers or among
// the subnormal ones.
struct Spread {
  double mean = 0, variance = 0, sd = 0, scale = 1;
  double scaledmean = 0, scaledsd = 0;
};
Spread spreadknown(const TarrayD& v);
double covarianceknown(const TarrayD& x, const TarrayD& y, int n); // over complete pairs of 1..n, about their means
// Pearson's r over the complete pairs of 1..n, each variable's deviations from its mean scaled by a
// power of two, so that r is the same for data of any scale (a covariance divided by two
// deviations in the data's own units overflows or vanishes beyond about 1e154 and 1e-154). The
// missing value when either variable has no spread.
double correlationknown(const TarrayD& x, const TarrayD& y, int n);
// The known values of v less their mean, scaled by powers of two as correlationknown scales them
// (the values by their size, then the deviations by theirs), NaN where v is missing. Pearson's r
// over any subset of pairs of two such series is then one pass of sums (correlationofsums), for
// data of any scale and offset (the cross-correlation's lags).
std::vector<double> scaleddeviations(const std::vector<double>& v);
// r of k pairs (x, y) of scaled deviations about their own means, from the sums of x, y, x^2, y^2
// and x y (taken in locals, which stay in registers); the missing value when either variable has
// no spread beyond the rounding of its sums.
double correlationofsums(double k, double sx, double sy, double sxx, double syy, double sxy);
double skewness(const TarrayD& v);
double kurtosis(const TarrayD& v);                                // excess kurtosis
void skewnesskurtosis(const TarrayD& v, double& skew, double& kurt); // both from one pass
// The same with v's spread already known (spreadknown(v)).
void skewnesskurtosis(const TarrayD& v, const Spread& spread, double& skew, double& kurt);
// Sums of the cubes and fourth powers of the values standardised by meanknown and stdevknown;
// false when the deviation is 0.
bool standardisedmoments(const TarrayD& v, double& s3, double& s4);
double geometricmean(const TarrayD& v);
double columnmeanknown(const TarrayDD& m, int col, int rows);  // m[1..rows][col]; 0 when none is known
void fillmissingmeans(TarrayDD& m);        // columns from row 0's width
void fillmissingzeros(TarrayDD& m);        // a missing cell read as an absence, 0
void interpolatemissing(TarrayD& v);       // ends held, inner gaps linear by index
double signtransfer(double a, double b);   // |a| with the sign of b (b = 0 counts as positive)
