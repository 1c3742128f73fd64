#pragma once
// One sample against a typed value: Student's t against a mean, Wilcoxon's signed-rank test
// against a median (exact p up to 12 differences), Crawford and Howell's single-case test, and
// the binomial test of the share of non-zero values. Each returns its report; a value that does
// not parse gives only its message.

#include <string>

#include "numerics/types.h"

namespace onesample {

inline constexpr int exactlimit = 12;

// x[1..N] holds the known values, N >= 2; `text` is the edit's text.
std::string ttest(const TarrayD& x, const std::string& text);
std::string wilcoxontest(const TarrayD& x, const std::string& text);
std::string singletest(const TarrayD& x, const std::string& text);
std::string binomtest(const TarrayD& x, const std::string& text);

} // namespace onesample
