#pragma once
// Risk difference, risk ratio and odds ratio of one 2 x 2 table of counts (rows: the two groups;
// columns: events, non-events), each with a 95% interval and z tests.

#include <string>

#include "numerics/types.h"

namespace riskodds {

struct Estimate {
  double value = 0, lower = 0, upper = 0, z = 0, p = 0;
};
struct Result {
  Estimate rd, rr, odds;
  double zunpooled = 0, punpooled = 0; // rd.z and rd.p are the pooled test
};

// The cells of a 2 x 2 selection (1-based matrix), or the refusal's message.
bool readtable(const TarrayDD& arr, int rows, int cols, double cells[4], std::string& error);
Result compute(double a, double b, double c, double d);
// Undefined values (a zero cell) read "not computable".
std::string report(const Result& r);

} // namespace riskodds
