#pragma once
// The two-way ANOVA of a table with one value per cell (rows by columns), without interaction:
// the residual is the error term.

#include <string>

#include "numerics/types.h"

namespace twowaynorep {

struct Result {
  int R = 0, C = 0;
  double ssRows = 0, ssCols = 0, ssError = 0, ssTotal = 0;
  double msRows = 0, msCols = 0, msError = 0;
  double FRows = 0, FCols = 0, pRows = 1, pCols = 1;
};

// x[1..R][1..C] without missing values; false with error set when the error sum of squares
// vanishes.
bool compute(const TarrayDD& x, int R, int C, Result& res, std::string& error);
std::string report(const Result& res);

} // namespace twowaynorep
