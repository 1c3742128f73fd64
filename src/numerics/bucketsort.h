#pragma once
// A sort of many items by values that are cheaper to compute again than to keep (the distances of
// a configuration of points): counting into cells of the values' range, then each bucket of cells
// on its own by a radix sort of its values brought to integers: linear in the count for values
// spread over their range. It holds one 32-bit item per value and a few arrays in one block
// (BlockStore). Nothing is touched beyond the sorter and the callbacks the caller gives.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "numerics/hotloops.h"
#include "numerics/types.h"

// The same permutation as SPSORT (numerics/spsort.h) with KFLAG 1, found by the bucket sort, and
// SPSORT itself only where values tie (their order is SPSORT's to give). IPERM[1..N] is
// overwritten; the values must not be NaN.
void sortpermutation(const TarrayD& X, int N, TarrayI& IPERM);

namespace bucketsort {

// a before b in ascending order, NaN last: an order even where values are not numbers.
inline bool before(double a, double b) { return a < b || (a == a && b != b); }

// The least and the greatest of n values (NaN left out); +inf and -inf when there are none.
std::pair<double, double> range(const double* v, std::size_t n);
// The cells of n values of a level (Sorter::Level): c[q] = (v[q] / 2 - half) * scale within
// [0, top], NaN to the top; the same integers as the sorter's own cellof gives one at a time.
void cells(const double* __restrict v, std::size_t n, double half, double scale, double top, std::uint32_t* __restrict c);

// Where a sort need not tell anything of the positions it fills.
struct Unseen {
  std::uint32_t tag(std::uint32_t) const { return 0; }
  void reset() const {}
  void operator()(std::size_t, std::uint32_t) const {}
  void operator()(std::size_t, std::uint32_t, std::uint32_t) const {}
};

// A sort of items by their values that holds one 32-bit item per value: a pass counts the
// values in cells of their range, the cells are gathered into buckets of a few thousand items,
// and a second pass puts every item into its bucket, its value computed again (the distances of a
// configuration cost less to compute than to keep). Each bucket is then sorted on its own, by
// its values brought to integers over its own range and two passes of a radix sort. A cell of
// more items than a bucket holds (values crowded into a small part of the range) is taken apart
// the same way over its own range, its items found again by a pass over all values.
//
// A source gives rows(), rowlength() and row(r, scratch, n, first): the n keys of row r (those
// of items first, first + 1, ...), in the scratch (rowlength() long) or where they are held; the
// key of an item by source(item), the same bits whichever way; and same(a, b): whether keys a <= b
// stand for equal values (the keys order the values, but may tell apart some that are equal).
// A sort that ends Sorted has shown `seen` every position with the item it holds (after a
// reset() where it began again): seen(position, item), or seen(position, item, seen.tag(item))
// with the tag looked up while the item was read, where the wait for it is hidden by other work.
class Sorter {
public:
  enum Outcome { Sorted, Tied, Stopped };

