#pragma once
// Puts a data set on the sheet for the window tests: the group names in column 4 (a group
// column), the variables from column 5, rows from 3; group 0 leaves "?".
#include <QString>
#include <vector>

#include "app/mainForm.h"

inline void putdata(TmainForm* main, const std::vector<double>& data, int cols, const std::vector<int>& groups)
{
  DataSheet& s = main->sheet;
  const int rows = static_cast<int>(data.size()) / cols;
  s.setsize(std::max(s.rowcount(), rows + 5), std::max(s.colcount(), cols + 6));
  s.setcell(1, 4, QStringLiteral("Group"));
  for (int i = 0; i < rows; ++i) {
    const int g = groups[static_cast<std::size_t>(i)];
    s.setcell(3 + i, 4, g == 0 ? QStringLiteral("?") : QStringLiteral("g%1").arg(g));
    for (int j = 0; j < cols; ++j) s.setcell(3 + i, 5 + j, QString::number(data[static_cast<std::size_t>(i * cols + j)], 'g', 17));
  }
}
