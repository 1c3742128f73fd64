/*
 * Four tests of one sample against a typed value: its mean, its median, a single case and a
 * proportion. Each function parses the text first and returns either a refusal or a finished HTML
 * report, with no state kept between calls. The t test and the single case share the mean,
 * standard deviation and no-variance check from moments, and their p value from tp. Sample vectors
 * are read from index 1.
 */
#include "analyses/univariate/onesample.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analyses/shared/proportion.h"
#include "analyses/shared/twosamplepaired.h"
#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/numbers.h"
#include "numerics/sorting.h"
#include "numerics/specialfunctions.h"
#include "workbench/reportmarkup.h"

namespace onesample {

namespace {

std::string g5(double x) { return formatresult(x, 5); }
std::string g4(double x) { return formatresult(x, 4); }

struct Moments {
  double mean = 0, s = 0;
  bool novariance = false;
};

// For the check below, a mean of 100 and N = 4 give a bound of about 2.2e-13 on the standard
// error, so a standard deviation under about 4.4e-13 counts as none.
Moments moments(const TarrayD& x)
{
  const int N = highindex(x);
  const Spread spread = spreadknown(x);
  Moments m;
  m.mean = spread.mean;
  m.s = spread.sd;
  // Values that differ only in their decimal rounding (0.1 + 0.2 beside 0.3) have no variance: a
  // standard error within ten roundings of the mean, as R's t.test judges; relative to the mean,
  // not to the values, so that values far from zero keep their spread.
  m.novariance = m.s == 0 || m.s / std::sqrt(N) < 10 * std::numeric_limits<double>::epsilon() * std::fabs(m.mean);
  return m;
}

// Two-tailed p of Student's t through the incomplete beta function. t enters squared, so its sign
// does not matter: t = 0 gives a last argument of 1 and p = 1, and a growing t drives both towards
// 0.
double tp(double t, double df) { return incompletebeta(df / 2, 0.5, df / (df + t * t)); }

const std::string zerovariance = "Zero variance in data, can not compute<br>";

} // namespace

std::string ttest(const TarrayD& x, const std::string& text)
{
  double mu0 = 0;
  if (!parsenumber(text, mu0)) return "Invalid value for mean<br>";
  const Moments m = moments(x);
  if (m.novariance) return zerovariance;
  const int N = highindex(x), df = N - 1;
  const double se = m.s / std::sqrt(N);
  // The difference from the deviations themselves, which round on their own scale rather than
  // the values'; one within a few units in the last place of the values is the values' own
  // decimal rounding, not a difference. t follows the difference shown.
  TarrayD dev = newvector(N);
  double scale = 0;
  for (int i = 1; i <= N; ++i) {
    dev[i] = x[i] - mu0;
    scale = std::max(scale, std::fabs(x[i]));
  }
  // The pointer skips the unused element 0.
  double d = meanof(dev.data() + 1, N);
  // With values near 0.3 the bound is about 2.7e-16, so the 5.6e-17 between 0.1 + 0.2 and 0.3
  // becomes 0, giving t = 0 and p = 1.
  if (std::fabs(d) <= 4 * std::numeric_limits<double>::epsilon() * scale) d = 0;
  const double t = d / se;
  double tq = 0;
  // 0.975 leaves 2.5% in each tail, hence the 95% interval; with df = 9 the quantile is about
  // 2.262.
  tquantile(0.975, df, tq);
  // The difference is shown without its sign while t keeps it. Its interval may therefore start
  // below zero: a difference of 0.5 with h = 0.8 runs from -0.3 to 1.3.
  const double h = tq * se, diff = std::fabs(d), p = tp(t, df);
  std::string st = "<b>Given mean:</b><ind x=\"120\">" + markuptext(text) + "<br>";
  // The mean and the difference each beside its limits, in the digits that tell them apart and
  // show them to the standard error (far from zero 5 digits would round the interval away).
  const double means[] = {m.mean, m.mean - h, m.mean + h}, diffs[] = {diff, diff - h, diff + h};
  const int dm = unitdigits(means, 3, se, 5), dd = unitdigits(diffs, 3, se, 5);
  const auto shown = [](double v, int digits) { return formatresult(v, digits); };
  st += "<b>Sample mean:</b><ind x=\"120\">" + shown(m.mean, dm) + "<br>";
  st += "<b>95% conf. interval:</b><ind x=\"120\">(" + shown(m.mean - h, dm) + " " + shown(m.mean + h, dm) + ")<br>";
  st += "<b>Difference:</b><ind x=\"120\">" + shown(diff, dd) + "<br>";
  st += "<b>95% conf. interval:</b><ind x=\"120\">(" + shown(diff - h, dd) + " " + shown(diff + h, dd) + ")<br><br>";
  st += "<b><i>t</i> :</b><ind x=\"120\">" + g5(t) + "<br>";
  st += "<b><i>p</i> (same mean)</b>:<ind x=\"120\">" + g5(p) + "<br><br>";
  st += p < 0.05 ? "Means are significantly different<br>" : "Means are not significantly different</br>";
  return st;
}

// Wilcoxon signed rank test. Differences from the given median are ranked by size, the ranks are
// summed by sign, and the larger sum W is judged by a normal approximation and, for small counts,
// by the exact distribution.
std::string wilcoxontest(const TarrayD& x, const std::string& text)
{
  double m0 = 0;
  if (!parsenumber(text, m0)) return "Invalid value for median<br>";
  // The tolerance for ties follows the largest magnitude involved, the given median included.
  double big = std::fabs(m0);
  for (int i = 1; i <= highindex(x); ++i) big = std::max(big, std::fabs(x[i]));
  const double tie = differencetolerance(big);
  // Values equal to the median within the tolerance carry no sign and are dropped, so n0 may be
  // smaller than the sample and is the N used from here on.
  TarrayD d(1, 0.0);
  for (int i = 1; i <= highindex(x); ++i)
    if (std::fabs(x[i] - m0) > tie) d.push_back(x[i] - m0);
  const int n0 = highindex(d);
  const std::string head = "<b>Given median:</b><ind x=\"120\">" + markuptext(text) + "<br>" + "<b>Sample median:</b><ind x=\"120\">" +
                           g5(median(x)) + "<br>";
  if (n0 == 0) return head + "<br>Every value equals the given median: nothing to test<br>";
  TarrayD w = newvector(n0);
  for (int i = 1; i <= n0; ++i) w[i] = std::fabs(d[i]);
  // The signed differences must move along with their sizes, because the sums below take the sign
  // of d[i] for the rank in w[i].
  sortvector2(n0, w, d);
  double T = 0;
  // Turns the sorted sizes into ranks and collects the tie correction in T, which lowers the
  // variance below; one tied pair adds 2^3 - 2 = 6.
  rankties(n0, w, T, tie);
  double wp = 0, wm = 0;
  // Differences 1, -2 and 3 have ranks 1, 2 and 3, so wp = 4, wm = 2 and W = 4. The expected sum
  // is 3 and the variance 3.5, which makes z about 0.53.
  for (int i = 1; i <= n0; ++i) (d[i] > 0 ? wp : wm) += w[i];
  const double W = std::max(wp, wm), n = n0;
  const double z = (W - n * (n + 1) / 4) / std::sqrt(n * (n + 1) * (2 * n + 1) / 24 - T / 48);
  // The complementary error function at |z| / sqrt(2) is the two-tailed normal p: z = 1.96 gives
  // about 0.05.
  const double pz = erfcomp(std::fabs(z) / std::sqrt(2.0));
  std::string st = n0 < 6 ? "Normal approximation inaccurate (N<6)</br><br>" : "";
  st += head;
  st += "<b><i>W</i> :</b><ind x=\"120\">" + g5(W) + "<br>";
  st += "<b>Normal appr. <i>z :</i></b><ind x=\"120\">" + g5(z) + "<br>";
  st += "<b><i>p</i> (same median)</b>:<ind x=\"120\">" + g5(pz) + "<br>";
  // The verdict rests on the exact p when it is computed and on the normal one otherwise.
  double p = pz;
  if (n0 > exactlimit) {
    st += "Exact test not executed (N>12)<br><br>";
  } else {
    p = twosamplepaired::exactsignedrank(w, W);
    st += "<b><i>p</i> (exact)</b>:<ind x=\"120\">" + g5(p) + "<br><br>";
  }
  st += p < 0.05 ? "Medians are significantly different<br>" : "Medians are not significantly different</br>";
  return st;
}

std::string singletest(const TarrayD& x, const std::string& text)
{
  double x0 = 0;
  if (!parsenumber(text, x0)) return "Invalid value for mean<br>";
  const Moments m = moments(x);
  if (m.novariance) return zerovariance;
  const int N = highindex(x), df = N - 1;
  // Z takes the sample's mean and deviation as if they were the population's. t also allows for
  // the uncertainty of the mean: with mean 10, s = 2, N = 10 and a case of 15, Z is 2.5 but t only
  // about 2.38. The verdict follows t.
  const double Z = (x0 - m.mean) / m.s;
  const double pZ = erfcomp(std::fabs(Z) / std::sqrt(2.0));
  const double t = (x0 - m.mean) / (m.s * std::sqrt((N + 1.0) / N));
  const double pt = tp(t, df);
  std::string st = "<b>Sample mean:</b><ind x=\"120\">" + formatresult(m.mean, spreaddigits(m.mean, m.s / std::sqrt(N), 5)) + "<br><br>";
  st += "<b>Z:</b><ind x=\"120\">" + g5(Z) + "<br>";
  st += "<b>p(two tailed):</b><ind x=\"120\">" + g5(pZ) + "<br><br>";
  st += "<b>t:</b><ind x=\"120\">" + g5(t) + "<br>";
  st += "<b>p(two tailed):</b><ind x=\"120\">" + g5(pt) + "<br><br>";
  st += pt < 0.05 ? "Single case is significantly different from sample" : "Single case is not significantly different from sample";
  return st;
}

std::string binomtest(const TarrayD& x, const std::string& text)
{
  double p0 = 0;
  // 0 and 1 leave the z test without a standard error.
  if (!parsenumber(text, p0) || !(p0 > 0 && p0 < 1)) return "Invalid value for proportion<br>";
  const int N = highindex(x);
  int k = 0;
  // Every nonzero value counts as a success, not just 1.
  for (int i = 1; i <= N; ++i)
    if (x[i] != 0) ++k;
  const double phat = static_cast<double>(k) / N;
  // The test takes its standard error from the hypothetical proportion, the normal interval below
  // from the observed one. For 14 of 20 against 0.5, Z = 0.2 / 0.1118, about 1.79, and the
  // interval is 0.7 plus or minus 0.2008.
  const double Z = (phat - p0) / std::sqrt(p0 * (1 - p0) / N);
  const double p = erfcomp(std::fabs(Z) / std::sqrt(2.0));
  const double h = 1.96 * std::sqrt(phat * (1 - phat) / N);
  double lo = 0, hi = 1;
  proportion::exactinterval(k, N, lo, hi);
  std::string st = "<b>Sample proportion:</b><ind x=\"150\">" + g5(phat) + "<br>";
  st += "<b><i>N</i> </b>:<ind x=\"150\">" + std::to_string(N) + "<br>";
  st += "<b>95% conf. (exact):</b><ind x=\"150\">(" + g4(lo) + " " + g4(hi) + ")<br>";
  st += "<b>95% conf. (normal):</b><ind x=\"150\">(" + g4(phat - h) + " " + g4(phat + h) + ")<br><br>";
  st += "<b>Hypothetical proportion:</b><ind x=\"150\">" + g5(p0) + "<br><br>";
  st += "<b><i>Z</i> </b>:<ind x=\"150\">" + g5(Z) + "<br>";
  st += "<b><i>p</i> (same)</b>:<ind x=\"150\">" + g5(p) + "<br><br>";
  return st;
}

} // namespace onesample
