#pragma once
// How an equation writes its numbers so that it gives its own curve: the digits it needs and the
// round origin it is written about when no number of digits gives the curve about x = 0. The
// polynomial and nonlinear fits and the generalized linear model's title share it.

#include <QString>
#include <functional>

#include "numerics/types.h"

namespace equationform {

// The fewest significant digits, from least to 17, in which an equation gives its curve at the
// data's x: shown(digits, i) is the equation's value at point i with its numbers as written in
// `digits`, curve[i] (i = 1..n) the fitted value there. Within 1e-3 of the curve's range there
// (of its size where it is flat); points where either is no number are left out. 0 when no
// number of digits does: the equation must then be written about another origin.
int equationdigits(int least, const TarrayD& curve, int n, const std::function<double(int, int)>& shown);
// A round number within a tenth of `spread` of x0 (43915, 1700000150), which its shortest text
// gives back exactly; x0 itself where there is none.
double roundorigin(double x0, double spread);
// x as an equation writes its origin: the fewest digits that give it back.
QString origintext(double x);
// A number as the equation writes it in `digits` significant digits.
double written(double v, int digits);

} // namespace equationform
