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
  // The keys take turns between the array itself and one block of fresh memory, so that the last
  // pass lands in the array and turns them back into values on the way. With an even number of
  // passes the first one reads the values themselves, with an odd number the keys start in the
  // block: never more than one pass of conversion, and half the fresh memory of two blocks.
  constexpr int bits = 11, digits = 6, buckets = 1 << bits;
  static_assert(sizeof(double) == sizeof(std::uint64_t));
  std::vector<std::array<std::size_t, buckets>> hist(digits);
  for (auto& h : hist) h.fill(0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t k = key(first[i]);
    for (int d = 0; d < digits; ++d) ++hist[static_cast<std::size_t>(d)][(k >> (bits * d)) & (buckets - 1)];
  }
  std::vector<int> moving; // the digits that move something (a digit every key shares does not)
  for (int d = 0; d < digits; ++d) {
    const auto& h = hist[static_cast<std::size_t>(d)];
    if (std::none_of(h.begin(), h.end(), [&](std::size_t c) { return c == count; })) moving.push_back(d);
  }
  if (moving.empty()) return; // all the same bits
  // Keys in the array of doubles go through memcpy: its bits, never read as a double.
  const auto get = [](const char* p, std::size_t i) {
    std::uint64_t k = 0;
    std::memcpy(&k, p + i * sizeof k, sizeof k);
    return k;
  };
  const auto put = [](char* p, std::size_t i, std::uint64_t k) { std::memcpy(p + i * sizeof k, &k, sizeof k); };
  LargeBlock block = largeblock(count);
  char* const own = reinterpret_cast<char*>(first);
  char* const other = reinterpret_cast<char*>(block.get());
  const std::size_t passes = moving.size();
  const bool fromvalues = passes % 2 == 0;
  if (!fromvalues)
    for (std::size_t i = 0; i < count; ++i) put(other, i, key(first[i]));
  char* a = fromvalues ? own : other;
  char* b = fromvalues ? other : own;
  for (std::size_t pass = 0; pass < passes; ++pass) {
    const int shift = bits * moving[pass];
    auto& h = hist[static_cast<std::size_t>(moving[pass])];
    std::size_t sum = 0;
    for (auto& c : h) {
      const std::size_t here = c;
      c = sum;
      sum += here;
    }
    const auto to = [&](std::uint64_t k) { return h[(k >> shift) & (buckets - 1)]++; };
    if (pass == 0 && fromvalues) {
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t k = key(first[i]);
        put(b, to(k), k);
      }
    } else if (pass + 1 < passes) {
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t k = get(a, i);
        put(b, to(k), k);
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t k = get(a, i);
        first[to(k)] = value(k);
      }
    }
    std::swap(a, b);
  }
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
