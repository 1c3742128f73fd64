#include "analyses/spatial/pointpattern.h"

namespace pointpattern {

bool readpoints(const Tcolumns& columns, TarrayD& x, TarrayD& y, int& N, QString& message)
{
  if (columns.numcolumns != 2 || columns.columnlist.size() != 2) {
    message = QStringLiteral("Two columns must be selected");
    return false;
  }
  const Tcolumn& c1 = *columns.columnlist[0];
  const Tcolumn& c2 = *columns.columnlist[1];
  if (c1.nall != c2.nall) {
    message = QStringLiteral("Equal number of values in the two columns required");
    return false;
  }
  // A text column holds no values: no point is complete.
  const bool values = highindex(c1.vec) >= c1.nall && highindex(c2.vec) >= c2.nall;
  N = 0;
  if (values)
    for (int i = 1; i <= c1.nall; ++i)
      if (!ismissing(c1.vec[i]) && !ismissing(c2.vec[i])) ++N;
  if (N <= 1) {
    message = QStringLiteral("More than one value pair must be given");
    return false;
  }
  x = newvector(N);
  y = newvector(N);
  for (int i = 1, k = 0; i <= c1.nall; ++i)
    if (!ismissing(c1.vec[i]) && !ismissing(c2.vec[i])) {
      ++k;
      x[k] = c1.vec[i];
      y[k] = c2.vec[i];
    }
  return true;
}

} // namespace pointpattern
