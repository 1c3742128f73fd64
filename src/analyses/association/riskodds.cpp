/*
 * Compares the two rows of a 2 x 2 table by a difference and two ratios, with normal-theory
 * intervals and tests. The cells must have passed readtable, because compute divides by the row
 * totals and the grand total without testing them. A quantity that a zero cell leaves undefined
 * travels through Result as a non-finite number, and is dealt with when report formats it.
 */
#include "analyses/association/riskodds.h"

#include <cmath>

#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"

namespace riskodds {

namespace {

// The 97.5% point of the standard normal, rounded to two decimals; it sets the width of the
// intervals for the difference and both ratios.
constexpr double z975 = 1.96;

std::string num(double x, int digits)
{
  return formatresult(x, digits);
}

std::string interval(const Estimate& e)
{
  // One unusable limit withholds the whole interval, so no half of it is printed.
  if (!iscomputable(e.lower) || !iscomputable(e.upper)) return notcomputabletext;
  std::string out(1, '[');
  out += formatresult(e.lower, 4) + " .. " + formatresult(e.upper, 4) + "]";
  return out;
}

// Both tails of the normal distribution: z = 1.96 or -1.96 gives about 0.05. A non-finite z yields
// NaN rather than a p of 0.
double twosided(double z) { return std::isfinite(z) ? erfcomp(std::fabs(z) / std::sqrt(2.0)) : NAN; }

// A ratio with its interval from the standard error of its logarithm.
Estimate logratio(double value, double se)
{
  Estimate e;
  e.value = value;
  // The limits lie at equal distances on the log scale: value 2 with se 0.3 gives f = 1.80, so
  // 1.11 to 3.60, and z = 0.693 / 0.3 = 2.31.
  const double f = std::exp(z975 * se);
  e.lower = value / f;
  e.upper = value * f;
  e.z = std::log(value) / se;
  e.p = twosided(e.z);
  // A zero or infinite ratio has no finite logarithm and no interval.
  if (!std::isfinite(se) || !(value > 0) || !std::isfinite(value)) e.lower = e.upper = e.z = e.p = NAN;
  return e;
}

} // namespace

bool readtable(const TarrayDD& arr, int rows, int cols, double cells[4], std::string& error)
{
  if (rows != 2 || cols != 2) {
    error = "Exactly 2 rows and 2 columns required";
    return false;
  }
  cells[0] = arr[1][1];
  cells[1] = arr[1][2];
  cells[2] = arr[2][1];
  cells[3] = arr[2][2];
  for (int i = 0; i < 4; ++i)
    if (ismissing(cells[i])) {
      error = "Missing values not allowed for risk/odds analysis";
      return false;
    }
  for (int i = 0; i < 4; ++i)
    if (cells[i] < 0) {
      error = "Negative counts not allowed";
      return false;
    }
  // An empty row would make its proportion 0 / 0 in compute.
  if (cells[0] + cells[1] <= 0 || cells[2] + cells[3] <= 0) {
    error = "All-zero rows not allowed";
    return false;
  }
  if (cells[0] + cells[2] <= 0 || cells[1] + cells[3] <= 0) {
    error = "All-zero columns not allowed";
    return false;
  }
  return true;
}

Result compute(double a, double b, double c, double d)
{
  Result r;
  const double n1 = a + b, n2 = c + d, N = n1 + n2;
  const double p1 = a / n1, p2 = c / n2;
  r.rd.value = p1 - p2;
  // Each group keeps its own variance here, whereas the pooled error below assumes one common
  // proportion. For 20 80 / 10 90 the difference is 0.1 and se 0.05, so the interval is 0.002 to
  // 0.198; sep is 0.0505, giving z = 1.98 pooled and 2 unpooled.
  const double se = std::sqrt(p1 * (1 - p1) / n1 + p2 * (1 - p2) / n2);
  r.rd.lower = r.rd.value - z975 * se;
  r.rd.upper = r.rd.value + z975 * se;
  const double p = (a + c) / N;
  const double sep = std::sqrt(p * (1 - p) * (1 / n1 + 1 / n2));
  // Both proportions 0 or 1: no spread to test against.
  r.rd.z = sep > 0 ? r.rd.value / sep : NAN;
  r.rd.p = twosided(r.rd.z);
  r.zunpooled = se > 0 ? r.rd.value / se : NAN;
  r.punpooled = twosided(r.zunpooled);
  // A zero in a or c makes this error infinite, and logratio then drops the interval and test; a
  // zero in b or d does no harm.
  r.rr = logratio(p1 / p2, std::sqrt(1 / a - 1 / n1 + 1 / c - 1 / n2));
  // Here a zero in any of the four cells makes the error infinite, so the odds ratio can lose its
  // interval where the risk ratio keeps one.
  r.odds = logratio(a * d / (b * c), std::sqrt(1 / a + 1 / b + 1 / c + 1 / d));
  return r;
}

std::string report(const Result& r)
{
  const std::string ind = "<ind x=\"150\">";
  std::string s;
  s += "<b>Risk difference:</b>" + ind + num(r.rd.value, 5) + "<br>";
  // This interval rests on the unpooled error, so it can exclude 0 while the pooled p is just
  // above 0.05.
  s += "<b>95% confidence:</b>" + ind + interval(r.rd) + "<br>";
  s += "<b><i>z pooled:</i></b>" + ind + num(r.rd.z, 5) + "<br>";
  s += "<b><i>p</i> (same):</b>" + ind + num(r.rd.p, 5) + "<br>";
  s += "<b><i>z unpooled:</i></b>" + ind + num(r.zunpooled, 5) + "<br>";
  s += "<b><i>p</i> (same):</b>" + ind + num(r.punpooled, 5) + "<br>";
  s += "<hr><br>";
  s += "<b>Risk ratio:</b>" + ind + num(r.rr.value, 5) + "<br>";
  s += "<b>95% confidence:</b>" + ind + interval(r.rr) + "<br>";
  s += "<b><i>z:</i></b>" + ind + num(r.rr.z, 5) + "<br>";
  s += "<b><i>p</i> (ratio=1):</b>" + ind + num(r.rr.p, 5) + "<br><hr><br>";
  s += "<b>Odds ratio:</b>" + ind + num(r.odds.value, 5) + "<br>";
  s += "<b>95% confidence:</b>" + ind + interval(r.odds) + "<br>";
  s += "<b><i>z:</i></b>" + ind + num(r.odds.z, 5) + "<br>";
  s += "<b><i>p</i> (ratio=1):</b>" + ind + num(r.odds.p, 5) + "<br>";
  return s;
}

} // namespace riskodds
