#include "numerics/descriptive.h"

#include <algorithm>
#include <cmath>
#include <vector>

double downscale(const TarrayD& v)
{
  double big = 0;
  for (int i = 1; i <= highindex(v); ++i)
    if (!ismissing(v[i]) && std::fabs(v[i]) > big) big = std::fabs(v[i]);
  if (!(big > 0) || !std::isfinite(big)) return 1;
  int e = 0;
  std::frexp(big, &e);
  // Subnormal magnitudes are lifted only as far as the factor itself stays finite.
  return std::ldexp(1.0, std::min(-e, 1020));
}

namespace {

// Mean and sum of squared deviations of the known values times f (and f²), and their count.
void scaledspread(const TarrayD& v, double f, double& mean, double& ss, int& k)
{
  double s = 0;
  k = 0;
  for (int i = 1; i <= highindex(v); ++i)
    if (!ismissing(v[i])) {
      s += v[i] * f;
      ++k;
    }
  mean = k == 0 ? 0 : s / k;
  ss = 0;
  for (int i = 1; i <= highindex(v); ++i)
    if (!ismissing(v[i])) ss += (v[i] * f - mean) * (v[i] * f - mean);
}

} // namespace

double sumknown(const TarrayD& v)
{
  double s = 0;
  for (int i = 1; i <= highindex(v); ++i)
    if (!ismissing(v[i])) s += v[i];
  if (std::isfinite(s)) return s;
  // Values near the limit overflow the running sum although the total may be representable.
  const double f = downscale(v);
  double scaled = 0;
  for (int i = 1; i <= highindex(v); ++i)
    if (!ismissing(v[i])) scaled += v[i] * f;
  return scaled / f;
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
  if (k == 0) return 0;
  if (std::isfinite(s)) return s / k;
  const double f = downscale(v);
  double mean = 0, ss = 0;
  scaledspread(v, f, mean, ss, k);
  return mean / f;
}

namespace {

// varianceknown of v with mean meanknown(v).
double variancefrom(const TarrayD& v, double mean)
{
  double ss = 0;
  int k = 0;
  for (int i = 1; i <= highindex(v); ++i)
    if (!ismissing(v[i])) {
      ss += (v[i] - mean) * (v[i] - mean);
      ++k;
    }
  if (k < 2) return 0;
  if (std::isfinite(ss)) return ss / (k - 1);
  const double f = downscale(v);
  double sm = 0;
  scaledspread(v, f, sm, ss, k);
  return ss / (k - 1) / f / f; // infinite when the variance itself is beyond the range
}

// stdevknown of v with variance varianceknown(v).
double deviationfrom(const TarrayD& v, double var)
{
  if (std::isfinite(var)) return std::sqrt(var);
  // The variance overflows while the deviation may not.
  const double f = downscale(v);
  double sm = 0, ss = 0;
  int k = 0;
  scaledspread(v, f, sm, ss, k);
  return std::sqrt(ss / (k - 1)) / f;
}

} // namespace

double varianceknown(const TarrayD& v) { return variancefrom(v, meanknown(v)); }

double stdevknown(const TarrayD& v) { return deviationfrom(v, varianceknown(v)); }

Spread spreadknown(const TarrayD& v)
{
  Spread s;
  s.mean = meanknown(v);
  s.variance = variancefrom(v, s.mean);
  s.sd = deviationfrom(v, s.variance);
  return s;
}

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

// standardisedmoments with m = meanknown(v) and s = stdevknown(v).
bool momentsfrom(const TarrayD& v, double m, double s, double& s3, double& s4)
{
  const int n = highindex(v);
  if (s == 0) return false;
  // One pass, both sums; z*z*z and z2*z2 instead of pow.
  const auto sums = [&](double f) {
    double a3 = 0, a4 = 0;
    for (int i = 1; i <= n; ++i) {
      const double z = (v[i] * f - m) / s;
      const double z2 = z * z;
      a3 += z2 * z;
      a4 += z2 * z2;
    }
    s3 = a3;
    s4 = a4;
  };
  sums(1.0);
  if (std::isfinite(s3) && std::isfinite(s4)) return true;
  // Deviations beyond the range: the standardised values do not depend on the scale.
  const double f = downscale(v);
  double ss = 0;
  int k = 0;
  scaledspread(v, f, m, ss, k);
  s = std::sqrt(ss / (k - 1));
  if (!(s > 0)) return false;
  sums(f);
  return true;
}

} // namespace

bool standardisedmoments(const TarrayD& v, double& s3, double& s4)
{
  return momentsfrom(v, meanknown(v), stdevknown(v), s3, s4);
}

double skewness(const TarrayD& v)
{
  double skew = 0, kurt = 0;
  skewnesskurtosis(v, skew, kurt);
  return skew;
}

double kurtosis(const TarrayD& v)
{
  double skew = 0, kurt = 0;
  skewnesskurtosis(v, skew, kurt);
  return kurt;
}

void skewnesskurtosis(const TarrayD& v, double& skew, double& kurt) { skewnesskurtosis(v, spreadknown(v), skew, kurt); }

void skewnesskurtosis(const TarrayD& v, const Spread& spread, double& skew, double& kurt)
{
  const double n = highindex(v);
  double s3 = 0, s4 = 0;
  skew = kurt = 0;
  if (!momentsfrom(v, spread.mean, spread.sd, s3, s4)) return;
  if (n > 2) skew = n / ((n - 1) * (n - 2)) * s3;
  if (n <= 3) kurt = s4 / n - 3;
  else kurt = n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * s4 - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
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
  // Found along the rows first: going down every column of a large matrix misses the cache at
  // each cell, and most columns have nothing to fill.
  std::vector<char> holes(static_cast<std::size_t>(cols) + 1, 0);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) holes[static_cast<std::size_t>(j)] |= static_cast<char>(ismissing(m[i][j]));
  for (int j = 1; j <= cols; ++j) {
    if (!holes[static_cast<std::size_t>(j)]) continue;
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
