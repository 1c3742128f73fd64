#include "analyses/spatial/pointpattern.h"

#include "analyses/shared/pairspans.h"

#include <algorithm>
#include <cmath>

#include "numerics/binaryscale.h"

namespace pointpattern {

bool readpoints(const Tcolumns& columns, TarrayD& x, TarrayD& y, int& N, QString& message, TarrayI* rows)
{
  if (columns.numcolumns != 2 || columns.columnlist.size() != 2) {
    message = QStringLiteral("Two columns must be selected");
    return false;
  }
  const Tcolumn& c1 = *columns.columnlist[0];
  const Tcolumn& c2 = *columns.columnlist[1];
  if (c1.nall != c2.nall) {
    message = unequalspans(c1, c2);
    return false;
  }
  // A text column holds no values: no point is complete.
  Trowpairs p = rowpairs(c1, c2);
  N = p.n();
  if (N <= 1) {
    message = QStringLiteral("More than one value pair must be given");
    return false;
  }
  x = std::move(p.x);
  y = std::move(p.y);
  if (rows) *rows = std::move(p.rows);
  return true;
}

Extent extent(const TarrayD& x, const TarrayD& y, int N)
{
  // From the first point, not from a sentinel: coordinates may lie anywhere.
  Extent e{x[1], x[1], y[1], y[1]};
  for (int i = 2; i <= N; ++i) {
    e.xmin = std::min(e.xmin, x[i]);
    e.xmax = std::max(e.xmax, x[i]);
    e.ymin = std::min(e.ymin, y[i]);
    e.ymax = std::max(e.ymax, y[i]);
  }
  return e;
}

double tounit(TarrayD& x, TarrayD& y, int N)
{
  if (N < 1) return 1;
  const Extent e = extent(x, y, N);
  const double f = binaryscale(std::max(e.width(), e.height()));
  for (int i = 1; i <= N; ++i) {
    x[i] *= f;
    y[i] *= f;
  }
  return f;
}

bool finiteextent(const TarrayD& x, const TarrayD& y, int N, QString& message)
{
  const Extent e = extent(x, y, N);
  const double w = e.width(), h = e.height();
  // The rectangles the statistics simulate in or wrap around reach past the points by up to
  // their extent.
  if (std::isfinite(w * w + h * h) && std::isfinite(e.xmax + w) && std::isfinite(e.xmin - w) &&
      std::isfinite(e.ymax + h) && std::isfinite(e.ymin - h))
    return true;
  message = QStringLiteral("The coordinates are too large: their distances are not finite numbers");
  return false;
}

} // namespace pointpattern
