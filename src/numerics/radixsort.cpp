#include "numerics/radixsort.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "numerics/hotloops.h"

namespace {

// The bits of x turned into an unsigned key that orders like the value: negative numbers have
// all bits flipped, the others only the sign bit.
std::uint64_t key(double x)
{
  std::uint64_t u = 0;
  std::memcpy(&u, &x, sizeof u);
  return (u & 0x8000000000000000ULL) ? ~u : (u | 0x8000000000000000ULL);
}

double value(std::uint64_t k)
{
  const std::uint64_t u = (k & 0x8000000000000000ULL) ? (k & ~0x8000000000000000ULL) : ~k;
  double x = 0;
  std::memcpy(&x, &u, sizeof x);
  return x;
}

} // namespace

void radixsort(double* first, std::size_t count)
{
  if (count < 2) return;
  if (count < 512) {
    std::sort(first, first + count, [](double a, double b) { return key(a) < key(b); });
    return;
  }
  constexpr int bits = 11, digits = 6, buckets = 1 << bits;
  // Two blocks of keys (fresh memory, so they hold keys only), taking turns.
  static_assert(sizeof(double) == sizeof(std::uint64_t));
  LargeBlock one = largeblock(count), two = largeblock(count);
  auto* a = reinterpret_cast<std::uint64_t*>(one.get());
  auto* b = reinterpret_cast<std::uint64_t*>(two.get());
  std::vector<std::array<std::size_t, buckets>> hist(digits);
  for (auto& h : hist) h.fill(0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t k = key(first[i]);
    a[i] = k;
    for (int d = 0; d < digits; ++d) ++hist[static_cast<std::size_t>(d)][(k >> (bits * d)) & (buckets - 1)];
  }
  for (int d = 0; d < digits; ++d) {
    auto& h = hist[static_cast<std::size_t>(d)];
    // A digit that every key shares moves nothing.
    if (std::any_of(h.begin(), h.end(), [&](std::size_t c) { return c == count; })) continue;
    std::size_t sum = 0;
    for (auto& c : h) {
      const std::size_t here = c;
      c = sum;
      sum += here;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t k = a[i];
      b[h[(k >> (bits * d)) & (buckets - 1)]++] = k;
    }
    std::swap(a, b);
  }
  for (std::size_t i = 0; i < count; ++i) first[i] = value(a[i]);
}

void radixorder(const double* values, std::size_t count, std::uint32_t* order)
{
  for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
  if (count < 2) return;
  if (count < 512) {
    std::stable_sort(order, order + count, [&](std::uint32_t i, std::uint32_t j) { return key(values[i]) < key(values[j]); });
    return;
  }
  constexpr int bits = 11, digits = 6, buckets = 1 << bits;
  // Keys and their indices move together; LSD passes are stable, so ties keep index order.
  std::vector<std::uint64_t> keys(count), keys2(count);
  std::vector<std::uint32_t> next(count);
  std::uint64_t* a = keys.data();
  std::uint64_t* b = keys2.data();
  std::uint32_t* ia = order;
  std::uint32_t* ib = next.data();
  std::vector<std::array<std::size_t, buckets>> hist(digits);
  for (auto& h : hist) h.fill(0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t k = key(values[i]);
    a[i] = k;
    for (int d = 0; d < digits; ++d) ++hist[static_cast<std::size_t>(d)][(k >> (bits * d)) & (buckets - 1)];
  }
  for (int d = 0; d < digits; ++d) {
    auto& h = hist[static_cast<std::size_t>(d)];
    if (std::any_of(h.begin(), h.end(), [&](std::size_t c) { return c == count; })) continue;
    std::size_t sum = 0;
    for (auto& c : h) {
      const std::size_t here = c;
      c = sum;
      sum += here;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t to = h[(a[i] >> (bits * d)) & (buckets - 1)]++;
      b[to] = a[i];
      ib[to] = ia[i];
    }
    std::swap(a, b);
    std::swap(ia, ib);
  }
  if (ia != order) std::copy(ia, ia + count, order);
}
