#pragma once
// Convex hull of a point set by gift wrapping, counterclockwise from the lowest point; points with
// a missing coordinate and repeated points are ignored. hx and hy are resized to m + 1 entries.

#include <algorithm>
#include <cmath>

#include "numerics/binaryscale.h"
#include "numerics/types.h"

void convexhull(const TarrayD& x, const TarrayD& y, TarrayD& hx, TarrayD& hy);

// A number of the sign of a d - b c (zero where it is zero) whose products neither over- nor
// underflow: the orientation of three points in any unit of their coordinates.
inline double crosssign(double a, double b, double c, double d)
{
  const double v = a * d - b * c;
  if (std::isfinite(v) && std::fabs(v) > 0x1p-900) return v;
  const double s = binaryscale(std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)}));
  return (a * s) * (d * s) - (b * s) * (c * s);
}
