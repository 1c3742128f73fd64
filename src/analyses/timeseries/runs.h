#pragma once
// The runs test for randomness of a series: runs of values at most 0 and above 0, of the values
// themselves, of their deviations from the mean, or of their successive differences, with the
// normal approximation and a Monte Carlo p value.

#include <QString>
#include <functional>
#include <vector>

namespace runs {

enum class Preprocess { None = 0, Mean = 1, Differences = 2 };

struct Result {
  int N1 = 0, N2 = 0, R = 0;
  double E = 0, V = 0, Z = 0, p = 0, mcp = 0;
  bool defined = false; // V > 0
};

inline constexpr int replicates = 9999;

// x: the present values in row order (at least 10). The Monte Carlo draws come from the library
// stream. `keepgoing` hears the share of the replicates drawn; once it answers false the result is
// left unfinished.
Result compute(const std::vector<double>& x, Preprocess pre, int reps = replicates,
               const std::function<bool(double)>& keepgoing = {});
QString report(const Result& r);

} // namespace runs
