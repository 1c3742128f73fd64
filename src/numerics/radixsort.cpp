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

// The least-significant-digit passes over the keys in a (b a block of the same size to take
// turns with), eleven bits at a time; with Indexed, the indices in ia (scratch ib) move along.
// Returns where the sorted keys ended up and sets ia to where their indices did.
template <bool Indexed>
std::uint64_t* lsdpasses(std::uint64_t* a, std::uint64_t* b, std::size_t count, std::uint32_t*& ia, std::uint32_t* ib)
{
  constexpr int bits = 11, digits = 6, buckets = 1 << bits;
  std::vector<std::array<std::size_t, buckets>> hist(digits);
  for (auto& h : hist) h.fill(0);
  for (std::size_t i = 0; i < count; ++i)
    for (int d = 0; d < digits; ++d) ++hist[static_cast<std::size_t>(d)][(a[i] >> (bits * d)) & (buckets - 1)];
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
      const std::size_t to = h[(a[i] >> (bits * d)) & (buckets - 1)]++;
      b[to] = a[i];
      if constexpr (Indexed) ib[to] = ia[i];
    }
    std::swap(a, b);
    if constexpr (Indexed) std::swap(ia, ib);
  }
  return a;
}

} // namespace

void radixsort(double* first, std::size_t count)
{
  if (count < 2) return;
  if (count < 512) {
    std::sort(first, first + count, [](double a, double b) { return key(a) < key(b); });
    return;
  }
  // Two blocks of keys (fresh memory, so they hold keys only), taking turns.
  static_assert(sizeof(double) == sizeof(std::uint64_t));
  LargeBlock one = largeblock(count), two = largeblock(count);
  auto* a = reinterpret_cast<std::uint64_t*>(one.get());
  auto* b = reinterpret_cast<std::uint64_t*>(two.get());
  for (std::size_t i = 0; i < count; ++i) a[i] = key(first[i]);
  std::uint32_t* none = nullptr;
  a = lsdpasses<false>(a, b, count, none, nullptr);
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
  // LSD passes are stable, so equal values keep their index order.
  std::vector<std::uint64_t> keys(count), scratch(count);
  std::vector<std::uint32_t> next(count);
  for (std::size_t i = 0; i < count; ++i) keys[i] = key(values[i]);
  std::uint32_t* ia = order;
  lsdpasses<true>(keys.data(), scratch.data(), count, ia, next.data());
  if (ia != order) std::copy(ia, ia + count, order);
}
