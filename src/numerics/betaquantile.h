#pragma once
// The F distribution's critical values and the double-precision incomplete beta function behind
// them (the Cephes routines incbet, incbi and fdtri). The graph engine scales confidence ellipses
// and histogram bands with them, and analyses take exact binomial and F limits from them.
// `incompletebeta` (specialfunctions.h) is the other incomplete beta: a continued fraction good to
// about seven digits, kept where its results are the specified ones; new code wants these.
// No routine here reports an error or touches any state: arguments outside the domain give the
// fixed values named. Accuracy is bounded by `lngamma6` (about ten significant digits).

// The x with P(F > x) = p for F with df1 and df2 degrees of freedom; 0 when df1 < 1, df2 < 1,
// p <= 0, p > 1 or any argument is NaN.
double fquantile(double df1, double df2, double p);
// The regularised incomplete beta function I_x(a, b); 0 for a <= 0, b <= 0, x < 0 or x > 1, and
// 1 at x = 1.
double grincbeta(double a, double b, double x);
// The x in [0, 1] with I_x(a, b) = y: 0 for y <= 0 (and for NaN arguments), 1 for y >= 1.
double grincbetainv(double a, double b, double y);

// The pieces of grincbeta, for a, b > 0 and 0 < x < 1: the power series (for b x <= 1 and
// x <= 0.95) and the two continued fractions (the first for x < (a - 1) / (a + b - 2)).
double grbetaseries(double a, double b, double x);
double grbetafrac1(double a, double b, double x);
double grbetafrac2(double a, double b, double x);
// c[0] x^n + ... + c[n]; and x^n + c[0] x^(n-1) + ... + c[n-1] (Horner's scheme).
double grpolyval(double x, const double* c, int n);
double grpolyval1(double x, const double* c, int n);
