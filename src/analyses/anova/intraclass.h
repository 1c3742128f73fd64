#pragma once
// Intraclass correlation of a table of ratings (cases in rows, raters in columns): the two-way
// ANOVA of cases by raters and Shrout and Fleiss's six coefficients with their 95 % intervals.

#include <string>

#include "numerics/types.h"

namespace intraclass {

struct Interval {
  bool computable = true;  // false for a model-2 interval whose Satterthwaite df falls below 1
  double lower = 0, upper = 0;
};

struct Result {
  int n = 0, k = 0;
  double ssc = 0, ssr = 0, ssw = 0, sse = 0, sst = 0;
  double msc = 0, msr = 0, msw = 0, mse = 0, Fc = 0, Fr = 0;
  // [model 1..3][0 single rating, 1 mean of k]
  double icc[4][2] = {};
  Interval ci[4][2];
};

// x[1..n][1..k] without missing values; false with error when the residual sum of squares vanishes.
bool compute(const TarrayDD& x, int n, int k, Result& r, std::string& error);
std::string report(const Result& r);

} // namespace intraclass
