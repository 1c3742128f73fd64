#include "numerics/descriptive.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numerics/binaryscale.h"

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

// Values whose largest magnitude lies in this range are summed as they are: their squares, cubes,
// and sums of millions of those, neither overflow nor fall below the normal numbers where they
// would lose bits. Other values are scaled by a power of two first, which rounds every step alike,
// so the scaled sums are the unscaled ones wherever those are representable.
double sumscale(double big)
{
  constexpr double plainlow = 0x1p-300, plainhigh = 0x1p300;
  if (!(big > 0) || !std::isfinite(big) || (big >= plainlow && big <= plainhigh)) return 1;
  int e = 0;
  std::frexp(big, &e);
  return std::ldexp(1.0, std::min(-e, 1020));
}

double samplescale(const TarrayD& x, const TarrayD& y)
{
  double big = 0;
  for (const TarrayD* v : {&x, &y})
    for (int i = 1; i <= highindex(*v); ++i)
      if (!ismissing((*v)[i]) && std::isfinite((*v)[i])) big = std::max(big, std::fabs((*v)[i]));
  return binaryscale(big);
}

TarrayD timesscale(const TarrayD& v, double f)
{
  TarrayD s = v;
  if (f != 1)
    for (int i = 1; i <= highindex(s); ++i)
      if (!ismissing(s[i])) s[i] *= f;
  return s;
}

double unscaled(double value, double f, int power)
{
  double x = value;
  for (int k = 0; k < power; ++k) x /= f;
  if (!std::isfinite(x) || (x == 0 && value != 0)) return std::numeric_limits<double>::quiet_NaN();
  return x;
}

