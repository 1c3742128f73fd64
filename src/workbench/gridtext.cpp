#include "workbench/gridtext.h"

#include <QAbstractItemModel>

QString gridtotext(const QAbstractItemModel& grid)
{
  QString out;
  const int rows = grid.rowCount();
  const int cols = grid.columnCount();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      out += grid.data(grid.index(r, c), Qt::DisplayRole).toString();
      if (c < cols - 1) out += QLatin1Char('\t');
    }
    out += QLatin1String("\r\n");
  }
  return out;
}
