#pragma once
// Repeated measurements of one quantity, each with its standard deviation: the inverse-variance
// weighted mean with its standard error, and the histogram of the measurements with the sum of
// their normal error curves scaled to it.

#include <QString>

#include "graphics/grcontext.h"
#include "graphics/grhistogram.h"
#include "numerics/types.h"

struct Tmyarray;

namespace combineerrors {

struct Measurements {
  TarrayD m, s;   // complete rows 1..n in row order
  int n() const { return highindex(m); }
};

// The complete rows of a two-column selection, or the refusal: two columns, two rows at least,
// a complete row, positive standard deviations, and measurements with some spread.
QString read(const Tmyarray& arr, Measurements& out);

void weightedmean(const Measurements& d, double& mean, double& se);

// Builds the graph into a cleared context: the histogram of the measurements over bins from
// start to end (MISSING_VALUE: the data's limits, written back) and the red error curve in
// layer 2; the frequency axis starts at 0. Returns the histogram's result; only Drawn has a
// curve and a scale.
HistogramResult plot(grcontextP grc, const Measurements& d, const QString& name, int bins, double& start, double& end,
                     bool flip);

} // namespace combineerrors
