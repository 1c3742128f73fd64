#pragma once
// Multiplying by a power of two is exact. The decompositions bring their matrix to a magnitude
// near one before they start and take the values back after, so that no square or product of
// elements under- or overflows at any scale of the data, and a matrix times any power of two
// gives the same bits, scaled (the vectors the same bits).

#include <algorithm>
#include <cmath>

// The power of two that takes a largest magnitude `big` into [0.5, 1); 1 when big is 0 or not
// finite. A subnormal big is lifted only as far as the factor itself stays finite.
inline double binaryscale(double big)
{
  if (!(big > 0) || !std::isfinite(big)) return 1;
  int e = 0;
  std::frexp(big, &e);
  return std::ldexp(1.0, std::min(-e, 1020));
}
