#pragma once
// De Boor's cubic smoothing spline for points with standard errors (SMOOTH, SETUPQ, CHOL1D with
// Reinsch's secant search for the smoothing parameter), its evaluation in piecewise-polynomial
// form (PPVALU, INTERV), a monotonicity test and the leave-one-out choice of the smoothing factor.
// All vectors and matrices are used from index 1.

#include <functional>
#include <vector>

#include "numerics/types.h"

class Deboor {
public:
  // Asked with the share of the work done (0 to 1) at least every few hundred thousand steps;
  // false stops the computation. An empty function never stops.
  using Keepgoing = std::function<bool(double fraction)>;

  // The secant search gives up after this many steps and sets err.
  static constexpr int maxsteps = 200;

  // x strictly increasing, dy > 0, n >= 2. Fills a (n + 1 rows of 5): a[i][1] the value at x[i],
  // a[i][2..4] the derivatives 1..3 at the left end of piece i. Returns the weighted sum of
  // squares reached; err = 1 when the search stalled (a is then no spline).
  double smooth(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n, double S, TarrayDD& a);
  static void setupq(const TarrayD& x, const TarrayD& dy, const TarrayD& y, int n, TarrayDD& v, TarrayDD& qty,
                     int qtycol);
  static void chol1d(double p, TarrayDD& v, const TarrayDD& qty, int qtycol, int n, TarrayDD& u, int ucol,
                     TarrayDD& qu, int qucol);
  // The jderiv-th derivative at x of the piecewise polynomial of order k on breaks br[1..l+1].
  double ppvalu(const TarrayD& br, const TarrayDD& coef, int l, int k, double x, int jderiv);
  // left with xt[left] <= x < xt[left + 1]; mflag -1 below, 1 above (0 at xt[lxt]) the breaks.
  void interv(const TarrayD& xt, int lxt, double x, int& left, int& mflag);
  static bool monotone(const TarrayD& br, const TarrayDD& coef, int l);
  // coef (5 rows of n columns) from a: the transpose over the n - 1 pieces.
  static TarrayDD coefficients(const TarrayDD& a, int n);

  // The smoothing factor f = 0, 0.025, .., 10 with the smallest root of the summed squared
  // leave-one-out errors at the interior points (S = f^2 (n - 1)); with monotonic, factors with a
  // non-monotone left-out fit are rejected; -1 when every candidate is, or when keepgoing answered
  // false.
  double crossvalidate(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n, bool monotonic,
                       const Keepgoing& keepgoing = {});
  // The 401 scores behind crossvalidate without the monotonicity test (never rejected); empty when
  // keepgoing answered false.
  // Every left-out fit shares the banded factorisation of the whole set at each trial value of
  // the smoothing parameter (leaving a point out is giving it zero weight), and is read off at
  // its own S = f^2 (n - 1) by interpolation over those trial values, solved exactly rather
  // than to the secant search's 1 %.
  static std::vector<double> crossvalidationscores(const TarrayD& x, const TarrayD& y, const TarrayD& dy, int n,
                                                   const Keepgoing& keepgoing = {});

  int ilo = 1;
  int err = 0;

private:
  // Step 7 of smooth: the values and derivatives at the breaks from the solution in a.
  static void polynomial(const TarrayD& y, const TarrayD& dy, int n, double p, double c, const TarrayDD& v,
                         TarrayDD& a);
};
