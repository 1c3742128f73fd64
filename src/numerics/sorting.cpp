#include "numerics/sorting.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Williams' heapsort in one fixed form: where equal keys end up is part of the contract, since
// the callers of sortvector2 rely on the order of the values carried along.
template <class Move, class Hold, class Put>
void heapsort(int n, const TarrayD& a, Move move, Hold hold, Put put)
{
  if (n < 2) return;
  int l = n / 2 + 1;
  int r = n;
  for (;;) {
    double h;
    if (l > 1) {
      --l;
      h = hold(l);
    } else {
      h = hold(r);
      move(1, r);
      --r;
      if (r == 1) {
        put(1);
        return;
      }
    }
    int i = l;
    int j = 2 * l;
    while (j <= r) {
      if (j < r && a[j + 1] > a[j]) ++j;
      if (h < a[j]) {
        move(j, i);
        i = j;
        j *= 2;
      } else {
        break;
      }
    }
    put(i);
  }
}

} // namespace

namespace {

// A NaN orders with nothing, and -0 ties with 0 while printing otherwise: with either present the
// heapsort's fixed placing is kept.
bool unorderable(const TarrayD& a, int n)
{
  bool odd = false;
  for (int i = 1; i <= n; ++i) {
    const double v = a[static_cast<std::size_t>(i)];
    odd |= v != v || (v == 0 && std::signbit(v));
  }
  return odd;
}

} // namespace

// Sorted values do not show which of two equal keys came first, so any correct sort gives the
// heapsort's result.
void sortvector(int n, TarrayD& a)
{
  if (n < 2) return;
  if (!unorderable(a, n)) {
    std::sort(a.begin() + 1, a.begin() + 1 + n);
    return;
  }
  double held = 0;
  heapsort(
      n, a, [&](int from, int to) { a[to] = a[from]; },
      [&](int k) { return held = a[k]; }, [&](int k) { a[k] = held; });
}

// With all keys distinct the sorted pairs are the one order there is, whatever the sort; where
// keys tie (or a NaN is present), the heapsort decides the order of what is carried along.
void sortvector2(int n, TarrayD& a, TarrayD& b)
{
  if (n < 2) return;
  if (!unorderable(a, n)) {
    std::vector<std::pair<double, double>> pairs(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) pairs[static_cast<std::size_t>(i - 1)] = {a[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(i)]};
    std::sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    bool tied = false;
    for (std::size_t i = 1; i < pairs.size() && !tied; ++i) tied = pairs[i].first == pairs[i - 1].first;
    if (!tied) {
      for (int i = 1; i <= n; ++i) {
        a[static_cast<std::size_t>(i)] = pairs[static_cast<std::size_t>(i - 1)].first;
        b[static_cast<std::size_t>(i)] = pairs[static_cast<std::size_t>(i - 1)].second;
      }
      return;
    }
  }
  double heldA = 0, heldB = 0;
  heapsort(
      n, a,
      [&](int from, int to) {
        a[to] = a[from];
        b[to] = b[from];
      },
      [&](int k) {
        heldB = b[k];
        return heldA = a[k];
      },
      [&](int k) {
        a[k] = heldA;
        b[k] = heldB;
      });
}

double selectkth(int k, int n, TarrayD& a)
{
  auto at = [&](int i) -> double& { return a[i]; };
  int l = 1;
  int r = n;
  for (;;) {
    if (r <= l + 1) {
      if (r == l + 1 && at(r) < at(l)) std::swap(at(l), at(r));
      return at(k);
    }
    const int mid = (l + r) / 2;
    std::swap(at(mid), at(l + 1));
    // a[l+1] <= a[l] <= a[r]: a[l] is the pivot, the outer two are sentinels.
    if (at(l + 1) > at(r)) std::swap(at(l + 1), at(r));
    if (at(l) > at(r)) std::swap(at(l), at(r));
    if (at(l + 1) > at(l)) std::swap(at(l + 1), at(l));
    const double pivot = at(l);
    int i = l + 1;
    int j = r;
    for (;;) {
      do ++i; while (at(i) < pivot);
      do --j; while (at(j) > pivot);
      if (j < i) break;
      std::swap(at(i), at(j));
    }
    at(l) = at(j);
    at(j) = pivot;
    if (j >= k) r = j - 1;
    if (j <= k) l = i;
  }
}

double median(const TarrayD& v)
{
  const int n = highindex(v);
  TarrayD scratch(v);
  if (n % 2 == 1) return selectkth((n + 1) / 2, n, scratch);
  const double lower = selectkth(n / 2, n, scratch);
  const double upper = selectkth(n / 2 + 1, n, scratch);
  return (lower + upper) / 2;
}

double percentile(const TarrayD& v, double p)
{
  const int n = highindex(v);
  const double h = (n + 1) * p;
  const int k = static_cast<int>(std::floor(h));
  if (k <= 0) return v[1];
  if (k >= n) return v[n];
  const auto ku = k;
  return v[ku] + (h - k) * (v[ku + 1] - v[ku]);
}

void rankties(int n, TarrayD& w, double& s) { rankties(n, w, s, 0); }

void rankties(int n, TarrayD& w, double& s, double tolerance)
{
  s = 0;
  int j = 1;
  while (j < n) {
    if (w[j + 1] - w[j] > tolerance) {
      w[j] = j;
      ++j;
    } else {
      int jt = j + 1;
      while (jt <= n && w[jt] - w[j] <= tolerance) ++jt;
      const double rank = 0.5 * (j + jt - 1);
      for (int ji = j; ji <= jt - 1; ++ji) w[ji] = rank;
      const double t = jt - j;
      s += t * t * t - t;
      j = jt;
    }
  }
  if (j == n) w[n] = n;
}
