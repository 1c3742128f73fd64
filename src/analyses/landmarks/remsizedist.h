#pragma once
// Removing size from distance measurements (rows = specimens, columns = distances): Burnaby's
// projection onto the space orthogonal to the main axis of variation, on the values or on their
// base-10 logarithms, or every measurement brought to the mean of a standard measurement (the
// first column) along its allometric line.

#include "numerics/types.h"

namespace remsizedist {

enum Method { IsoBurnaby = 0, AlloBurnaby = 1, AlloStandard = 2 };

// The N x N sample covariances (divisor M - 1) of the columns of x[1..M][1..N], 1-based.
TarrayDD covar(const TarrayDD& x, int M, int N);

// The method on x[1..M][1..N] (no missing cells). False after one error dialog: fewer than two
// rows (no covariance or slope), or a value of 0 or below with either logarithmic method.
bool burnaby(const TarrayDD& x, int M, int N, Method method, TarrayDD& out);

} // namespace remsizedist
