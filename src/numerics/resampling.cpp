/*
 * Picks bootstrap limit positions by truncation and marks pairwise p values by a fresh search of
 * the lower triangle on each pass.
 */
#include "numerics/resampling.h"

#include <algorithm>

bool bootstrappositions(int B, int& lo, int& hi)
{
  if (B < 1) return false;
  // For B = 1000, 25.025 and 975.975 truncate to positions 25 and 975.
  lo = std::clamp(static_cast<int>((B + 1) * 0.025), 1, B);
  hi = std::clamp(static_cast<int>((B + 1) * 0.975), 1, B);
  return true;
}

TarrayII sequentialbonferroni(const TarrayDD& p, int k)
{
  TarrayII marks = newimatrix(k, k);
  const int m = k * (k - 1) / 2;
  for (int s = 0; s < m; ++s) {
    int br = 0, bc = 0;
    double best = 0;
    for (int r = 1; r <= k; ++r)
      for (int c = 1; c < r; ++c)
        if (!marks[r][c] && (br == 0 || p[r][c] < best)) {
          best = p[r][c];
          br = r;
          bc = c;
        }
    // With k = 3 the successive thresholds are 0.05 / 3, 0.05 / 2 and 0.05.
    if (br == 0 || !(best < 0.05 / (m - s))) break;
    marks[br][bc] = marks[bc][br] = 1;
  }
  return marks;
}
