#pragma once
// Confidence intervals on one observed stratigraphic range from H fossiliferous horizons spread at
// random over the true range: one-end intervals on the first and the last occurrence and the
// interval on the whole range, at 80, 95 and 99 per cent.

#include <QString>

namespace rangeconf {

// The function whose root in alpha gives the total-range factor at confidence C.
double fx(double alpha, double H, double C);
// Bisection for the root of fx in [x1, x2]; 0 when the bracket holds none.
double rtbis(double x1, double x2, double xacc, double H, double C);
// The one-end factor (1 - C)^(-1/(H - 1)) - 1.
double oneend(double H, double C);
// The report for H horizons between the oldest level x1 and the youngest x2.
QString report(int H, double x1, double x2);

} // namespace rangeconf
