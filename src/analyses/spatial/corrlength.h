#pragma once
// Correlation length of a point pattern: the mean distance between all pairs of points and the
// counts of pair distances in classes up to half the diagonal of the points' bounding box.

#include <cstdint>
#include <functional>

#include "numerics/types.h"

namespace corrlength {

// N (N - 1) / 2 without overflow for any int N.
inline std::int64_t npairs(int N) { return static_cast<std::int64_t>(N) * (N - 1) / 2; }

// Fills the class centres d[1..bins] and the counts f[1..bins] (classes of width (a / 2) / bins,
// a = sqrt(rangex^2 + rangey^2)) and returns the mean pair distance. Longer distances count in
// the mean only. Pair counts are 64-bit, so huge patterns do not overflow. `more` is asked every 64
// points; when it says stop the counts and the mean are unfinished.
double computecorr(const TarrayD& x, const TarrayD& y, int N, int bins, double rangex, double rangey, TarrayD& f,
                   TarrayD& d, const std::function<bool()>& more = {});

} // namespace corrlength
