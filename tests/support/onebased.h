#pragma once
// One-based vectors (index 0 unused) from literal values, as the library routines take them. Index
// 0 holds -777 so that a routine reading it shows in the results.

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "numerics/types.h"

inline TarrayD onebased(std::initializer_list<double> values)
{
  TarrayD v{-777.0};
  v.insert(v.end(), values);
  return v;
}

inline TarrayD onebased(const std::vector<double>& values)
{
  TarrayD v{-777.0};
  v.insert(v.end(), values.begin(), values.end());
  return v;
}

template <std::size_t N>
inline TarrayD onebased(const double (&values)[N])
{
  TarrayD v{-777.0};
  v.insert(v.end(), values, values + N);
  return v;
}