  explicit Sorter(std::size_t n)
      : size(n), capacity(std::min(n, std::max<std::size_t>(4096, n / 256))),
        cellcount(static_cast<std::uint32_t>(std::clamp<std::size_t>(n / 16, 1, std::size_t(1) << 24))),
        digit(std::max<std::uint32_t>(1, (bitsfor(capacity) + 5) / 2)), storage(bytes(n, capacity, cellcount, digit))
  {
    items = storage.take<std::uint32_t>(n + 1);
    counts = storage.take<std::uint32_t>(cellcount);
    values = storage.take<double>(capacity);
    records = storage.take<Record>(capacity);
    records2 = storage.take<Record>(capacity);
    histogram = storage.take<std::uint32_t>(std::size_t(2) << digit);
  }
  // The items in ascending order of their values, in order()[1..n].
  std::uint32_t* order() { return items; }
  // Sorts the n items of `s`, whose values lie in [low, high]. Tied when two values are equal
  // (then left in some order) unless `ties` allows them, Stopped when `stop` (asked about every
  // million values) said so.
  template <class Source, class Stop, class Seen = Unseen>
  Outcome sort(const Source& s, double low, double high, bool ties, const Stop& stop, const Seen& seen = {});

private:
  static std::uint32_t bitsfor(std::size_t n)
  {
    std::uint32_t b = 0;
    while ((std::size_t(1) << b) < n) ++b;
    return b;
  }
  static std::size_t bytes(std::size_t n, std::size_t capacity, std::uint32_t cells, std::uint32_t digit)
  {
    const std::size_t pad = 64;
    return (n + 1) * 4 + pad + cells * 4 + pad + capacity * (8 + 2 * sizeof(Record)) + 3 * pad + (std::size_t(8) << digit) + pad;
  }
  // Cells of a range: cell(v) = (v / 2 - half) * scale, within 0..top; NaN goes to the top.
  // Halves, so that a range of any finite values has a finite width.
  struct Level {
    double half = 0, scale = 0;
    std::uint32_t top = 0, cell = 0; // cell: the one taken apart, where the level is in the chain
  };
  static Level level(double low, double high, std::uint32_t cells)
  {
    return {low * 0.5, cells / (high * 0.5 - low * 0.5), cells - 1, 0};
  }
  [[gnu::always_inline]] static std::uint32_t cellof(double v, const Level& l)
  {
    const double c = (v * 0.5 - l.half) * l.scale, top = l.top;
    const double below = c < top ? c : top;
    const double above = below > 0 ? below : 0.0;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(above));
  }
  // An item of a bucket sorted alone, with its value brought to an integer (cell), its tag and
  // its place among the values as found.
  struct Record {
    std::uint32_t cell, item, tag, place;
  };
  struct Bucket {
    std::size_t begin, n;
    std::uint32_t cell;
    bool crowded; // a single cell of more than `capacity` items
  };
  // The cells (counts[0..cells)) gathered into buckets from position `begin` on; counts[c]
  // becomes the bucket of cell c.
  std::vector<Bucket> gather(std::uint32_t cells, std::size_t begin)
  {
    std::vector<Bucket> out;
    bool open = false;
    for (std::uint32_t c = 0; c < cells; ++c) {
      const std::size_t n = counts[c];
      if (n > capacity) {
        out.push_back({begin, n, c, true});
        open = false;
      } else {
        if (!open || out.back().n + n > capacity) out.push_back({begin, 0, c, false});
        open = true;
        out.back().n += n;
      }
      counts[c] = static_cast<std::uint32_t>(out.size() - 1);
      begin += n;
    }
    return out;
  }
  // f(first, values, n) for every row of `s` in order: the values of items first, first + 1, ...;
  // false when `stop` said so.
  template <class Source, class Stop, class F>
  bool eachrow(const Source& s, const Stop& stop, const F& f)
  {
    std::size_t since = std::size_t(1) << 20;
    if (scratch.size() < s.rowlength()) scratch.resize(s.rowlength());
    for (std::size_t r = 0; r < s.rows(); ++r) {
      std::size_t n = 0;
      std::uint32_t first = 0;
      const double* v = s.row(r, scratch.data(), n, first);
      if (since >= (std::size_t(1) << 20)) {
        if (stop()) return false;
        since = 0;
      }
      since += n;
      f(first, v, n);
    }
    return true;
  }
  // f(item, value) for every item of `s` in row order; false when `stop` said so.
  template <class Source, class Stop, class F>
  bool each(const Source& s, const Stop& stop, const F& f)
  {
    return eachrow(s, stop, [&](std::uint32_t first, const double* v, std::size_t n) {
      for (std::size_t q = 0; q < n; ++q) f(static_cast<std::uint32_t>(first + q), v[q]);
    });
  }
  // The cells of a row's values at level l, into cellrow.
  std::uint32_t* cellsof(const double* v, std::size_t n, const Level& l)
  {
    if (cellrow.size() < n) cellrow.resize(n);
    std::uint32_t* c = cellrow.data();
    cells(v, n, l.half, l.scale, l.top, c);
    return c;
  }
  template <class Source, class Stop, class Seen>
  Outcome buckets(const Source& s, const std::vector<Bucket>& list, bool ties, const Stop& stop, const Seen& seen,
                  std::size_t& since);
  template <class Source, class Stop, class Seen>
  Outcome crowded(const Source& s, const Bucket& b, bool ties, const Stop& stop, const Seen& seen, std::size_t& since);
  template <class Source, class Seen>
  Outcome alone(const Source& s, std::size_t begin, std::size_t n, bool ties, const Seen& seen);
  template <class Source, class Stop, class Seen>
  Outcome plainly(const Source& s, std::size_t begin, std::size_t n, bool ties, const Stop& stop, const Seen& seen);
  // The n records from r on in ascending order of value(record), by insertion.
  template <class Value>
  static void insertion(Record* r, std::size_t n, const Value& value)
  {
    for (std::size_t i = 1; i < n; ++i) {
      if (!(value(r[i - 1]) > value(r[i]))) continue;
      const Record x = r[i];
      const double y = value(x);
      std::size_t k = i;
      for (; k > 0 && value(r[k - 1]) > y; --k) r[k] = r[k - 1];
      r[k] = x;
    }
  }
  std::size_t size, capacity;
  std::uint32_t cellcount, digit;
  BlockStore storage;
  std::uint32_t* items = nullptr;  // [1..size]
  std::uint32_t* counts = nullptr; // [cellcount]
  // The bucket sorted alone: its values in the order found, its records moved by the radix
  // passes, and their two histograms.
  double* values = nullptr;
  Record *records = nullptr, *records2 = nullptr;
  std::uint32_t* histogram = nullptr;
  std::vector<double> scratch;
  std::vector<std::uint32_t> cellrow;
  std::vector<Level> chain; // the levels above a crowded cell, each with the cell taken apart
  bool broken = false;      // a crowded cell's items were not found again as counted
};

