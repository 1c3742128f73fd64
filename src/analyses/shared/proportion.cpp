/*
 * Turns three typed texts into a marked-up report on one proportion. The report parses and
 * range-checks the texts first, then derives a whole number of successes for the exact interval,
 * while the normal interval and the z test use the proportion as typed.
 */
#include "analyses/shared/proportion.h"

#include <cmath>

#include "graphics/grhistogram.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"

namespace proportion {

void exactinterval(int x, int n, double& lower, double& upper)
{
  grcountinterval(x, n, lower, upper);
  // The limits arrive as counts and become proportions here, so n must not be 0.
  lower /= n;
  upper /= n;
}

// A proportion of 0.25 of 10 is 2.5 and gives 2.
int successes(double p, int n) { return static_cast<int>(std::nearbyint(p * n)); }

std::string report(const std::string& obs, const std::string& nText, const std::string& hyp)
{
  double p = 0, p0 = 0;
  int N = 0;
  const std::string badobs = "Invalid value for observed proportion<br>", badhyp = "Invalid value for hypothetical proportion<br>",
                    badn = "Invalid value for sample size N<br>";
  if (!parsenumber(obs, p)) return badobs;
  if (!parsenumber(hyp, p0)) return badhyp;
  if (!parseinteger(nText, N)) return badn;
  if (p < 0 || p > 1) return badobs;
  // At 0 or 1 the standard error under the hypothesis would be 0 and Z would divide by it.
  if (p0 <= 0 || p0 >= 1) return badhyp;
  if (N < 2) return badn;

  // A typed 0.333 with N = 10 becomes 3 successes, so the exact interval belongs to 0.3.
  const int x = successes(p, N);
  const double Z = (p - p0) / std::sqrt(p0 * (1 - p0) / N);
  const double pz = erfcomp(std::fabs(Z) / std::sqrt(2.0));
  // Z takes its error from p0, the interval from p: for 0.6 against 0.5 with N = 100, Z is 0.1 /
  // 0.05 = 2 while se is about 0.049.
  const double se = std::sqrt(p * (1 - p) / N);
  double lo = 0, hi = 1;
  exactinterval(x, N, lo, hi);
  auto g4 = [](double v) { return formatresult(v, 4); };
  auto g5 = [](double v) { return formatresult(v, 5); };
  std::string st = "<b>Observed proportion:</b><ind x=\"170\">" + g5(p) + "<br>";
  st += "<b><i>N</i> </b>:<ind x=\"170\">" + std::to_string(N) + "<br>";
  st += "<b>95% conf. interval (exact):</b><ind x=\"170\">(" + g4(lo) + " " + g4(hi) + ")<br>";
  st += "<b>95% conf. interval (normal):</b><ind x=\"170\">(" + g4(p - 1.96 * se) + " " + g4(p + 1.96 * se) + ")<br><br>";
  st += "<b>Hypothetical proportion:</b><ind x=\"170\">" + g5(p0) + "<br><br>";
  st += "<b><i>Z</i> </b>:<ind x=\"170\">" + g5(Z) + "<br>";
  st += "<b><i>p</i> (same)</b>:<ind x=\"170\">" + g5(pz) + "<br><br>";
  return st;
}

} // namespace proportion
