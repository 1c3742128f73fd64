/*
 * Turns each selected column into a percentile curve and lays the curves into a graph context.
 * percentilescheck vets the selection, percentilecurves sorts each column's present values through
 * sortedpresent and asks plotpercentile for p = 1 to 100, and percentilesplot draws the result.
 * The value arrays count from 1 with slot 0 as filler, while the lists of columns and curves count
 * from 0.
 */
#include "plots/percentiles.h"

#include "graphics/grbasics.h"
#include "graphics/grseries.h"
#include "numerics/sorting.h"

#include <cmath>

double plotpercentile(const TarrayD& x, int n, int p, bool interpolation)
{
  // With n = 9, p = 25 gives num = 250 and r = 2, which is even and stays; p = 35 gives 350, and r
  // moves from 3 to 4.
  if (!interpolation) {
    // Integer arithmetic keeps the halves exact: q = num / 100.
    const long num = static_cast<long>(p) * (n + 1);
    long r = num / 100;
    const long rest = num % 100;
    if (rest > 50 || (rest == 50 && r % 2 == 1)) ++r;
    if (r < 1) r = 1;
    if (r > n) r = n;
    return x[static_cast<std::size_t>(r)];
  }
  const double q = static_cast<double>(p) * (n + 1) / 100.0;
  const int r = static_cast<int>(std::trunc(q));
  const double f = q - r;
  if (r < 1) return x[1];
  // Returning here also keeps r + 1 inside the array below. With n = 9, p = 25 gives q = 2.5,
  // halfway between x[2] and x[3].
  if (r >= n) return x[static_cast<std::size_t>(n)];
  return x[static_cast<std::size_t>(r)] + (x[static_cast<std::size_t>(r) + 1] - x[static_cast<std::size_t>(r)]) * f;
}

TarrayD sortedpresent(const Tcolumn& c)
{
  TarrayD x(1, 0.0);
  for (std::size_t i = 1; i < c.vec.size() && static_cast<int>(i) <= c.nall; ++i)
    if (c.vec[i] != MISSING_VALUE) x.push_back(c.vec[i]);
  sortvector(static_cast<int>(x.size()) - 1, x);
  return x;
}

QString percentilescheck(const Tcolumns& columns)
{
  if (columns.numcolumns == 0 || columns.columnlist.empty()) return QStringLiteral("No data selected");
  // Counted, not sorted: the curves sort the values later.
  const Tcolumn& c = *columns.columnlist[0];
  int present = 0;
  for (std::size_t i = 1; i < c.vec.size() && static_cast<int>(i) <= c.nall && present < 2; ++i) present += c.vec[i] != MISSING_VALUE;
  if (present < 2) return QStringLiteral("More than one value must be given");
  return QString();
}

QList<TarrayD> percentilecurves(const Tcolumns& columns, bool interpolation)
{
  QList<TarrayD> out;
  for (const TcolumnP c : columns.columnlist) {
    const TarrayD x = sortedpresent(*c);
    const int n = static_cast<int>(x.size()) - 1;
    // A column without values keeps its all-missing entry, so that curve k still belongs to column
    // k.
    TarrayD v(101, MISSING_VALUE);
    // A text column has no values and so no curve.
    if (n >= 1)
      for (int p = 1; p <= 100; ++p) v[static_cast<std::size_t>(p)] = plotpercentile(x, n, p, interpolation);
    out << v;
  }
  return out;
}

void percentilesplot(grcontextP grc, const Tcolumns& columns, const QList<TarrayD>& curves, bool flip)
{
  grclear(grc);
  const int m = static_cast<int>(curves.size());
  grc->legend = m > 1;
  TAlphaColor palette[grpalettesize];
  grpalette(palette);
  grc->flipaxes = flip;
  grsetscale(grc);
  grc->legendcolors.assign(static_cast<std::size_t>(m) + 1, 0);
  TarrayD percent(101);
  for (int p = 1; p <= 100; ++p) percent[static_cast<std::size_t>(p)] = p;
  for (int k = 1; k <= m; ++k) {
    const TAlphaColor c = palette[(k - 1) % grpalettesize];
    if (m > 1) {
      grc->legendstringlist << columns.columnlist[static_cast<std::size_t>(k - 1)]->name;
      grc->legendcolors[static_cast<std::size_t>(k)] = c;
    }
    graddpolyline(grc, percent, curves[k - 1], 1, c, TStrokeDash::Solid, flip);
  }
  // The percent limits must follow the autoscaling of both axes, which would replace them; the
  // second grsetscale then applies them.
  grautoscale(grc, true, true);
  if (flip) {
    grc->yscalestart = 0;
    grc->yscaleend = 100;
  } else {
    grc->xscalestart = 0;
    grc->xscaleend = 100;
  }
  grsetscale(grc);
}
