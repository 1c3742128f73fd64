#include "numerics/anosimrank.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

bool rankmatrix(TarrayDD& d, int n, const std::function<bool()>& keepgoing)
{
  const std::size_t M = static_cast<std::size_t>(n) * static_cast<std::size_t>(std::max(n - 1, 0)) / 2;
  // Each distance with its place in the triangle, row by row.
  std::vector<std::pair<double, int>> v;
  v.reserve(M);
  for (int k = 2; k <= n; ++k)
    for (int l = 1; l < k; ++l) v.emplace_back(d[k][l], static_cast<int>(v.size()));
  // Sorted in runs of a million, then merged run by run: millions of distances take seconds, and
  // the sort asks to stop between runs.
  const std::size_t run = std::size_t{1} << 20;
  const auto stop = [&] { return keepgoing && !keepgoing(); };
  for (std::size_t lo = 0; lo < M; lo += run) {
    if (stop()) return false;
    std::sort(v.begin() + static_cast<std::ptrdiff_t>(lo), v.begin() + static_cast<std::ptrdiff_t>(std::min(lo + run, M)));
  }
  for (std::size_t width = run; width < M; width *= 2)
    for (std::size_t lo = 0; lo + width < M; lo += 2 * width) {
      if (stop()) return false;
      std::inplace_merge(v.begin() + static_cast<std::ptrdiff_t>(lo), v.begin() + static_cast<std::ptrdiff_t>(lo + width),
                         v.begin() + static_cast<std::ptrdiff_t>(std::min(lo + 2 * width, M)));
    }
  // Ranks from 1; equal distances share the mean of their ranks.
  for (std::size_t i = 0; i < M;) {
    std::size_t j = i + 1;
    while (j < M && v[j].first == v[i].first) ++j;
    const double rank = 0.5 * (static_cast<double>(i + 1) + static_cast<double>(j));
    for (std::size_t t = i; t < j; ++t) v[t].first = rank;
    i = j;
  }
  // Place p (from 0, row by row) belongs to row k, column l.
  std::vector<std::pair<int, int>> cell(M);
  std::size_t c = 0;
  for (int k = 2; k <= n; ++k)
    for (int l = 1; l < k; ++l) cell[c++] = {k, l};
  for (const auto& [rank, p] : v) {
    const auto& [k, l] = cell[static_cast<std::size_t>(p)];
    d[k][l] = rank;
  }
  return true;
}

void anosimR(const TarrayDD& r, const TarrayI& g, int n, int nw, int nb, double& rb, double& rw, double ranksum)
{
  double sw = 0;
  for (int j = 2; j <= n; ++j)
    for (int k = 1; k < j; ++k)
      if (g[j] == g[k]) sw += r[j][k];
  rb = (ranksum - sw) / nb;
  rw = nw == 0 ? 0.0 : sw / nw;
}
