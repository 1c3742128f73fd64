#include "analyses/univariate/combineErrors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "workbench/selectionreaders.h"

namespace combineerrors {

QString read(const Tmyarray& arr, Measurements& out)
{
  if (arr.numcolumns != 2) return QStringLiteral("Two columns required");
  if (arr.numrows < 2) return QStringLiteral("More than one value must be given");
  Measurements d;
  d.m.assign(1, 0.0);
  d.s.assign(1, 0.0);
  for (int i = 1; i <= arr.numrows; ++i) {
    const double m = arr.arr[i][1], s = arr.arr[i][2];
    if (ismissing(m) || ismissing(s)) continue;
    if (!(s > 0)) return QStringLiteral("Standard deviations must be positive");
    d.m.push_back(m);
    d.s.push_back(s);
  }
  if (d.n() == 0) return QStringLiteral("No row holds both a value and its standard deviation");
  const auto [lo, hi] = std::minmax_element(d.m.begin() + 1, d.m.end());
  // One measurement, or equal ones, leave the histogram without a range.
  if (*lo == *hi) return QStringLiteral("No spread in data");
  out = std::move(d);
  return QString();
}

void weightedmean(const Measurements& d, double& mean, double& se)
{
  // The weights 1 / s^2 relative to that of the most precise measurement, its deviation times a
  // power of two near 1: no weight overflows or vanishes at any scale, and a far less precise
  // measurement only weighs nothing.
  double least = d.s[1];
  for (int i = 2; i <= d.n(); ++i) least = std::min(least, d.s[i]);
  const double f = binaryscale(least);
  const auto weight = [&](int i) {
    const double s = d.s[i] * f;
    return 1 / (s * s);
  };
  double sw = 0, swm = 0;
  for (int i = 1; i <= d.n(); ++i) {
    sw += weight(i);
    swm += weight(i) * d.m[i];
  }
  mean = swm / sw;
  // Corrected by the weighted mean of the deviations from it: a running sum of values far from
  // zero rounds away their spread.
  if (std::isfinite(mean)) {
    double dev = 0;
    for (int i = 1; i <= d.n(); ++i) dev += (d.m[i] - mean) * weight(i);
    mean += dev / sw;
  } else {
    // Values near the largest numbers: their weighted sum overflowed.
    mean = 0;
    for (int i = 1; i <= d.n(); ++i) mean += weight(i) / sw * d.m[i];
  }
  se = unscaled(std::sqrt(1 / sw), f);
}

HistogramResult plot(grcontextP grc, const Measurements& d, const QString& name, int bins, double& start, double& end,
                     bool flip)
{
  grc->xlabeltext = flip ? QStringLiteral("Frequency") : name;
  grc->ylabeltext = flip ? name : QStringLiteral("Frequency");
  grsetscale(grc);
  const HistogramResult r = grhistogram(grc, d.m, 0, 1, 0, bins, start, end, false, false, flip, false, false, true);
  if (r != HistogramResult::Drawn) return r;

  const TarrayI counts = grhistcounts(d.m, bins, start, end);
  int total = 0;
  for (int k = 1; k <= bins; ++k) total += counts[k];
  const double area = total * (end - start) / bins;
  const int n = d.n();
  TarrayD x = newvector(101), y = newvector(101);
  const double lo = 1.1 * start - 0.1 * end, hi = 1.1 * end - 0.1 * start;
  for (int k = 1; k <= 101; ++k) {
    x[k] = lo + (k - 1) * (hi - lo) / 100;
    double sum = 0;
    for (int i = 1; i <= n; ++i) {
      const double z = (x[k] - d.m[i]) / d.s[i];
      sum += std::exp(-z * z / 2) / (d.s[i] * std::sqrt(2 * std::numbers::pi));
    }
    y[k] = area / n * sum;
  }
  graddpolyline(grc, x, y, 2, 0xFFFF0000u, TStrokeDash::Solid, flip);
  // The second scale reads the curve as a density; with no value in the bins there is none.
  grc->doublescalefact = area > 0 ? 1 / area : 0;

  grautoscale(grc, true, true);
  if (flip) grc->xscalestart = 0;
  else grc->yscalestart = 0;
  grsetscale(grc);
  return r;
}

} // namespace combineerrors
