#pragma once
// A small square matrix for the clustering tests, written row by row and used from index 1.

#include <vector>

#include "numerics/types.h"

inline TarrayDD square(const std::vector<std::vector<double>>& rows)
{
  const int n = static_cast<int>(rows.size());
  TarrayDD s = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) s[i][j] = rows[i - 1][j - 1];
  return s;
}
