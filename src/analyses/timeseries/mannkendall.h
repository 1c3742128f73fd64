#pragma once
// The Mann-Kendall test for a monotonic trend of a series: Kendall's S, its exact p up to 10
// values and the normal approximation with the ties' correction above.

#include <QString>
#include <vector>

namespace mannkendall {

// The exact one-tailed P(S >= s) for n = 4..10 and |S| = 0..45 (0 beyond the table).
double exactp(int n, int absS);

struct Result {
  int n = 0;
  long long S = 0;
  bool normal = false;     // n > 10
  bool computable = true;  // the variance of S is not zero
  double var = 0, Z = 0, p = 1;
};

// x: the column over its span, missing cells included (they take no part).
Result compute(const std::vector<double>& x);
QString report(const Result& r);

} // namespace mannkendall
