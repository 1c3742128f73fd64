#include "analyses/spatial/pointpattern.h"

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
    message = QStringLiteral("Equal number of values in the two columns required");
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

} // namespace pointpattern
