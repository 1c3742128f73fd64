#pragma once
// The F test of equal variances and the pooled and Welch t tests of two samples given only by
// their means, variances and sizes.

#include <string>

namespace Fandt {

// The six edits' texts in the order mean, variance, N of sample 1, then of sample 2; the report,
// or the message of the first value that is refused.
std::string report(const std::string& mean1, const std::string& var1, const std::string& n1, const std::string& mean2,
                   const std::string& var2, const std::string& n2);

} // namespace Fandt