template <class Source, class Stop, class Seen>
Sorter::Outcome Sorter::sort(const Source& s, double low, double high, bool ties, const Stop& stop, const Seen& seen)
{
  std::uint32_t* it = items;
  if (size == 0) return Sorted;
  chain.clear();
  broken = false;
  if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) {
    // All values equal, or no finite range to count them in.
    std::size_t p = 1;
    if (!each(s, stop, [&](std::uint32_t item, double) { it[p++] = item; })) return Stopped;
    if (high != low) return plainly(s, 1, size, ties, stop, seen);
    if (size > 1 && !ties && s.same(low, high)) return Tied;
    for (std::size_t q = 1; q <= size; ++q) seen(q, it[q]);
    return Sorted;
  }
  if (size <= capacity) {
    // Few enough to sort in one: no cells to count.
    std::size_t p = 1;
    if (!each(s, stop, [&](std::uint32_t item, double) { it[p++] = item; })) return Stopped;
    return alone(s, 1, size, ties, seen);
  }
  const Level top = level(low, high, cellcount);
  std::uint32_t* count = counts;
  std::fill(count, count + cellcount, 0u);
  const bool counted = eachrow(s, stop, [&](std::uint32_t, const double* v, std::size_t n) {
    const std::uint32_t* c = cellsof(v, n, top);
    for (std::size_t q = 0; q < n; ++q) ++count[c[q]];
  });
  if (!counted) return Stopped;
  const std::vector<Bucket> list = gather(cellcount, 1);
  std::vector<std::size_t> next(list.size());
  for (std::size_t b = 0; b < list.size(); ++b) next[b] = list[b].begin;
  std::size_t* at = next.data();
  const bool placed = eachrow(s, stop, [&](std::uint32_t first, const double* v, std::size_t n) {
    const std::uint32_t* c = cellsof(v, n, top);
    for (std::size_t q = 0; q < n; ++q) it[at[count[c[q]]]++] = static_cast<std::uint32_t>(first + q);
  });
  if (!placed) return Stopped;
  chain.push_back(top);
  std::size_t since = 0;
  const Outcome o = buckets(s, list, ties, stop, seen, since);
  if (o == Sorted && broken) {
    // Values that did not sort into the cells they were counted in: sorted plainly.
    std::size_t p = 1;
    if (!each(s, stop, [&](std::uint32_t item, double) { it[p++] = item; })) return Stopped;
    seen.reset();
    return plainly(s, 1, size, ties, stop, seen);
  }
  return o;
}

