/*
 * Draws the residuals of a one-way ANOVA in one of three ways and tests the same residuals for
 * normality. Both functions take the residuals anew from the OneWay result, so neither depends on
 * the other having run. Arrays count from 1, so element 0 is never data.
 */
#include "analyses/anova/anovaplot.h"

#include <algorithm>

#include "graphics/grdrawers.h"
#include "graphics/grhistogram.h"
#include "graphics/grseries.h"
#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/normality.h"
#include "numerics/sorting.h"
#include "workbench/dialogs.h"

namespace anova {

void residualplot(grcontextP grc, const OneWay& r, ResidualPlotOptions& o)
{
  grclear(grc);
  grc->axes = true;
  grsetscale(grc);
  grc->flipaxes = o.flip;
  TarrayD res = residuals(r);
  const int N = r.N;
  switch (o.type) {
  case ResidualPlot::NormalProbability: {
    grc->xlabeltext = QStringLiteral("Normal order statistic medians");
    grc->ylabeltext = QStringLiteral("Residual");
    // Ascending order pairs the j-th smallest residual with the j-th normal quantile below.
    if (N > 1) sortvector(N, res);
    TarrayD x = newvector(N);
    for (int j = 1; j <= N; ++j) x[j] = normalquantile(ordermedian(j, N), NormalQuantileMethod::AbramowitzStegun);
    const double sx = stdevknown(x), sy = stdevknown(res);
    // Spreads judged from the values brought near unit size: a deviation may vanish in the data's
    // units.
    if (!(spreadknown(x).scaledsd > 0)) dialogs().error(QStringLiteral("Zero variance on X"));
    else if (!(spreadknown(res).scaledsd > 0)) dialogs().error(QStringLiteral("Zero variance on Y"));
    else {
      // Through the means with the ratio of the standard deviations as its slope.
      const double b = sy / sx, a = meanknown(res) - b * meanknown(x);
      // Starting at begin() + 1 keeps the unused element 0 out of the range, so the line spans
      // just the width of the points.
      const double x1 = *std::min_element(x.begin() + 1, x.end()), x2 = *std::max_element(x.begin() + 1, x.end());
      double p1 = x1, q1 = a + b * x1, p2 = x2, q2 = a + b * x2;
      if (o.flip) {
        std::swap(p1, q1);
        std::swap(p2, q2);
      }
      graddline(grc, p1, q1, p2, q2, 1, 0xFFFF0000, TStrokeDash::Solid, -1);
    }
    // Reached after a zero-variance message too, so the points are drawn even without the line.
    grdotpairs(grc, x, res, 0xFF000000, o.flip);
    break;
  }
  case ResidualPlot::VersusMeans:
    grc->xlabeltext = QStringLiteral("Group means");
    grc->ylabeltext = QStringLiteral("Residual");
    // The residuals stay unsorted here: each must keep its place beside its own entry in resmeans.
    grdotpairs(grc, r.resmeans, res, 0xFF000000, o.flip);
    break;
  case ResidualPlot::Histogram:
    grc->xlabeltext = QStringLiteral("Residual");
    grc->ylabeltext = QStringLiteral("Frequency");
    grhistogram(grc, res, 0, 1, 0xFF0000FF, o.numbins, o.startbin, o.endbin, o.normal, o.kernel, o.flip, false, false);
    break;
  }
  grautoscale(grc, true, true);
}

ShapiroWilk residualnormality(const OneWay& r)
{
  TarrayD res = residuals(r);
  if (r.N > 1) sortvector(r.N, res);
  ShapiroWilk s;
  bool init = false;
  // One coefficient serves each symmetric pair of order statistics: 7 residuals need 3, and the
  // extra element is the unused index 0.
  TarrayD a = newvector(r.N / 2 + 1);
  shapirowilktest(init, res, r.N, r.N, r.N / 2, a, s.w, s.p);
  return s;
}

} // namespace anova
