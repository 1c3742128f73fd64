#pragma once
// Large matrices made where a computation can stop: a matrix of millions of entries takes a
// noticeable time to be first touched (seconds for a gigabyte on a busy machine), so it is made
// between the computation's stop checks rather than all before the first.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

#include "numerics/types.h"

// newmatrix(rows, cols) made row by row, keepgoing() asked before every million or so values.
// False, the matrix part made, once keepgoing says stop.
inline bool newmatrix(TarrayDD& m, int rows, int cols, const std::function<bool()>& keepgoing)
{
  const std::size_t n = static_cast<std::size_t>(rows < 0 ? 0 : rows) + 1;
  const std::size_t width = static_cast<std::size_t>(cols < 0 ? 0 : cols) + 1;
  const std::size_t every = width >= (std::size_t(1) << 20) ? 1 : (std::size_t(1) << 20) / width;
  m.clear();
  m.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (keepgoing && i % every == every - 1 && !keepgoing()) return false;
    m.emplace_back(width, 0.0);
  }
  return true;
}

// v as n zeros, a million at a time, keepgoing() asked between. False, v part made, once it says
// stop.
inline bool assignzeros(std::vector<double>& v, std::size_t n, const std::function<bool()>& keepgoing)
{
  constexpr std::size_t piece = std::size_t(1) << 20;
  v.clear();
  v.reserve(n);
  while (v.size() < n) {
    if (keepgoing && !v.empty() && !keepgoing()) return false;
    v.resize(std::min(n, v.size() + piece), 0.0);
  }
  return true;
}
