#pragma once
// Columns and 1-based vectors of angles for the tests of the directional windows.

#include <vector>

#include "numerics/types.h"
#include "workbench/selectionreaders.h"

inline Tcolumn makecolumn(const std::vector<double>& values, const QString& name = QString())
{
  Tcolumn c;
  c.name = name;
  c.nall = static_cast<int>(values.size());
  c.vec = newvector(c.nall);
  for (int i = 1; i <= c.nall; ++i) {
    c.vec[i] = values[static_cast<std::size_t>(i - 1)];
    if (!ismissing(c.vec[i])) ++c.n;
  }
  return c;
}

inline TarrayD tovec(const std::vector<double>& v)
{
  TarrayD x = newvector(static_cast<int>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) x[static_cast<int>(i) + 1] = v[i];
  return x;
}
