#include "analyses/anova/intraclass.h"

#include <algorithm>
#include <cmath>

#include "numerics/betaquantile.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"

namespace intraclass {

namespace {

std::string g(double x, int digits) { return formatresult(x, digits); }
double Fq(double d1, double d2) { return fquantile(d1, d2, 0.025); }

// The single-rating and mean-rating limits from the F bounds FL and FU.
void fromF(double FL, double FU, int k, Interval& single, Interval& mean)
{
  single.lower = (FL - 1) / (FL + k - 1);
  single.upper = (FU - 1) / (FU + k - 1);
  mean.lower = 1 - 1 / FL;
  mean.upper = 1 - 1 / FU;
}

} // namespace

bool compute(const TarrayDD& values, int n, int k, Result& r, std::string& error)
{
  // The sums of squares are taken on the values less their grand mean: on values far from zero,
  // running sums and the means they give round to the values' size.
  // Then times the power of two that brings the largest of those near 1: the squares of data
  // beyond about 1e154 or below 1e-154 would overflow or vanish. The sums of squares go back to the
  // data's units at the end; the coefficients and their limits are ratios of them.
  const double offset = meanofmatrix(values, n, k);
  TarrayDD x = newmatrix(n, k);
  double big = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= k; ++j) {
      x[i][j] = values[i][j] - offset;
      if (std::isfinite(x[i][j])) big = std::max(big, std::fabs(x[i][j]));
    }
  const double unit = big > 0 ? binaryscale(big) : 1.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= k; ++j) x[i][j] *= unit;
  r = Result();
  r.n = n;
  r.k = k;
  // From deviations (the same sums as the raw totals): an additive table then leaves a residual of
  // the order of eps^2 rather than eps times the data.
  const double N = static_cast<double>(n) * k;
  TarrayD rowmean = newvector(n), colmean = newvector(k);
  double G = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= k; ++j) {
      G += x[i][j] / N;
      rowmean[i] += x[i][j] / k;
      colmean[j] += x[i][j] / n;
    }
  for (int i = 1; i <= n; ++i) r.ssr += k * (rowmean[i] - G) * (rowmean[i] - G);
  for (int j = 1; j <= k; ++j) r.ssc += n * (colmean[j] - G) * (colmean[j] - G);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= k; ++j) {
      const double e = x[i][j] - rowmean[i] - colmean[j] + G;
      r.sst += (x[i][j] - G) * (x[i][j] - G);
      r.sse += e * e;
    }
  if (r.sse <= 1e-20 * r.sst) {
    error = "Zero error sum-of-squares, can not continue";
    return false;
  }
  r.ssw = r.sst - r.ssr;
  const double dfe = (n - 1.0) * (k - 1.0);
  r.msc = r.ssc / (k - 1);
  r.msr = r.ssr / (n - 1);
  r.msw = r.ssw / (N - n);
  r.mse = r.sse / dfe;
  r.Fc = r.msc / r.mse;
  r.Fr = r.msr / r.mse;
  const double MSR = r.msr, MSW = r.msw, MSE = r.mse, MSC = r.msc;
  r.icc[1][0] = (MSR - MSW) / (MSR + (k - 1) * MSW);
  r.icc[1][1] = (MSR - MSW) / MSR;
  r.icc[2][0] = (MSR - MSE) / (MSR + (k - 1) * MSE + k * (MSC - MSE) / n);
  r.icc[2][1] = (MSR - MSE) / (MSR + (MSC - MSE) / n);
  r.icc[3][0] = (MSR - MSE) / (MSR + (k - 1) * MSE);
  r.icc[3][1] = (MSR - MSE) / MSR;

  const double F1 = MSR / MSW;
  fromF(F1 / Fq(n - 1, n * (k - 1.0)), F1 * Fq(n * (k - 1.0), n - 1), k, r.ci[1][0], r.ci[1][1]);
  const double F3 = MSR / MSE;
  fromF(F3 / Fq(n - 1, dfe), F3 * Fq(dfe, n - 1), k, r.ci[3][0], r.ci[3][1]);

  const double rho = r.icc[2][0], A = k * rho, B = A * MSC / MSE, D = n * ((k - 1) * rho + 1);
  const double v = (k - 1.0) * (n - 1.0) * (B + D - A) * (B + D - A) / ((n - 1.0) * B * B + (D - A) * (D - A));
  if (!(v >= 1)) {
    // The F quantiles of fewer than one degree of freedom do not exist.
    r.ci[2][0].computable = r.ci[2][1].computable = false;
  } else {
    const double f1 = Fq(n - 1, v), f2 = Fq(v, n - 1);
    const double S = k * MSC + (static_cast<double>(k) * n - k - n) * MSE;
    const double L = n * (MSR - f1 * MSE) / (f1 * S + n * MSR);
    const double U = n * (f2 * MSR - MSE) / (S + n * f2 * MSR);
    r.ci[2][0] = {true, L, U};
    r.ci[2][1] = {true, k * L / ((k - 1) * L + 1), k * U / ((k - 1) * U + 1)};
  }
  for (double* v : {&r.ssc, &r.ssr, &r.ssw, &r.sse, &r.sst, &r.msc, &r.msr, &r.msw, &r.mse}) *v = unscaled(*v, unit, 2);
  return true;
}

