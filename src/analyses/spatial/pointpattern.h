#pragma once
// The two-column point reader of the point-pattern windows: x in the first selected column, y in
// the second, one point per row where both are present.

#include <QString>

#include "numerics/types.h"
#include "workbench/selectionreaders.h"

namespace pointpattern {

// x[1..N], y[1..N] := the complete pairs, paired by sheet row, in row order; rows, when given, gets
// each point's sheet row. False with the message for the user
// ("Two columns must be selected", "Equal number of values in the two columns required", "More
// than one value pair must be given") when the selection holds no usable pattern.
bool readpoints(const Tcolumns& columns, TarrayD& x, TarrayD& y, int& N, QString& message, TarrayI* rows = nullptr);

// The bounding box of the points x[1..N], y[1..N] (N >= 1).
struct Extent {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  double width() const { return xmax - xmin; }
  double height() const { return ymax - ymin; }
};
Extent extent(const TarrayD& x, const TarrayD& y, int N);

// Multiplies the points by a power of two (exact) that brings the larger side of their extent near
// 1, and returns it: squared distances and areas of coordinates near 1e+-180 then neither vanish
// nor overflow. Distances found from them are the data's times the factor, areas times its square.
double tounit(TarrayD& x, TarrayD& y, int N);

// The point-pattern statistics work with squared distances, the extent's area and rectangles
// reaching past the points: false with the message for the user ("The coordinates are too large:
// their distances are not finite numbers") when the squared diagonal of the points' extent, or
// the extent widened by its own size, is beyond the range of numbers.
bool finiteextent(const TarrayD& x, const TarrayD& y, int N, QString& message);

} // namespace pointpattern
