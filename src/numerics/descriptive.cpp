#include "numerics/descriptive.h"

#include <cmath>

double sumknown(const TarrayD& v)
{
  double s = 0;
  for (int i = 1; i <= highindex(v); ++i)
    if (!ismissing(v[i])) s += v[i];
  return s;
}

double meanknown(const TarrayD& v)
{
  double s = 0;
  int k = 0;
  for (int i = 1; i <= highindex(v); ++i)
    if (!ismissing(v[i])) {
      s += v[i];
      ++k;
    }
  return k == 0 ? 0 : s / k;
}

double varianceknown(const TarrayD& v)
{
  const double mean = meanknown(v);
  double ss = 0;
  int k = 0;
  for (int i = 1; i <= highindex(v); ++i)
    if (!ismissing(v[i])) {
      ss += (v[i] - mean) * (v[i] - mean);
      ++k;
    }
  return k < 2 ? 0 : ss / (k - 1);
}

double stdevknown(const TarrayD& v) { return std::sqrt(varianceknown(v)); }

double covarianceknown(const TarrayD& x, const TarrayD& y, int n)
{
  double sx = 0, sy = 0, sxy = 0;
  int k = 0;
  for (int i = 1; i <= n; ++i)
    if (!ismissing(x[i]) && !ismissing(y[i])) {
      sx += x[i];
      sy += y[i];
      sxy += x[i] * y[i];
      ++k;
    }
  return (k * sxy - sx * sy) / (static_cast<double>(k) * (k - 1));
}

namespace {

// Sum of the p-th powers of the standardised values, with the mean and sd of the known values.
bool standardisedPowerSum(const TarrayD& v, int p, double& sum)
{
  const double m = meanknown(v);
  const double s = stdevknown(v);
  if (s == 0) return false;
  sum = 0;
  for (int i = 1; i <= highindex(v); ++i) sum += std::pow((v[i] - m) / s, p);
  return true;
}

} // namespace

double skewness(const TarrayD& v)
{
  const double n = highindex(v);
  double s3;
  if (n <= 2 || !standardisedPowerSum(v, 3, s3)) return 0;
  return n / ((n - 1) * (n - 2)) * s3;
}

double kurtosis(const TarrayD& v)
{
  const double n = highindex(v);
  double s4;
  if (!standardisedPowerSum(v, 4, s4)) return 0;
  if (n <= 3) return s4 / n - 3;
  return n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * s4 - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
}

double geometricmean(const TarrayD& v)
{
  const int n = highindex(v);
  double s = 0;
  for (int i = 1; i <= n; ++i) {
    if (v[i] <= 0) return 0;
    s += std::log(v[i]);
  }
  return std::exp(s / n);
}

double columnmeanknown(const TarrayDD& m, int col, int rows)
{
  double s = 0;
  int k = 0;
  for (int i = 1; i <= rows; ++i)
    if (!ismissing(m[i][col])) {
      s += m[i][col];
      ++k;
    }
  return k == 0 ? 0 : s / k;
}

void fillmissingmeans(TarrayDD& m)
{
  const int rows = highindex(m);
  if (rows < 1) return;
  const int cols = highindex(m[0]);
  for (int j = 1; j <= cols; ++j) {
    const double mean = columnmeanknown(m, j, rows);
    for (int i = 1; i <= rows; ++i)
      if (ismissing(m[i][j])) m[i][j] = mean;
  }
}

void interpolatemissing(TarrayD& v)
{
  const int n = highindex(v);
  if (n < 1) return;
  if (ismissing(v[1])) {
    int i = 1;
    while (i <= n && ismissing(v[i])) ++i;
    if (i > n) return;
    for (int j = 1; j < i; ++j) v[j] = v[i];
  }
  if (ismissing(v[n])) {
    int i = n;
    while (ismissing(v[i])) --i;
    for (int j = i + 1; j <= n; ++j) v[j] = v[i];
  }
  for (int d = 2; d < n; ++d) {
    if (!ismissing(v[d])) continue;
    int e = d;
    while (ismissing(v[e + 1])) ++e;
    const double lo = v[d - 1];
    const double hi = v[e + 1];
    for (int j = d; j <= e; ++j) v[j] = lo + (j - d + 1) * (hi - lo) / (e - d + 2);
    d = e;
  }
}

double signtransfer(double a, double b) { return b < 0 ? -std::fabs(a) : std::fabs(a); }
