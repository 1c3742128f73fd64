/*
 * Computes S from the pairs of present values, turns it into a two-tailed p and words the outcome
 * as HTML. compute() takes p from the table in exactp() up to 10 values, and above that from a
 * normal approximation whose variance is reduced for ties. The flags normal and computable tell
 * report() which lines to print.
 */
#include "analyses/timeseries/mannkendall.h"

#include <algorithm>
#include <cmath>

#include "numerics/numbers.h"
#include "numerics/types.h"
#include "numerics/specialfunctions.h"

namespace mannkendall {

double exactp(int n, int absS)
{
  // For each n the listed values of S (of the parity of n(n - 1)/2, from the smallest).
  struct Row {
    int first;
    std::vector<double> p;
  };
  static const Row table[] = {
      {0, {0.625, 0.375, 0.167, 0.042}},
      {0, {0.592, 0.408, 0.242, 0.117, 0.042, 0.0083}},
      {1, {0.5, 0.36, 0.235, 0.136, 0.068, 0.028, 0.0083, 0.0014}},
      {1, {0.5, 0.386, 0.281, 0.191, 0.119, 0.068, 0.035, 0.015, 0.0054, 0.0014, 0.0002}},
      {0, {0.548, 0.452, 0.36, 0.274, 0.199, 0.138, 0.089, 0.054, 0.031, 0.016, 0.0071, 0.0028, 0.0009, 0.0002}},
      {0, {0.54, 0.46, 0.381, 0.306, 0.238, 0.179, 0.13, 0.09, 0.06, 0.038, 0.022, 0.012, 0.0063, 0.0029, 0.0012, 0.0004,
           0.0001}},
      {1, {0.5, 0.431, 0.364, 0.3, 0.242, 0.19, 0.146, 0.108, 0.078, 0.054, 0.036, 0.023, 0.014, 0.0083, 0.0046, 0.0023,
           0.0011, 0.0005, 0.0002, 0.0001}},
  };
  // Fewer than 4 values also give 0, which would read as a significant p, so callers of compute()
  // have to require at least 4 present values.
  if (n < 4 || n > 10 || absS < 0) return 0;
  const Row& row = table[n - 4];
  // A value of the other parity takes the entry of the next listed value.
  int s = absS;
  // Ties can give S the other parity. For n = 6 the list starts at 1, so |S| = 4 becomes 5, k = 2
  // and p = 0.235.
  if ((s - row.first) % 2 != 0) ++s;
  const int k = (s - row.first) / 2;
  return k >= 0 && k < static_cast<int>(row.p.size()) ? row.p[static_cast<std::size_t>(k)] : (s < row.first ? row.p[0] : 0);
}

Result compute(const std::vector<double>& x)
{
  Result r;
  std::vector<double> present;
  for (std::size_t j = 0; j < x.size(); ++j) {
    if (ismissing(x[j])) continue;
    present.push_back(x[j]);
    // A later larger value adds 1, a smaller one subtracts 1 and a tie adds 0.
    for (std::size_t k = j + 1; k < x.size(); ++k)
      if (!ismissing(x[k])) r.S += (x[k] > x[j]) - (x[k] < x[j]);
  }
  r.n = static_cast<int>(present.size());
  const long long a = r.S < 0 ? -r.S : r.S;
  if (r.n <= 10) {
    // Two-tailed, as the verdict is about a trend either way.
    r.p = std::min(1.0, 2 * exactp(r.n, static_cast<int>(a)));
    return r;
  }
  r.normal = true;
  std::sort(present.begin(), present.end());
  double T = 0;
  for (std::size_t i = 0; i < present.size();) {
    std::size_t j = i;
    while (j < present.size() && present[j] == present[i]) ++j;
    const double t = static_cast<double>(j - i);
    // Sorting made equal values adjacent, so t is the length of a tie. One triple among 12 values
    // gives T = 66, lowering the variance from 3828 / 18 to 3762 / 18 = 209.
    if (t >= 2) T += t * (t - 1) * (2 * t + 5);
    i = j;
  }
  const double n = r.n;
  r.var = ((n - 1) * n * (2 * n + 5) - T) / 18;
  // When all values are equal, T cancels the first term exactly; stopping here avoids dividing by
  // zero.
  if (!(r.var > 0)) {
    r.computable = false;
    return r;
  }
  // The continuity correction never carries |S| below 0.
  r.Z = std::max(0.0, static_cast<double>(a) - 1) / std::sqrt(r.var);
  r.p = erfcomp(r.Z / std::sqrt(2.0));
  return r;
}

// Z carries no sign, so the direction of a significant trend is read from S.
QString report(const Result& r)
{
  auto g5 = [](double v) { return QString::fromStdString(formatresult(v, 5)); };
  QString s = QStringLiteral("<b><i>S</i> :</b><ind x=\"100\">") + QString::number(r.S) + QStringLiteral("<br>");
  if (!r.computable)
    return s + QStringLiteral("<b><i>Z</i> :</b><ind x=\"100\">not computable<br><b><i>p</i> (no trend):</b><ind x=\"100\">"
                              "not computable<br><br>All values are equal: the test is not computable<br>");
  if (r.normal) s += QStringLiteral("<b><i>Z</i> :</b><ind x=\"100\">") + g5(r.Z) + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>p</i> (no trend):</b><ind x=\"100\">") + g5(r.p) + QStringLiteral("<br>");
  if (r.p >= 0.05)
    s += QStringLiteral("<br>There is no statistically significant trend<br>");
  else if (r.S > 0)
    s += QStringLiteral("<br>There is a statistically significant increasing trend<br>");
  else
    s += QStringLiteral("<br>There is a statistically significant decreasing trend<br>");
  return s;
}

} // namespace mannkendall
