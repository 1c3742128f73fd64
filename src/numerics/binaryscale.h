#pragma once
// Multiplying by a power of two is exact. The decompositions bring their matrix to a magnitude
// near one before they start and take the values back after, so that no square or product of
// elements under- or overflows at any scale of the data, and a matrix times any power of two
// gives the same bits, scaled (the vectors the same bits).

#include <algorithm>
#include <cmath>

// The power of two that takes a largest magnitude `big` into [0.5, 1); 1 when big is 0 or not
// finite. A subnormal big is lifted only as far as the factor itself stays finite.
//
// With `least`, the smallest non-zero magnitude among the elements, the scale is raised where
// [0.5, 1) would take least among the subnormal numbers or below them (elements that span more
// than the range of numbers allows for their squares, as diag(1e-200, 1, 1e200)): then least goes
// to about 2^-959, with room for its own digits, as long as big stays below 2^480, whose squares
// a sum of 2^60 of them still holds.
inline double binaryscale(double big, double least = 0)
{
  if (!(big > 0) || !std::isfinite(big)) return 1;
  int e = 0;
  std::frexp(big, &e);
  int k = -e;
  if (least > 0 && std::isfinite(least) && least <= big) {
    int l = 0;
    std::frexp(least, &l);
    k = std::min(std::max(k, -959 - l), 480 - e);
  }
  return std::ldexp(1.0, std::min(k, 1020));
}

// The smallest non-zero magnitude of least and x: for the `least` argument above.
inline double leastnonzero(double least, double x)
{
  const double a = std::fabs(x);
  return a > 0 && (least == 0 || a < least) ? a : least;
}
