/*
 * Turns six typed texts into an HTML report with one line each for F, the pooled t and the Welch
 * t, every statistic beside its p value. Parsing comes first, in the order of the edits, then the
 * range checks, so a refusal names the first bad text and returns before a test has run.
 */
#include "analyses/univariate/Fandt.h"

#include "numerics/numbers.h"
#include "numerics/twosampletests.h"

namespace Fandt {

std::string report(const std::string& mean1, const std::string& var1, const std::string& n1Text, const std::string& mean2,
                   const std::string& var2, const std::string& n2Text)
{
  double m1 = 0, v1 = 0, m2 = 0, v2 = 0;
  int n1 = 0, n2 = 0;
  if (!parsenumber(mean1, m1)) return "Invalid value for mean 1<br>";
  if (!parsenumber(var1, v1)) return "Invalid value for variance 1<br>";
  if (!parseinteger(n1Text, n1)) return "Invalid value for sample 1 size N<br>";
  if (!parsenumber(mean2, m2)) return "Invalid value for mean 2<br>";
  if (!parsenumber(var2, v2)) return "Invalid value for variance 2<br>";
  if (!parseinteger(n2Text, n2)) return "Invalid value for sample 2 size<br>";
  // A zero variance could end up as the divisor of the F ratio, and a size of 1 leaves its sample
  // no degrees of freedom (N - 1 = 0).
  if (v1 <= 0 || v2 <= 0) return "Invalid value (negative or zero) for variance<br>";
  if (n1 < 2 || n2 < 2) return "Invalid value for sample size N<br>";

  double t = 0, pt = 0, tw = 0, pw = 0, F = 0, pF = 0, df1 = 0, df2 = 0;
  // Both t test calls take the variances ahead of the means.
  ttestpooled(v1, v2, m1, m2, n1, n2, t, pt);
  ttestwelch(v1, v2, m1, m2, n1, n2, tw, pw);
  ftestvar(v1, v2, n1, n2, F, pF, df1, df2);
  auto g5 = [](double x) { return formatresult(x, 5); };
  std::string st = "<b><i>F</i> :</b><ind x=\"100\">" + g5(F) + "<ind x=\"200\"><b><i>p</i> (same var.)</b>:<ind x=\"310\">" + g5(pF) + "<br>";
  st += "<b><i>t</i> :</b><ind x=\"100\">" + g5(t) + "<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">" + g5(pt) + "<br>";
  st += "<b>Uneq. var. <i>t</i> :</b><ind x=\"100\">" + g5(tw) + "<ind x=\"200\"><b><i>p</i> (same mean)</b>:<ind x=\"310\">" + g5(pw) + "<br>";
  return st;
}

} // namespace Fandt
