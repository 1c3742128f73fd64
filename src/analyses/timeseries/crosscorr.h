#pragma once
// Cross-correlation of two evenly spaced series at lags -cn..cn (positive: the second series
// leads), with the p value of each coefficient.

#include <QString>
#include <functional>
#include <vector>

#include "graphics/grcontext.h"

class CellGrid;

namespace crosscorr {

struct Result {
  int cn = 0;
  std::vector<double> r, p; // index L + cn; MISSING_VALUE where a series is constant over the overlap
};

// y1, y2: the two columns over the same sheet rows, missing cells kept in place. keepgoing, asked
// with the share done at least every few hundred lags, stops the computation when it answers false
// (the result is then incomplete).
Result compute(const std::vector<double>& y1, const std::vector<double>& y2, int cn,
               const std::function<bool(double)>& keepgoing = {});

void filltable(CellGrid& grid, const Result& r);
void columnsplot(grcontextP grc, const Result& r, int style, bool pvalues);

} // namespace crosscorr
