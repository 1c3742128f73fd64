#pragma once
// Selection records for the distance-test computations, as the sheet reader gives them: rows of
// data, one or two group columns of group numbers (named g1, g2, ...), every column continuous;
// vegan's dune data by management.

#include <QStringList>
#include <algorithm>
#include <vector>

#include "workbench/selectionreaders.h"

#include "clustering/anosim.inc"
#include "clustering/hclust.inc"

inline Tmyarray selection(const std::vector<std::vector<double>>& rows, const std::vector<int>& g1,
                      const std::vector<int>& g2 = {})
{
  Tmyarray a;
  a.numrows = static_cast<int>(rows.size());
  a.numcolumns = static_cast<int>(rows[0].size());
  a.arr = newmatrix(a.numrows, a.numcolumns);
  for (int i = 0; i < a.numrows; ++i)
    for (int j = 0; j < a.numcolumns; ++j) a.arr[i + 1][j + 1] = rows[i][j];
  for (int j = 0; j < a.numcolumns; ++j) a.datatypes << QStringLiteral("-");
  auto groups = [&](const std::vector<int>& g, TarrayI& nums, int& n, QStringList& names) {
    nums = newivector(a.numrows);
    for (int i = 0; i < a.numrows; ++i) {
      nums[i + 1] = g[i];
      n = std::max(n, g[i]);
    }
    for (int k = 1; k <= n; ++k) names << QStringLiteral("g%1").arg(k);
  };
  groups(g1, a.group1nums, a.numgroups1, a.group1names);
  a.numgroups = 1;
  if (!g2.empty()) {
    groups(g2, a.group2nums, a.numgroups2, a.group2names);
    a.numgroups = 2;
  }
  return a;
}

inline Tmyarray dune()
{
  std::vector<std::vector<double>> rows(kDuneRows, std::vector<double>(kDuneCols));
  std::vector<int> g;
  for (int i = 0; i < kDuneRows; ++i) {
    for (int j = 0; j < kDuneCols; ++j) rows[i][j] = kDune[i * kDuneCols + j];
    g.push_back(kDuneManagement[i]);
  }
  return selection(rows, g);
}
