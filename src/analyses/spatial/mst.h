#pragma once
// Minimal spanning tree of a point pattern: the mean edge length and the counts of edge lengths
// in classes up to one eighth of the diagonal of the points' bounding box.

#include <functional>

#include "numerics/types.h"

namespace mst {

// The N - 1 edge lengths of a minimal spanning tree of the points x[1..N], y[1..N] (Prim's
// algorithm on the complete graph: O(N^2) time, O(N) memory, no list of all pairs). `more` is
// asked every 64 edges; when it says stop the lengths so far come back.
TarrayD edgelengths(const TarrayD& x, const TarrayD& y, int N, const std::function<bool()>& more = {});

// Fills the class centres d[1..bins] and the counts m[1..bins] (classes of width (h / 8) / bins,
// h = sqrt(rangex^2 + rangey^2)) and returns the mean edge length. Longer edges count in the
// mean only. When `more` says stop the counts and the mean are unfinished.
double computemst(const TarrayD& x, const TarrayD& y, int N, int bins, double rangex, double rangey, TarrayD& m,
                  TarrayD& d, const std::function<bool()>& more = {});

} // namespace mst
