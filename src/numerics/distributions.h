#pragma once
// The normal distribution and its quantiles, quantiles of Student's t and chi-square, the
// Kolmogorov distribution, the studentized range distribution and Filliben's order medians.

double normaltail(double x, bool upper);   // area above x (upper) or below x
double lognormaltail(double x, bool upper);  // its logarithm, also where the area underflows
double normalcdfas(double x);              // Phi(x)
// The standard normal quantile, the z with Phi(z) = p. Several approximations exist because the
// results of several windows are specified with the one they were computed by; new code takes the
// default, exact to double precision. None touches any state except Bisection's one message.
enum class NormalQuantileMethod {
  // Cephes ndtri: rational approximations, relative error near 1e-16; -1e40 for p <= 0, 1e40 for
  // p >= 1, NaN for NaN.
  Cephes,
  // Odeh and Evans (AS 70): absolute error below 1.5e-8; -2147483647 at p = 0, NaN for p < 0 or
  // p >= 1.
  OdehEvans,
  // Beasley and Springer (AS 111): absolute error below 4e-6 in the body, a few 1e-6 relative in
  // the tails; 0 outside (0, 1).
  BeasleySpringer,
  // Abramowitz and Stegun 26.2.23, refined once through their 26.2.17 for Phi: error up to 4.5e-4.
  AbramowitzStegun,
  // Bisection on erfcomp until 2p is matched within 1e-5 (about 1e-3 in z for p in
  // [0.001, 0.999]); outside (0, 1) the message "Error in GETZ: Iter > ItMax" through
  // librarymessage and NaN.
  Bisection,
};
double normalquantile(double p, NormalQuantileMethod method = NormalQuantileMethod::Cephes);

void tquantile(double p, int df, double& t);   // t untouched for p <= 0 or p >= 1
double GETCHI2(double df, double p, int& err);  // chi-square with upper-tail probability p

double ksprob(double lambda);              // Kolmogorov Q(lambda)

double studrangeprob(double q, double v, double r, int& ifault);
double studrangewprob(double w, double rr, double cc);
double studrangecdf(double q, double rr, double cc, double df);

double ordermedian(int i, int n);
