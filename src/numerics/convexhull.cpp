#include "numerics/convexhull.h"

#include <algorithm>
#include <numeric>
#include <vector>

void convexhull(const TarrayD& x, const TarrayD& y, TarrayD& hx, TarrayD& hy)
{
  const int n = std::min(highindex(x), highindex(y));
  // Kept points in input order: both coordinates known, first occurrence of each position.
  std::vector<int> known;
  known.reserve(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i)
    if (!ismissing(x[i]) && !ismissing(y[i])) known.push_back(i);
  std::vector<int> byPosition = known;
  std::stable_sort(byPosition.begin(), byPosition.end(), [&](int a, int b) { return x[a] < x[b] || (x[a] == x[b] && y[a] < y[b]); });
  std::vector<char> duplicate(static_cast<size_t>(n) + 1, 0);
  for (size_t i = 1; i < byPosition.size(); ++i) {
    const int a = byPosition[i - 1], b = byPosition[i];
    if (x[a] == x[b] && y[a] == y[b]) duplicate[static_cast<size_t>(b)] = 1;   // stable: b comes later in input
  }
  std::vector<double> px, py;
  for (int i : known)
    if (!duplicate[static_cast<size_t>(i)]) {
      px.push_back(x[i]);
      py.push_back(y[i]);
    }
  const int k = static_cast<int>(px.size());
  std::vector<int> hull;
  if (k > 0) {
    int start = 0;
    for (int i = 1; i < k; ++i)
      if (py[i] < py[start]) start = i;
    auto cross = [&](int p, int q, int r) { return crosssign(px[q] - px[p], py[q] - py[p], px[r] - px[p], py[r] - py[p]); };
    // Q is a valid next corner from P when no kept point lies strictly right of the line P -> Q.
    auto valid = [&](int p, int q) {
      for (int r = 0; r < k; ++r)
        if (r != p && r != q && cross(p, q, r) < 0) return false;
      return true;
    };
    int p = start;
    hull.push_back(p);
    for (int step = 0; step < k; ++step) {
      // One sweep finds the extreme direction; the first point in input order on that ray is the
      // corner (the nearer of collinear points when it comes first).
      int q = -1;
      for (int r = 0; r < k; ++r) {
        if (r == p) continue;
        if (q < 0 || cross(p, q, r) < 0) q = r;
      }
      if (q < 0) break;
      int next = -1;
      for (int c = 0; c < k && next < 0; ++c) {
        if (c == p) continue;
        const bool onRay = c == q || (cross(p, q, c) == 0 && (px[c] - px[p]) * (px[q] - px[p]) + (py[c] - py[p]) * (py[q] - py[p]) > 0);
        if (onRay && valid(p, c)) next = c;
      }
      if (next < 0) {
        // Rounding broke the sweep's ordering: search every candidate as the definition says.
        for (int c = 0; c < k && next < 0; ++c)
          if (c != p && valid(p, c)) next = c;
      }
      if (next < 0 || next == start) break;
      hull.push_back(next);
      p = next;
    }
  }
  const int m = static_cast<int>(hull.size());
  hx = newvector(m);
  hy = newvector(m);
  for (int i = 0; i < m; ++i) {
    hx[i + 1] = px[static_cast<size_t>(hull[static_cast<size_t>(i)])];
    hy[i + 1] = py[static_cast<size_t>(hull[static_cast<size_t>(i)])];
  }
}
