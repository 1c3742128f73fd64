#pragma once
// A small matrix for the clustering tests (a square distance matrix or rows of data), written row
// by row and used from index 1.

#include <vector>

#include "numerics/types.h"

inline TarrayDD square(const std::vector<std::vector<double>>& rows)
{
  const int n = static_cast<int>(rows.size()), m = n > 0 ? static_cast<int>(rows[0].size()) : 0;
  TarrayDD s = newmatrix(n, m);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= m; ++j) s[i][j] = rows[i - 1][j - 1];
  return s;
}
