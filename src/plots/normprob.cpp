/*
 * Pairs each column's sorted values with normal quantiles of the same rank and turns the pairs
 * into a straight-line fit, a text report and graph objects. normprobcolumns does the arithmetic,
 * and its result feeds both normprobreport and normprobplot, which therefore agree on which
 * columns have a line. Vectors are filled from index 1, so a size is one more than the count of
 * values.
 */
#include "plots/normprob.h"

#include "graphics/grbasics.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/descriptive.h"
#include "numerics/distributions.h"
#include "numerics/numbers.h"
#include "plots/percentiles.h"
#include "workbench/reportmarkup.h"

#include <algorithm>
#include <cmath>

namespace {

// A spread below this share of the values' size is rounding, not spread.
bool nospread(double s, const TarrayD& v)
{
  // The limit is relative: values around 5 need a deviation above 5e-12. Written as a negated
  // comparison, the test also reports no spread for all zeros (0 > 0 is false) and for a NaN
  // deviation.
  double scale = 0;
  for (std::size_t i = 1; i < v.size(); ++i) scale = std::max(scale, std::fabs(v[i]));
  return !(s > 1e-12 * scale);
}

} // namespace

QList<NormProbColumn> normprobcolumns(const Tcolumns& columns)
{
  QList<NormProbColumn> out;
  for (const TcolumnP c : columns.columnlist) {
    NormProbColumn col;
    col.name = c->name;
    col.Y = sortedpresent(*c);
    const int n = static_cast<int>(col.Y.size()) - 1;
    col.X = newvector(n);
    for (int i = 1; i <= n; ++i) col.X[static_cast<std::size_t>(i)] = normalquantile(ordermedian(i, n), NormalQuantileMethod::AbramowitzStegun);
    // With fewer than two values both zero flags stay false as well as the line, so the report
    // shows N/A and no message is raised.
    if (n >= 2) {
      const double sx = stdevknown(col.X), sy = stdevknown(col.Y);
      col.zerox = nospread(sx, col.X);
      col.zeroy = nospread(sy, col.Y);
      if (!col.zerox && !col.zeroy) {
        col.line = true;
        // The slope is the ratio of the deviations, not the least-squares slope, which would be r
        // times this. With deviations 1 and 2 and means 0 and 10, b is 2 and a is 10.
        col.b = sy / sx;
        col.a = meanknown(col.Y) - col.b * meanknown(col.X);
        col.r = correlationknown(col.X, col.Y, n);
      }
    }
    out << col;
  }
  return out;
}

QString normprobreport(const QList<NormProbColumn>& cols)
{
  QString s = QStringLiteral("<b>Correlation coefficient</b><br><br>");
  for (const NormProbColumn& c : cols) {
    s += markuptext(c.name) + QStringLiteral("<ind x=\"80\">");
    s += c.line ? QString::fromStdString(formatresult(c.r, 4)) : QStringLiteral("N/A");
    s += QStringLiteral("<br>");
  }
  return s;
}

void normprobplot(grcontextP grc, const Tcolumns& columns, const QList<NormProbColumn>& cols)
{
  grclear(grc);
  const int m = static_cast<int>(cols.size());
  grc->legend = m > 1;
  // One extra entry, because columns are numbered from 1 here and slot 0 stays unused.
  grc->legendcolors.assign(static_cast<std::size_t>(m) + 1, 0);
  TAlphaColor palette[grpalettesize];
  grpalette(palette);
  grc->flipaxes = false;
  grsetscale(grc);
  for (int k = 1; k <= m; ++k) {
    const NormProbColumn& c = cols[k - 1];
    // Colours repeat once there are more columns than palette entries.
    const TAlphaColor colour = palette[(k - 1) % grpalettesize];
    if (m > 1) {
      grc->legendstringlist << c.name;
      grc->legendcolors[static_cast<std::size_t>(k)] = colour;
    }
    const int n = static_cast<int>(c.X.size()) - 1;
    if (c.line && n >= 1) {
      // The search starts past the unused element 0, which could otherwise become an end of the
      // line.
      const auto [lo, hi] = std::minmax_element(c.X.begin() + 1, c.X.end());
      graddline(grc, *lo, c.a + c.b * *lo, *hi, c.a + c.b * *hi, 2, m == 1 ? 0xFFFF0000u : colour,
                TStrokeDash::Solid, -1);
    }
    grplotsymbols(grc, c.X, c.Y, 1, columns.rowsymbols, columns.rowcolors, false);
  }
  // Scaling comes last, when the lines and symbols of all columns are in the context.
  grautoscale(grc, true, true);
}
