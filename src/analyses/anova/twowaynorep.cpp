#include "analyses/anova/twowaynorep.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analyses/anova/anova.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"

namespace twowaynorep {

namespace {
std::string g(double x, int digits) { return formatresult(x, digits); }
std::string integer(double x) { return std::to_string(static_cast<long long>(std::llround(x))); }
} // namespace

bool compute(const TarrayDD& values, int R, int C, Result& res, std::string& error)
{
  // The sums of squares are taken on the values less their grand mean: on values far from zero,
  // running sums and the means they give round to the values' size. Values near the ends of the
  // range are scaled by a power of two first, so F and p come out; a sum of squares beyond the
  // range stays infinite when it is given back.
  const double offset = meanofmatrix(values, R, C);
  double big = 0;
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= C; ++j) big = std::max(big, std::fabs(values[i][j]));
  const double f = sumscale(big);
  TarrayDD x = newmatrix(R, C);
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= C; ++j) x[i][j] = values[i][j] * f - offset * f;
  res = Result();
  res.R = R;
  res.C = C;
  // From deviations rather than the textbook's raw totals (the same sums): an additive table
  // then leaves an error sum of squares of the order of eps^2 times the data, not eps.
  const double N = static_cast<double>(R) * C;
  TarrayD rowmean = newvector(R), colmean = newvector(C);
  double G = 0;
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= C; ++j) {
      G += x[i][j];
      rowmean[i] += x[i][j] / C;
      colmean[j] += x[i][j] / R;
    }
  const double grand = G / N;
  for (int i = 1; i <= R; ++i) res.ssRows += C * (rowmean[i] - grand) * (rowmean[i] - grand);
  for (int j = 1; j <= C; ++j) res.ssCols += R * (colmean[j] - grand) * (colmean[j] - grand);
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= C; ++j) {
      const double d = x[i][j] - grand, e = x[i][j] - rowmean[i] - colmean[j] + grand;
      res.ssTotal += d * d;
      res.ssError += e * e;
    }
  const double dfr = R - 1, dfc = C - 1, dfe = dfr * dfc;
  // A perfect fit leaves an error mean square of the rounding of the means, of the order of eps^2
  // times the data's mean square about their mean (perfect below 1e-30 of that, as R's lm judges
  // it), or of the values' own rounding, half a unit in their last place. Not 1e-30 of the values'
  // own mean square, which an offset fills: a real error of a table far from zero was taken for
  // none.
  double sumsq = 0;
  for (int i = 1; i <= R; ++i)
    for (int j = 1; j <= C; ++j) sumsq += (values[i][j] * f) * (values[i][j] * f);
  constexpr double half = std::numeric_limits<double>::epsilon() / 2;
  if (res.ssError / dfe <= std::max(1e-30 * (res.ssTotal / N), half * half * (sumsq / N))) {
    error = "Zero error sum-of-squares, can not continue";
    return false;
  }
  res.msRows = res.ssRows / dfr;
  res.msCols = res.ssCols / dfc;
  res.msError = res.ssError / dfe;
  res.FRows = res.msRows / res.msError;
  res.FCols = res.msCols / res.msError;
  res.pRows = anova::fprob(res.FRows, dfr, dfe);
  res.pCols = anova::fprob(res.FCols, dfc, dfe);
  for (double* v : {&res.ssRows, &res.ssCols, &res.ssError, &res.ssTotal, &res.msRows, &res.msCols, &res.msError})
    *v = unscaled(*v, f, 2);
  return true;
}

std::string report(const Result& r)
{
  auto line = [](const char* name, double ss, double df, double ms) {
    return std::string("<b>") + name + ":</b><ind x=\"100\">" + g(ss, 6) + "<ind x=\"200\">" + integer(df) +
           "<ind x=\"250\">" + g(ms, 6);
  };
  std::string s = "<b>Test for equal means</b><br><br><b><ind x=\"100\">Sum of sqrs<ind x=\"200\">df<ind x=\"250\">"
                  "Mean square<ind x=\"350\"><i>F</i><ind x=\"450\"><i>p</i> (same)</b><br>";
  s += line("Rows", r.ssRows, r.R - 1, r.msRows) + "<ind x=\"350\">" + g(r.FRows, 4) + "<ind x=\"450\">" + g(r.pRows, 4) + "<br>";
  s += line("Columns", r.ssCols, r.C - 1, r.msCols) + "<ind x=\"350\">" + g(r.FCols, 4) + "<ind x=\"450\">" + g(r.pCols, 4) + "<br>";
  s += line("Error", r.ssError, static_cast<double>(r.R - 1) * (r.C - 1), r.msError) + "<br>";
  s += "<b>Total:</b><ind x=\"100\">" + g(r.ssTotal, 6) + "<ind x=\"200\">" + integer(static_cast<double>(r.R) * r.C - 1) +
       "<br><br>";
  return s;
}

} // namespace twowaynorep