template <class Source, class Stop, class Seen>
Sorter::Outcome Sorter::buckets(const Source& s, const std::vector<Bucket>& list, bool ties, const Stop& stop,
                                const Seen& seen, std::size_t& since)
{
  for (const Bucket& b : list) {
    if (since >= (std::size_t(1) << 20)) {
      if (stop()) return Stopped;
      since = 0;
    }
    since += b.n;
    const Outcome o = b.crowded ? crowded(s, b, ties, stop, seen, since) : alone(s, b.begin, b.n, ties, seen);
    if (o != Sorted || broken) return o;
  }
  return Sorted;
}

template <class Source, class Stop, class Seen>
Sorter::Outcome Sorter::crowded(const Source& s, const Bucket& b, bool ties, const Stop& stop, const Seen& seen,
                                std::size_t& since)
{
  std::uint32_t* it = items + b.begin;
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (std::size_t i = 0; i < b.n; ++i) {
    if ((i & 0xFFFFF) == 0xFFFFF && stop()) return Stopped;
    const double v = s(it[i]);
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (!(high > low)) {
    if (!ties && s.same(low, high)) return Tied;
    for (std::size_t i = 0; i < b.n; ++i) seen(b.begin + i, it[i]);
    return Sorted;
  }
  // Deeper than a few levels the values are spread like no configuration's distances.
  if (chain.size() > 4) return plainly(s, b.begin, b.n, ties, stop, seen);
  chain.back().cell = b.cell;
  const auto cells = static_cast<std::uint32_t>(std::clamp<std::size_t>(b.n / 16, 2, cellcount));
  const Level own = level(low, high, cells);
  std::uint32_t* count = counts;
  std::fill(count, count + cells, 0u);
  for (std::size_t i = 0; i < b.n; ++i) {
    if ((i & 0xFFFFF) == 0xFFFFF && stop()) return Stopped;
    ++count[cellof(s(it[i]), own)];
  }
  const std::vector<Bucket> list = gather(cells, b.begin);
  std::vector<std::size_t> next(list.size()), end(list.size());
  for (std::size_t k = 0; k < list.size(); ++k) {
    next[k] = list[k].begin;
    end[k] = list[k].begin + list[k].n;
  }
  std::uint32_t* all = items;
  const bool going = each(s, stop, [&](std::uint32_t item, double v) {
    for (const Level& l : chain)
      if (cellof(v, l) != l.cell) return;
    const std::size_t k = count[cellof(v, own)];
    if (next[k] == end[k]) broken = true;
    else all[next[k]++] = item;
  });
  if (!going) return Stopped;
  for (std::size_t k = 0; k < list.size(); ++k)
    if (next[k] != end[k]) broken = true;
  if (broken) return Sorted;
  chain.push_back(own);
  const Outcome o = buckets(s, list, ties, stop, seen, since);
  chain.pop_back();
  return o;
}

// The n items from position `begin` on, few enough to sort in the local arrays: each value
// brought to an integer (cell) of 16 times as many steps over their range as there are values,
// so that few share one, the records ordered by those in two counting passes of half their bits,
// and the values that share an integer put in order by insertion.
template <class Source, class Seen>
Sorter::Outcome Sorter::alone(const Source& s, std::size_t begin, std::size_t n, bool ties, const Seen& seen)
{
  std::uint32_t* it = items + begin;
  double* v = values;
  Record* r = records;
  // The tags first, in a loop of little else, so that many of their loads are under way at once.
  for (std::size_t i = 0; i < n; ++i) r[i].tag = seen.tag(it[i]);
  for (std::size_t i = 0; i < n; ++i) {
    r[i].item = it[i];
    r[i].place = static_cast<std::uint32_t>(i);
    v[i] = s(it[i]);
  }
  const auto [lowest, highest] = range(v, n);
  const auto value = [&](const Record& x) { return v[x.place]; };
  // Neighbours in cells that are not next to one another lie a cell apart, too far to be the
  // same, unless the cells are narrower than a few units in the last place.
  bool apart = false;
  if (n > 32 && highest > lowest) {
    const std::uint32_t bits = bitsfor(n) + 4, half = (bits + 1) / 2, mask = (std::uint32_t(1) << half) - 1;
    const std::uint32_t cells = std::uint32_t(1) << std::min<std::uint32_t>(bits, 31);
    const Level l = level(lowest, highest, cells);
    apart = (highest - lowest) / cells > highest * 0x1p-40;
    std::uint32_t* h0 = histogram;
    std::uint32_t* h1 = histogram + (std::size_t(1) << half);
    std::fill(h0, h0 + (std::size_t(2) << half), 0u);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t c = cellof(v[i], l);
      r[i].cell = c;
      ++h0[c & mask];
      ++h1[c >> half];
    }
    std::uint32_t s0 = 0, s1 = 0;
    for (std::size_t d = 0; d <= mask; ++d) {
      s0 += std::exchange(h0[d], s0);
      s1 += std::exchange(h1[d], s1);
    }
    Record* r2 = records2;
    for (std::size_t i = 0; i < n; ++i) r2[h0[r[i].cell & mask]++] = r[i];
    for (std::size_t i = 0; i < n; ++i) r[h1[r2[i].cell >> half]++] = r2[i];
    // Values crowded into a part of the range share cells by the dozen: those are sorted plainly.
    for (std::size_t k = 0; k < n;) {
      std::size_t e = k + 1;
      while (e < n && r[e].cell == r[k].cell) ++e;
      if (e - k > 16) std::sort(r + k, r + e, [&](const Record& a, const Record& b) { return before(value(a), value(b)); });
      else if (e - k > 1) insertion(r + k, e - k, value);
      k = e;
    }
  } else {
    insertion(r, n, value);
  }
  if (!ties)
    for (std::size_t k = 1; k < n; ++k)
      if ((!apart || r[k].cell - r[k - 1].cell <= 1) && s.same(value(r[k - 1]), value(r[k]))) return Tied;
  for (std::size_t k = 0; k < n; ++k) {
    it[k] = r[k].item;
    seen(begin + k, r[k].item, r[k].tag);
  }
  return Sorted;
}

// The n items from position `begin` on by a plain sort (NaN last).
template <class Source, class Stop, class Seen>
Sorter::Outcome Sorter::plainly(const Source& s, std::size_t begin, std::size_t n, bool ties, const Stop& stop,
                                const Seen& seen)
{
  if (stop()) return Stopped;
  std::uint32_t* it = items + begin;
  std::sort(it, it + n, [&](std::uint32_t a, std::uint32_t b) { return before(s(a), s(b)); });
  if (stop()) return Stopped;
  if (!ties)
    for (std::size_t i = 1; i < n; ++i)
      if (s.same(s(it[i - 1]), s(it[i]))) return Tied;
  for (std::size_t i = 0; i < n; ++i) seen(begin + i, it[i]);
  return Sorted;
}

} // namespace bucketsort
