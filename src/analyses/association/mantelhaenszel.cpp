/*
 * Sums observed-minus-expected counts, their variances and the cross products over pairs of rows,
 * then turns them into a continuity-corrected chi-square, its p value and a pooled odds ratio, and
 * formats these as report markup. A selection has to pass check first, because compute tests
 * neither missing cells nor signs. The test and the ratio carry separate flags, so report can
 * print one of them when the other has no value.
 */
#include "analyses/association/mantelhaenszel.h"

#include <algorithm>
#include <cmath>

#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"

namespace mantelhaenszel {

bool check(const TarrayDD& arr, int rows, int cols, std::string& error)
{
  if (cols != 2 || rows < 2 || rows % 2 != 0) {
    error = "Two columns, and even number of rows required";
    return false;
  }
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= 2; ++j)
      if (ismissing(arr[i][j])) {
        error = "Missing values not allowed for Mantel-Cochran-Haenszel test";
        return false;
      }
  // A second pass, so a missing cell anywhere is reported ahead of a negative one.
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= 2; ++j)
      if (arr[i][j] < 0) {
        error = "Negative counts not allowed";
        return false;
      }
  return true;
}

Result compute(const TarrayDD& arr, int rows)
{
  Result r;
  double num = 0, den = 0;
  bool small = false, empty = false;
  for (int k = 1; 2 * k <= rows; ++k) {
    const double a = arr[2 * k - 1][1], b = arr[2 * k - 1][2], c = arr[2 * k][1], d = arr[2 * k][2];
    const double n = a + b + c + d;
    // A stratum of one case has no variance term; an empty one has no terms at all.
    if (n <= 1) {
      small = true;
      if (n <= 0) empty = true;
      continue;
    }
    // For 10 5 / 4 11, n is 30 and the expected a is 15 * 14 / 30 = 7, so S gains 3 and V gains
    // 50400 / 26100 = 1.931.
    r.S += a - (a + b) * (a + c) / n;
    r.V += (a + b) * (a + c) * (b + d) * (c + d) / (n * n * n - n * n);
    num += a * d / n;
    den += b * c / n;
  }
  // V sums products of non-negative margins: it is zero only when a margin is zero in every stratum.
  r.small = small;
  r.testok = !small && r.V > 0;
  if (r.testok) {
    // The correction stops at zero; otherwise an |S| below 0.5 would give a positive chi-square
    // once squared. With S = 3 and V = 1.931, chi2 is 2.5 * 2.5 / 1.931 = 3.24.
    const double dev = std::max(0.0, std::fabs(r.S) - 0.5);
    r.chi2 = dev * dev / r.V;
    r.p = GAMMQ(0.5, r.chi2 / 2);
  }
  // A stratum holding a single case has a * d and b * c both zero, so skipping it leaves the ratio
  // intact; only an empty one withholds it.
  r.ratiook = !empty && den > 0;
  if (r.ratiook) r.oddsratio = num / den;
  return r;
}

std::string report(const Result& r)
{
  const auto num = [](bool ok, double x) { return ok ? formatresult(x, 5) : std::string(notcomputabletext); };
  std::string s;
  s += "<b>chi<sup>2</sup><sub>MH</sub></b>:<ind x=\"150\">" + num(r.testok, r.chi2) + "<br>";
  s += "<b><i>p</i> (same)</b>:<ind x=\"150\">" + num(r.testok, r.p) + "<br>";
  s += "<b>Common odds ratio</b>:<ind x=\"150\">" + num(r.ratiook, r.oddsratio) + "<br>";
  if (!r.testok)
    s += std::string("<br>chi<sup>2</sup> not computable: ") +
         (r.small ? "a stratum holds at most one case" : "zero variance, a margin of zero in every stratum") + "<br>";
  if (!r.ratiook) s += "Odds ratio not computable: an empty stratum, or b or c zero in every stratum<br>";
  return s;
}

} // namespace mantelhaenszel