namespace {

// The known values times f, their count k, mean and, on request, the sum of squared deviations
// from that mean. The mean is the running mean corrected by the mean of the deviations from it, as
// R takes it: a running sum of values far from zero rounds away their spread (the mean of values
// near 1.7e15 comes out thousands off). The deviations are summed with the rounding of each
// difference recovered (Knuth's two-sum) and the additions compensated (Neumaier), as nearly
// exactly as R's long double sums: a plain sum of them would move ordinary means by a few units
// in the last place.
struct Centre {
  double f = 1, mean = 0, ss = 0;
  int k = 0;
};

template <class Get, class Known>
Centre centreof(int n, Get get, Known known, bool withss)
{
  Centre c;
  double s = 0, big = 0;
  for (int i = 1; i <= n; ++i)
    if (known(i)) {
      const double x = get(i);
      s += x;
      big = std::max(big, std::fabs(x));
      ++c.k;
    }
  if (c.k == 0) return c;
  c.f = sumscale(big);
  const double f = c.f;
  if (f != 1) {
    s = 0;
    for (int i = 1; i <= n; ++i)
      if (known(i)) s += get(i) * f;
  }
  c.mean = s / c.k;
  if (std::isfinite(c.mean)) {
    const double m = c.mean;
    double sum = 0, lost = 0;
    for (int i = 1; i <= n; ++i)
      if (known(i)) adddeviation(get(i) * f, m, sum, lost);
    c.mean += (sum + lost) / c.k;
  }
  if (withss)
    for (int i = 1; i <= n; ++i)
      if (known(i)) {
        const double e = get(i) * f - c.mean;
        c.ss += e * e;
      }
  return c;
}

Centre centreknown(const TarrayD& v, bool withss)
{
  return centreof(highindex(v), [&](int i) { return v[i]; }, [&](int i) { return !ismissing(v[i]); }, withss);
}

// The spread of a centre in the values' own units: a variance beyond the range of numbers is
// infinite, the deviation then still finite.
Spread spreadof(const Centre& c)
{
  Spread s;
  s.scale = c.f;
  s.mean = c.mean / c.f;
  s.scaledmean = c.mean;
  if (c.k < 2) return s;
  s.variance = c.ss / (c.k - 1) / c.f / c.f;
  s.scaledsd = std::sqrt(c.ss / (c.k - 1));
  s.sd = s.scaledsd / c.f;
  return s;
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
  const Centre c = centreknown(v, false);
  return c.mean / c.f;
}

double meanof(const double* x, int n)
{
  if (n < 1) return 0;
  const Centre c = centreof(n, [&](int i) { return x[i - 1]; }, [](int) { return true; }, false);
  return c.mean / c.f;
}

void meansofrows(const TarrayDD& x, const int* rows, int count, int p, double* mean)
{
  // centreof's steps, for every column at once and in the same order within each.
  const auto P = static_cast<std::size_t>(std::max(p, 0));
  for (std::size_t j = 1; j <= P; ++j) mean[j] = 0;
  if (count < 1 || p < 1) return;
  std::vector<double> s(P + 1, 0.0), big(P + 1, 0.0), f(P + 1, 1.0), m(P + 1), sum(P + 1, 0.0), lost(P + 1, 0.0);
  for (int k = 0; k < count; ++k) {
    const double* v = x[static_cast<std::size_t>(rows[k])].data();
    for (std::size_t j = 1; j <= P; ++j) {
      s[j] += v[j];
      big[j] = std::max(big[j], std::fabs(v[j]));
    }
  }
  bool scaled = false;
  for (std::size_t j = 1; j <= P; ++j) {
    f[j] = sumscale(big[j]);
    if (f[j] != 1) {
      s[j] = 0;
      scaled = true;
    }
  }
  if (scaled)
    for (int k = 0; k < count; ++k) {
      const double* v = x[static_cast<std::size_t>(rows[k])].data();
      for (std::size_t j = 1; j <= P; ++j)
        if (f[j] != 1) s[j] += v[j] * f[j];
    }
  bool finite = false;
  for (std::size_t j = 1; j <= P; ++j) {
    m[j] = s[j] / count;
    finite = finite || std::isfinite(m[j]);
  }
  if (finite)
    for (int k = 0; k < count; ++k) {
      const double* v = x[static_cast<std::size_t>(rows[k])].data();
      for (std::size_t j = 1; j <= P; ++j)
        if (std::isfinite(m[j])) adddeviation(v[j] * f[j], m[j], sum[j], lost[j]);
    }
  for (std::size_t j = 1; j <= P; ++j) {
    double c = m[j];
    if (std::isfinite(c)) c += (sum[j] + lost[j]) / count;
    mean[j] = c / f[j];
  }
}

double meanofmatrix(const TarrayDD& m, int rows, int cols)
{
  if (rows < 1 || cols < 1) return 0;
  // Row by row: each row is its own allocation.
  const auto get = [&](int i) { return m[(i - 1) / cols + 1][(i - 1) % cols + 1]; };
  const Centre c = centreof(rows * cols, get, [](int) { return true; }, false);
  return c.mean / c.f;
}

double varianceknown(const TarrayD& v) { return spreadof(centreknown(v, true)).variance; }

double stdevknown(const TarrayD& v) { return spreadof(centreknown(v, true)).sd; }

Spread spreadknown(const TarrayD& v) { return spreadof(centreknown(v, true)); }

double covarianceknown(const TarrayD& x, const TarrayD& y, int n)
{
  const auto both = [&](int i) { return !ismissing(x[i]) && !ismissing(y[i]); };
  const Centre cx = centreof(n, [&](int i) { return x[i]; }, both, false);
  const Centre cy = centreof(n, [&](int i) { return y[i]; }, both, false);
  // Products of deviations, not k Sxy - Sx Sy: the raw sums of values far from zero cancel to
  // their rounding.
  double sxy = 0;
  for (int i = 1; i <= n; ++i)
    if (both(i)) sxy += (x[i] * cx.f - cx.mean) * (y[i] * cy.f - cy.mean);
  return sxy / (cx.k - 1) / cx.f / cy.f;
}

double correlationknown(const TarrayD& x, const TarrayD& y, int n)
{
  const auto both = [&](int i) { return !ismissing(x[i]) && !ismissing(y[i]); };
  const Centre cx = centreof(n, [&](int i) { return x[i]; }, both, false);
  const Centre cy = centreof(n, [&](int i) { return y[i]; }, both, false);
  // The deviations themselves may be far below the values (data far from zero) or their squares
  // beyond the range: each side is scaled once more by its largest deviation.
  double bx = 0, by = 0;
  for (int i = 1; i <= n; ++i)
    if (both(i)) {
      bx = std::max(bx, std::fabs(x[i] * cx.f - cx.mean));
      by = std::max(by, std::fabs(y[i] * cy.f - cy.mean));
    }
  const double gx = sumscale(bx), gy = sumscale(by);
  double sxx = 0, syy = 0, sxy = 0;
  for (int i = 1; i <= n; ++i)
    if (both(i)) {
      const double dx = (x[i] * cx.f - cx.mean) * gx, dy = (y[i] * cy.f - cy.mean) * gy;
      sxx += dx * dx;
      syy += dy * dy;
      sxy += dx * dy;
    }
  if (!(sxx > 0) || !(syy > 0)) return MISSING_VALUE;
  return std::clamp(sxy / std::sqrt(sxx) / std::sqrt(syy), -1.0, 1.0);
}

std::vector<double> scaleddeviations(const std::vector<double>& v)
{
  const int n = static_cast<int>(v.size());
  const auto at = [&](int i) { return v[static_cast<std::size_t>(i - 1)]; };
  const Centre c = centreof(n, at, [&](int i) { return !ismissing(at(i)); }, false);
  double big = 0;
  for (double x : v)
    if (!ismissing(x)) big = std::max(big, std::fabs(x * c.f - c.mean));
  const double g = sumscale(big);
  std::vector<double> d(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    d[i] = ismissing(v[i]) ? std::numeric_limits<double>::quiet_NaN() : (v[i] * c.f - c.mean) * g;
  return d;
}

double correlationofsums(double k, double sx, double sy, double sxx, double syy, double sxy)
{
  if (!(k > 0)) return MISSING_VALUE;
  // About the pairs' own means: the deviations are taken from the whole series' mean, so these
  // corrections are small beside the sums unless the pairs sit far out in the series.
  const double cxx = sxx - sx * (sx / k), cyy = syy - sy * (sy / k), cxy = sxy - sx * (sy / k);
  // Pairs without spread leave the rounding of k terms of their sums of squares.
  const double rounding = 4 * (k + 2) * std::numeric_limits<double>::epsilon();
  if (!(cxx > rounding * sxx) || !(cyy > rounding * syy)) return MISSING_VALUE;
  return std::clamp(cxy / std::sqrt(cxx) / std::sqrt(cyy), -1.0, 1.0);
}

namespace {

// standardisedmoments of v with the mean and deviation of `spread`, on the values scaled as the
// spread was found: the standardised values do not depend on the scale.
bool momentsfrom(const TarrayD& v, const Spread& spread, double& s3, double& s4)
{
  const int n = highindex(v);
  // The centre as it was found, scaled: taken back to the values' own units its deviation may
  // overflow or lose its digits among the subnormal numbers.
  const double f = spread.scale, m = spread.scaledmean, s = spread.scaledsd;
  if (!(s > 0) || !std::isfinite(s)) return false;
  // One pass, both sums; z*z*z and z2*z2 instead of pow.
  double a3 = 0, a4 = 0;
  for (int i = 1; i <= n; ++i) {
    const double z = (v[i] * f - m) / s;
    const double z2 = z * z;
    a3 += z2 * z;
    a4 += z2 * z2;
  }
  s3 = a3;
  s4 = a4;
  return true;
}

} // namespace

bool standardisedmoments(const TarrayD& v, double& s3, double& s4) { return momentsfrom(v, spreadknown(v), s3, s4); }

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
  if (!momentsfrom(v, spread, s3, s4)) return;
  if (n > 2) skew = n / ((n - 1) * (n - 2)) * s3;
  if (n <= 3) kurt = s4 / n - 3;
  else kurt = n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * s4 - 3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
}

double geometricmean(const TarrayD& v)
{
  const int n = highindex(v);
  // The mean of the logarithms as meanof takes it: a running sum of the logarithms of values far
  // from 1 rounds away their spread as well.
  std::vector<double> logs(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    if (v[i] <= 0) return 0;
    logs[static_cast<std::size_t>(i - 1)] = std::log(v[i]);
  }
  return std::exp(meanof(logs.data(), n));
}

double columnmeanknown(const TarrayDD& m, int col, int rows)
{
  const Centre c = centreof(rows, [&](int i) { return m[i][col]; }, [&](int i) { return !ismissing(m[i][col]); }, false);
  return c.mean / c.f;
}

void fillmissingzeros(TarrayDD& m)
{
  for (int i = 1; i <= highindex(m); ++i)
    for (int j = 1; j <= highindex(m[i]); ++j)
      if (ismissing(m[i][j])) m[i][j] = 0;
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
