#pragma once
// The graph engine's own distribution quantiles (confidence ellipses, histogram bands, and the
// F critical values windows ask for). No routine reports an error: arguments outside the domain
// give fixed values.

// The x with P(F > x) = p for F with df1 and df2 degrees of freedom; 0 when df1 < 1, df2 < 1,
// p <= 0 or p > 1.
double fquantile(double df1, double df2, double p);
// The regularised incomplete beta function I_x(a, b) and its inverse in x.
double grincbeta(double a, double b, double x);
double grincbetainv(double a, double b, double y);
// The inverse of the standard normal distribution function (-1e40 / 1e40 at 0 / 1).
double grnormalinv(double y);

double grbetaseries(double a, double b, double x);
double grbetafrac1(double a, double b, double x);
double grbetafrac2(double a, double b, double x);
// c[0] x^n + ... + c[n]; and x^n + c[0] x^(n-1) + ... + c[n-1].
double grpolyval(double x, const double* c, int n);
double grpolyval1(double x, const double* c, int n);
