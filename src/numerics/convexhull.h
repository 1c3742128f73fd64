#pragma once
// Convex hull of a point set by gift wrapping, counterclockwise from the lowest point; points with
// a missing coordinate and repeated points are ignored. hx and hy are resized to m + 1 entries.

#include "numerics/types.h"

void convexhull(const TarrayD& x, const TarrayD& y, TarrayD& hx, TarrayD& hy);
