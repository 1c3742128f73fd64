#pragma once
// Small helpers shared by the distance tests.

#include <initializer_list>
#include <vector>

#include "numerics/types.h"

inline constexpr double M = MISSING_VALUE;

// A 1-based data matrix from 0-based rows.
inline TarrayDD rows1(const std::vector<std::vector<double>>& rows)
{
  TarrayDD d(1);
  for (const auto& r : rows) {
    TarrayD v{-777.0};
    v.insert(v.end(), r.begin(), r.end());
    d.push_back(v);
  }
  return d;
}

inline int columnsOf(const std::vector<std::vector<double>>& rows) { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
