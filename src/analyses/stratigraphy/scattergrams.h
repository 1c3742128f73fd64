#pragma once
// The graphs of the data against the scaled optimum sequence: how many events each well holds,
// one well's levels against the sequence with its line of correlation, and one event's deviation
// from the line of correlation of every well.

#include "analyses/stratigraphy/scaling.h"

namespace rasc {

// The kept events present in well g, in the order of the scaled sequence (1-based): x is the
// position, or the cumulative distance when `scaled`; depth the level, or its dense rank among
// the well's levels when `ranked`; column the selection column.
struct WellPoints {
  int n = 0;
  TarrayD x, depth;
  TarrayI column;
  QStringList labels;  // 0-based
};
WellPoints wellpoints(const Data& d, const Ranking& r, const Scaling& sc, int g, bool scaled, bool ranked);

// The line of correlation y = a[1] + a[2] x + a[3] x^2 of the points (vec1[i], vec2[i]),
// i = 1..n: the quadratic, or the straight line when the quadratic turns inside the points or
// only two points are given. False, with no line, for fewer than two points or x without spread.
bool fitquad(const TarrayD& vec1, const TarrayD& vec2, TarrayD& a, int n);

struct ScatterOptions {
  bool scaled = false, ranked = false, line = false, labels = false;
};

void plotevdistrib(grcontextP grc, const Data& d);
void plotscatter(grcontextP grc, const Data& d, const Ranking& r, const Scaling& sc, int well, const ScatterOptions& o);
// Column `column` of the selection (any of them); a column that is not a kept event gives no bar.
void plotvariance(grcontextP grc, const Data& d, const Ranking& r, const Scaling& sc, int column, bool scaled, bool ranked);

} // namespace rasc
