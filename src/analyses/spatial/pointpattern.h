#pragma once
// The two-column point reader of the point-pattern windows: x in the first selected column, y in
// the second, one point per row where both are present.

#include <QString>

#include "numerics/types.h"
#include "workbench/readers.h"

namespace pointpattern {

// x[1..N], y[1..N] := the complete pairs, paired by sheet row, in row order; rows, when given, gets
// each point's sheet row. False with the message for the user
// ("Two columns must be selected", "Equal number of values in the two columns required", "More
// than one value pair must be given") when the selection holds no usable pattern.
bool readpoints(const Tcolumns& columns, TarrayD& x, TarrayD& y, int& N, QString& message, TarrayI* rows = nullptr);

} // namespace pointpattern
