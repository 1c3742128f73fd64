#pragma once
// Shannon and Simpson indices of two samples compared by t tests with Hutcheson's variance of H,
// the variance of the dominance, and Welch-type degrees of freedom.

#include <QString>
#include <vector>

namespace divttest {

struct Sample {
  double N = 0, H = 0, varH = 0, D = 0, varD = 0;
};

// The values of a column (missing ones already left out): zero values are skipped in the Shannon
// sums and enter the Simpson sums.
Sample indices(const std::vector<double>& x);

struct Test {
  bool made = false;
  double t = 0, df = 0, p = 1;
};
Test ttest(double I1, double V1, double N1, double I2, double V2, double N2);

// An empty string when both columns can be compared: at least three values each, none negative
// and a positive total; otherwise the refusal.
QString check(const std::vector<double>& a, const std::vector<double>& b);
QString report(const QString& name1, const QString& name2, const Sample& a, const Sample& b);

} // namespace divttest
