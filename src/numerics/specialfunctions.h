#pragma once
// Logarithms of the gamma function, the regularised incomplete gamma and beta functions, erfc and
// the logarithms of the modified Bessel functions I0 and I1.

double lngamma6(double x);                 // six-term series
double lngamma9(double x);                 // nine-term Lanczos series; -1e29 for x <= 0

// An invalid argument (x < 0, and a <= 0 for GAMMQ) goes once through librarymessage and gives
// MISSING_VALUE; nothing is printed or read.
void GSER(double a, double x, double& gamser, double& gln);     // P(a, x) by the series
void gammacf(double a, double x, double& gammcf, double& gln);  // Q(a, x) by the continued fraction
double GAMMQ(double a, double x);          // Q(a, x) = 1 - P(a, x)
double gammap(double a, double x);         // P(a, x)

double betacf(double a, double b, double x);
double incompletebeta(double a, double b, double x);   // I_x(a, b)

double erfcomp(double x);                  // erfc(x), fractional error below 1.2e-7

double lnbesseli0(double x);
double lnbesseli1(double x);               // x > 0 below 3.75
