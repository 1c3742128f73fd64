#pragma once
// A selection record built in memory: rows of `cols` values, groups numbered from 1 (0 for a row
// without a group).
#include <vector>

#include "workbench/selectionreaders.h"

inline Tmyarray makeselection(const std::vector<double>& data, int cols, const std::vector<int>& groups)
{
  Tmyarray a;
  const int rows = static_cast<int>(data.size()) / cols;
  a.numrows = rows;
  a.numcolumns = cols;
  a.arr = newmatrix(rows, cols);
  a.group1nums = newivector(rows);
  int G = 0;
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= cols; ++j) a.arr[i][j] = data[static_cast<std::size_t>((i - 1) * cols + j - 1)];
    const int g = groups.empty() ? 1 : groups[static_cast<std::size_t>(i - 1)];
    a.group1nums[i] = g == 0 ? MISSING_GROUP : g;
    if (g > G) G = g;
  }
  a.numgroups1 = G;
  for (int k = 1; k <= G; ++k) a.group1names << QStringLiteral("g%1").arg(k);
  for (int i = 1; i <= rows; ++i) a.rownames << QString::number(i);
  for (int j = 1; j <= cols; ++j) a.colnames << QStringLiteral("v%1").arg(j);
  return a;
}
