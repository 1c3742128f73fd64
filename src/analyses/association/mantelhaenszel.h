#pragma once
// The Mantel-Cochran-Haenszel test of a series of 2 x 2 tables (strata) and their common odds
// ratio. Rows 2k-1 and 2k of a two-column selection hold stratum k: a b / c d.

#include <string>

#include "numerics/types.h"

namespace mantelhaenszel {

struct Result {
  double S = 0, V = 0, chi2 = 0, p = 1, oddsratio = 0;
  bool testok = false, ratiook = false; // false: "not computable"
  bool small = false;                    // a stratum of at most one case
};

// Refuses a selection that is not two columns of an even number of rows, a missing cell or a
// negative count, with the message in `error`.
bool check(const TarrayDD& arr, int rows, int cols, std::string& error);
Result compute(const TarrayDD& arr, int rows);
std::string report(const Result& r);

} // namespace mantelhaenszel