std::string report(const Result& r)
{
  const int n = r.n, k = r.k;
  auto row = [](const char* name, double ss, long long df, double ms) {
    return std::string("<b>") + name + ":</b><ind x=\"100\">" + g(ss, 6) + "<ind x=\"200\">" + std::to_string(df) +
           "<ind x=\"250\">" + g(ms, 6);
  };
  auto coef = [&](int m, int which) {
    const Interval& c = r.ci[m][which];
    std::string out = g(r.icc[m][which], 4) + "<ind x=\"330\">";
    if (!c.computable) return out + notcomputabletext;
    out += '[';
    out += g(c.lower, 4) + ", " + g(c.upper, 4) + "]";
    return out;
  };
  std::string s = "<b>ANOVA table</b><br><b><ind x=\"100\">Sum of sqrs<ind x=\"200\">df<ind x=\"250\">Mean square"
                  "<ind x=\"350\"><i>F</i><br>";
  s += row("Between raters", r.ssc, k - 1, r.msc) + "<ind x=\"350\">" + g(r.Fc, 4) + "<br>";
  s += row("Between cases", r.ssr, n - 1, r.msr) + "<ind x=\"350\">" + g(r.Fr, 4) + "<br>";
  s += row("Within cases", r.ssw, static_cast<long long>(n) * k - n, r.msw) + "<br>";
  s += row("Residual", r.sse, static_cast<long long>(n - 1) * (k - 1), r.mse) + "<br>";
  s += "<b>Total:</b><ind x=\"100\">" + g(r.sst, 6) + "<ind x=\"200\">" + std::to_string(static_cast<long long>(n) * k - 1) +
       "<br><br>";
  s += "<ind x=\"330\"><b>95% confidence</b><br>";
  s += "<b>Model 1<ind x=\"80\">Individual<ind x=\"160\">ICC(1,1)</b><ind x=\"250\">" + coef(1, 0) + "<br>";
  s += "<b><ind x=\"80\">Mean<ind x=\"160\">ICC(1,k)</b><ind x=\"250\">" + coef(1, 1) + "<br>";
  s += "<font color=\"claBrown\"><b>Model 2<ind x=\"80\">Individual<ind x=\"160\">ICC(2,1)</b><ind x=\"250\">" + coef(2, 0) +
       "</font><br>";
  s += "<b><ind x=\"80\">Mean<ind x=\"160\">ICC(2,k)</b><ind x=\"250\">" + coef(2, 1) + "<br>";
  s += "<b>Model 3<ind x=\"80\">Individual<ind x=\"160\">ICC(3,1)</b><ind x=\"250\">" + coef(3, 0) + "<br>";
  s += "<b><ind x=\"80\">Mean<ind x=\"160\">ICC(3,k)</b><ind x=\"250\">" + coef(3, 1) + "<br>";
  return s;
}

} // namespace intraclass
