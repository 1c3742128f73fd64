#include "analyses/ordination/nmds.h"

#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "analyses/ordination/pco.h"
#include "numerics/descriptive.h"
#include "numerics/eigenleading.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/linsolve.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/sysmemory.h"
#include "numerics/threadcontext.h"
#include "workbench/cellgrid.h"
#include "workbench/readers.h"

namespace nmds {

namespace {

// SPSORT's passes over IPERM[1..NN], which holds the items to order (the indices 1..NN for
// SPSORT itself), by their values X(item). The value of the central element is taken once each
// time it changes. `stop` is asked every 65,536 steps; false when it said so.
template <class Item, class Value, class Stop>
bool spsortpasses(Item* IPERM, int NN, const Value& X, const Stop& stop)
{
  // The pending segments: the larger part is stacked, so the depth stays below log2(N) + 1.
  std::array<int, 64> IL{}, IU{};
  int M = 1, I = 1, J = NN, K = 0, L = 0, IJ = 0;
  Item LM{}, LMT{};
  double XLM = 0;
  double R = 0.375;
  unsigned ticks = 0;
  const auto tick = [&] { return (++ticks & 0xFFFFu) == 0 && stop(); };

L30:
  if (I == J) goto L80;
  if (R <= 0.5898437)
    R = R + 3.90625e-2;
  else
    R = R - 0.21875;

L40:
  if (tick()) return false;
  K = I;
  // A central element, saved in LM.
  IJ = I + static_cast<int>((J - I) * R);
  LM = IPERM[IJ];
  XLM = X(LM);
  if (const double XI = X(IPERM[I]); XI > XLM) {
    IPERM[IJ] = IPERM[I];
    IPERM[I] = LM;
    LM = IPERM[IJ];
    XLM = XI;
  }
  L = J;
  if (const double XJ = X(IPERM[J]); XJ < XLM) {
    IPERM[IJ] = IPERM[J];
    IPERM[J] = LM;
    LM = IPERM[IJ];
    XLM = XJ;
    if (const double XI = X(IPERM[I]); XI > XLM) {
      IPERM[IJ] = IPERM[I];
      IPERM[I] = LM;
      LM = IPERM[IJ];
      XLM = XI;
    }
  }
  goto L60;
L50:
  if (tick()) return false;
  LMT = IPERM[L];
  IPERM[L] = IPERM[K];
  IPERM[K] = LMT;
L60:
  if (tick()) return false;
  L = L - 1;
  if (X(IPERM[L]) > XLM) goto L60;
L70:
  if (tick()) return false;
  K = K + 1;
  if (X(IPERM[K]) < XLM) goto L70;
  if (K <= L) goto L50;
  if (L - I > J - K) {
    IL[M] = I;
    IU[M] = L;
    I = K;
    M = M + 1;
  } else {
    IL[M] = K;
    IU[M] = J;
    J = L;
    M = M + 1;
  }
  goto L90;

L80:
  M = M - 1;
  if (M == 0) return true;
  I = IL[M];
  J = IU[M];
L90:
  if (J - I >= 1) goto L40;
  if (I == 1) goto L30;
  I = I - 1;
L100:
  I = I + 1;
  if (I == J) goto L80;
  LM = IPERM[I + 1];
  XLM = X(LM);
  if (X(IPERM[I]) <= XLM) goto L100;
  K = I;
L110:
  IPERM[K + 1] = IPERM[K];
  K = K - 1;
  if (XLM < X(IPERM[K])) goto L110;
  IPERM[K + 1] = LM;
  goto L100;
}

// SPSORT on X[1..N] and IPERM[1..N] wherever they are held.
void spsort(double* X, int N, int* IPERM, int KFLAG, int& IER)
{
  IER = 0;
  const int NN = N;
  if (NN < 1) {
    IER = 1;
    return;
  }
  const int KK = std::abs(KFLAG);
  if (KK != 1 && KK != 2) {
    IER = 2;
    return;
  }
  for (int I = 1; I <= NN; ++I) IPERM[I] = I;
  if (NN == 1) return;
  if (KFLAG <= -1)
    for (int I = 1; I <= NN; ++I) X[I] = -X[I];
  spsortpasses(IPERM, NN, [X](int i) { return X[i]; }, [] { return false; });
  if (KFLAG <= -1)
    for (int i = 1; i <= NN; ++i) X[i] = -X[i];
  if (KK == 2) {
    // IPERM doubles as the flag: a negative entry is in its place.
    for (int ISTRT = 1; ISTRT <= NN; ++ISTRT) {
      if (IPERM[ISTRT] >= 0) {
        int INDX = ISTRT, INDX0 = INDX;
        const double TEMP = X[ISTRT];
        while (IPERM[INDX] > 0) {
          X[INDX] = X[IPERM[INDX]];
          INDX0 = INDX;
          IPERM[INDX] = -IPERM[INDX];
          INDX = std::abs(IPERM[INDX]);
        }
        X[INDX0] = TEMP;
      }
    }
    for (int i = 1; i <= NN; ++i) IPERM[i] = -IPERM[i];
  }
}

} // namespace

void SPSORT(TarrayD& X, int N, TarrayI& IPERM, int KFLAG, int& IER) { spsort(X.data(), N, IPERM.data(), KFLAG, IER); }

namespace {

// Loops are built for the baseline and for AVX2, chosen at load time; neither fuses a multiply
// with an add (the AVX-512 build of this compiler fuses some despite -ffp-contract=off), so both
// give the bits of a plain loop.
#define NMDS_KERNEL __attribute__((target_clones("avx2", "default")))

// The arrays of one sort, in one block. From a quarter of a megabyte on it is a mapping of its
// own: a run's memory goes back to the system when the run ends, whichever thread held it, and is
// not kept in the allocator's pool of that thread for a computation that never runs there again.
// Smaller blocks come from the allocator, whose pool spares them first touching their pages at
// every run.
class Storage {
public:
  explicit Storage(std::size_t bytes) : size(std::max<std::size_t>(bytes, 1))
  {
#if defined(__linux__)
    if (size < mapped) {
      base = static_cast<char*>(std::malloc(size));
      if (!base) throw std::bad_alloc();
      return;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    if (size >= (std::size_t(4) << 20)) madvise(p, size, MADV_HUGEPAGE);
    base = static_cast<char*>(p);
#else
    base = static_cast<char*>(largememory(size));
#endif
  }
  ~Storage()
  {
#if defined(__linux__)
    if (size < mapped) std::free(base);
    else munmap(base, size);
#else
    freelargememory(base);
#endif
  }
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;
  // The next count elements of type T, at a multiple of 64 bytes from the start.
  template <class T>
  T* take(std::size_t count)
  {
    used = (used + 63) / 64 * 64;
    T* p = reinterpret_cast<T*>(base + used);
    used += count * sizeof(T);
    return p;
  }
private:
  static constexpr std::size_t mapped = std::size_t(1) << 18;
  std::size_t size, used = 0;
  char* base = nullptr;
};

// The pairs (j, k), 0 <= j < k < M, in pair order (j ascending, then k), numbered from 1. The
// sorts move them as items j << 16 | k, from which a distance is found without a table; k fits
// in 16 bits while the pairs can be counted in an int.
struct Pairs {
  explicit Pairs(int M) : start(static_cast<std::size_t>(std::max(M, 0)) + 1, 1)
  {
    for (std::size_t j = 1; j < start.size(); ++j) start[j] = start[j - 1] + (start.size() - 1 - j);
  }
  static std::uint32_t item(std::size_t j, std::size_t k) { return static_cast<std::uint32_t>(j << 16 | k); }
  // The number of the pair of `item`.
  std::size_t index(std::uint32_t item) const
  {
    const std::size_t j = item >> 16;
    return start.data()[j] + (item & 0xFFFFu) - j - 1;
  }
  std::vector<std::size_t> start; // [j]: the number of the pair (j, j + 1)
};

// a before b in ascending order, NaN last: an order even where values are not numbers.
bool before(double a, double b) { return a < b || (a == a && b != b); }

// The least and the greatest of n values (NaN left out), in chains that do not wait on one
// another.
NMDS_KERNEL
std::pair<double, double> range(const double* v, std::size_t n)
{
  double low0 = std::numeric_limits<double>::infinity(), low1 = low0, high0 = -low0, high1 = high0;
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    low0 = v[i] < low0 ? v[i] : low0;
    high0 = v[i] > high0 ? v[i] : high0;
    low1 = v[i + 1] < low1 ? v[i + 1] : low1;
    high1 = v[i + 1] > high1 ? v[i + 1] : high1;
  }
  if (i < n) {
    low0 = v[i] < low0 ? v[i] : low0;
    high0 = v[i] > high0 ? v[i] : high0;
  }
  return {low0 < low1 ? low0 : low1, high0 > high1 ? high0 : high1};
}

// cellof for n values at once, written so that the compiler takes several at a time.
NMDS_KERNEL
void cells(const double* __restrict v, std::size_t n, double half, double scale, double top, std::uint32_t* __restrict c)
{
  for (std::size_t q = 0; q < n; ++q) {
    const double x = (v[q] * 0.5 - half) * scale;
    const double below = x < top ? x : top;
    const double above = below > 0 ? below : 0.0;
    c[q] = static_cast<std::uint32_t>(static_cast<std::int32_t>(above));
  }
}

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
  Storage storage;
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

// Values X[1..N] in rows of 65,536.
struct Flat {
  const double* X;
  std::size_t N;
  double operator()(std::uint32_t i) const { return X[i]; }
  static bool same(double a, double b) { return a == b; }
  std::size_t rows() const { return (N + 65535) / 65536; }
  std::size_t rowlength() const { return 0; }
  const double* row(std::size_t r, double*, std::size_t& n, std::uint32_t& first) const
  {
    first = static_cast<std::uint32_t>(r * 65536 + 1);
    n = std::min<std::size_t>(65536, N - r * 65536);
    return X + first;
  }
};

// The square [1..M][1..M] read as a Triangle is.
struct Square {
  const TarrayDD& d;
  double operator()(int i, int j) const { return d[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; }
  const double* after(int i) const { return d[static_cast<std::size_t>(i)].data() + i + 1; }
};

// The dissimilarities carr(j + 1, k + 1) of the pairs, row j in place.
template <class D>
struct Dissimilarities {
  const D& carr;
  int M;
  double operator()(std::uint32_t item) const
  {
    return carr(static_cast<int>(item >> 16) + 1, static_cast<int>(item & 0xFFFFu) + 1);
  }
  static bool same(double a, double b) { return a == b; }
  std::size_t rows() const { return M > 1 ? static_cast<std::size_t>(M) - 1 : 0; }
  std::size_t rowlength() const { return 0; }
  const double* row(std::size_t j, double*, std::size_t& n, std::uint32_t& first) const
  {
    n = static_cast<std::size_t>(M) - j - 1;
    first = Pairs::item(j, j + 1);
    return carr.after(static_cast<int>(j) + 1);
  }
};

} // namespace

void sortpermutation(const TarrayD& X, int N, TarrayI& IPERM)
{
  if (N < 1) return;
  const auto n = static_cast<std::size_t>(N);
  double low = X[1], high = X[1];
  for (std::size_t u = 1; u <= n; ++u) {
    low = std::min(low, X[u]);
    high = std::max(high, X[u]);
  }
  Sorter s(n);
  // Without ties the ascending order is unique, and so the same as SPSORT's.
  if (s.sort(Flat{X.data(), n}, low, high, false, [] { return false; }) == Sorter::Sorted) {
    std::copy(s.order() + 1, s.order() + n + 1, IPERM.begin() + 1);
  } else {
    int ier = 0;
    SPSORT(const_cast<TarrayD&>(X), N, IPERM, 1, ier); // KFLAG 1 leaves the values alone
  }
}

namespace {

template <class D>
Targets targets(const D& carr, int M, const std::function<bool()>& cancelled, bool pairs)
{
  auto stop = [&] { return cancelled && cancelled(); };
  Targets t;
  t.M = M;
  t.P = static_cast<int>(static_cast<long long>(M) * (M - 1) / 2);
  // With millions of pairs, first touching the memory takes seconds: the arrays grow in steps
  // between which `cancelled` is asked.
  const auto size = static_cast<std::size_t>(std::max(t.P, 0)) + 1;
  constexpr std::size_t steps = std::size_t(1) << 20;
  if (pairs) {
    for (auto* v : {&t.pj, &t.pk}) v->reserve(size);
    t.pj.push_back(0);
    t.pk.push_back(0);
    for (int j = 0; j < M; ++j) {
      if (j % 256 == 0 && stop()) return Targets();
      for (int k = j + 1; k < M; ++k) {
        t.pj.push_back(j);
        t.pk.push_back(k);
      }
    }
  }
  for (std::size_t filled = 0; filled < size; filled += steps) {
    if (stop()) return Targets();
    t.lo.resize(std::min(size, filled + steps));
    t.hi.resize(std::min(size, filled + steps));
  }
  if (t.P < 1) return t;
  const Dissimilarities<D> d{carr, M};
  double low = d(Pairs::item(0, 1)), high = low;
  for (int j = 0; j + 1 < M; ++j) {
    if (j % 256 == 0 && stop()) return Targets();
    for (int k = j + 1; k < M; ++k) {
      low = std::min(low, carr(j + 1, k + 1));
      high = std::max(high, carr(j + 1, k + 1));
    }
  }
  // Any ascending order gives the same intervals (tied values share theirs whatever their order).
  const auto n = static_cast<std::size_t>(t.P);
  Sorter sorter(n);
  if (sorter.sort(d, low, high, true, stop) == Sorter::Stopped) return Targets();
  const std::uint32_t* order = sorter.order();
  const Pairs pairsof(M);
  // Tied dissimilarities share the interval of the positions they fill.
  for (std::size_t a = 1, poll = 0; a <= n;) {
    if (a >= poll) {
      if (stop()) return Targets();
      poll = a + steps;
    }
    std::size_t b = a;
    const double v = d(order[a]);
    while (b < n && d(order[b + 1]) == v) ++b;
    for (std::size_t l = a; l <= b; ++l) {
      const std::size_t pair = pairsof.index(order[l]);
      t.lo[pair] = static_cast<int>(a);
      t.hi[pair] = static_cast<int>(b);
    }
    a = b + 1;
  }
  return t;
}

} // namespace

Targets prep(const TarrayDD& carr, int M, const std::function<bool()>& cancelled)
{
  return targets(Square{carr}, M, cancelled, true);
}

Triangle::Triangle(const TarrayDD& square) : M(highindex(square))
{
  v.reserve(static_cast<std::size_t>(M) * (static_cast<std::size_t>(M) + 1) / 2);
  for (int i = 1; i <= M; ++i) v.insert(v.end(), square[static_cast<std::size_t>(i)].begin() + i, square[static_cast<std::size_t>(i)].begin() + M + 1);
}

namespace {

template <class DS>
Config pcostartof(const DS& carr, int M, int D, const std::function<bool()>& cancelled, bool* failed)
{
  if (failed) *failed = false;
  // Distances whose squares would overflow or vanish are scaled first: the start's shape does
  // not depend on their scale.
  double top = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) top = std::max(top, std::fabs(carr(i, j)));
  const bool scaled = top > 1e150 || (top > 0 && top < 1e-150);
  auto element = [&](int i, int j) {
    const double d = scaled ? carr(i, j) / top : carr(i, j);
    return -0.5 * d * d;
  };
  TarrayDD A(static_cast<std::size_t>(M) + 1);
  if (M <= 1000) {
    // The reduction reads the lower triangle alone: only it is held, row i of i values, centred
    // as pco::transform centres the whole matrix (its sums, in its order).
    TarrayD r = newvector(M), k = newvector(M);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= M; ++j) {
        const double a = element(i, j);
        r[i] += a;
        k[j] += a;
      }
    double g = 0;
    for (int i = 1; i <= M; ++i) {
      r[i] /= M;
      k[i] /= M;
      g += r[i];
    }
    g /= M;
    A[0] = newvector(0);
    for (int i = 1; i <= M; ++i) {
      A[static_cast<std::size_t>(i)] = newvector(i);
      for (int j = 1; j <= i; ++j) A[i][j] = element(i, j) - r[i] - k[j] + g;
    }
  } else {
    // Row by row, asking `cancelled` now and then: first touching the memory of thousands of
    // rows takes seconds.
    A[0] = newvector(M);
    for (int i = 1; i <= M; ++i) {
      if (i % 256 == 0 && cancelled && cancelled()) return {};
      A[static_cast<std::size_t>(i)] = newvector(M);
      for (int j = 1; j <= M; ++j) A[i][j] = element(i, j);
    }
    const std::function<bool()> going = cancelled ? std::function<bool()>([&] { return !cancelled(); }) : std::function<bool()>();
    if (!pco::transform(A, M, going)) return {};
    if (cancelled && cancelled()) return {};
  }
  TarrayD d;
  TarrayDD V;
  // The reduction of the whole matrix costs M^3 and cannot stop half-way; from a thousand rows
  // on, a Lanczos iteration gives the few axes faster and stops when asked to.
  bool decomposed = true;
  {
    // The decomposition's own message would come from whichever thread runs the start; its
    // failure is reported by the caller, once.
    MessageCollector quiet;
    if (M <= 1000) decomposed = eigenleading(A, M, std::min(D, M), d, V);
    else if (!eigentop(A, M, std::min(D, M), d, V, cancelled)) return {};
  }
  // Nothing is built from what a failed decomposition left.
  bool finite = decomposed;
  for (int k = 1; finite && k <= D && k <= M; ++k) {
    finite = k < static_cast<int>(d.size()) && std::isfinite(d[k]);
    for (int i = 1; finite && i <= M; ++i) finite = std::isfinite(V[i][k]);
  }
  if (!finite) {
    if (failed) *failed = true;
    return {};
  }
  Config rval(static_cast<std::size_t>(D), std::vector<double>(static_cast<std::size_t>(M), 0.0));
  for (int k = 0; k < D && k < M; ++k) {
    const double s = std::sqrt(std::max(d[k + 1], 0.0));
    for (int i = 0; i < M; ++i) rval[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = V[i + 1][k + 1] * s;
  }
  return rval;
}

} // namespace

Config pcostart(const TarrayDD& carr, int M, int D, const std::function<bool()>& cancelled, bool* failed)
{
  return pcostartof(Square{carr}, M, D, cancelled, failed);
}

Config randomstart(int M, int D)
{
  Config rval(static_cast<std::size_t>(D), std::vector<double>(static_cast<std::size_t>(M), 0.0));
  for (auto& dim : rval)
    for (double& x : dim) x = platformRandom();
  return rval;
}

namespace {

// Centres each dimension and scales the whole configuration to unit norm; false when the points
// coincide (then left unscaled).
bool renorm(Config& rval, int M)
{
  double norm = 0;
  for (auto& dim : rval) {
    double mean = 0;
    for (int i = 0; i < M; ++i) mean += dim[static_cast<std::size_t>(i)];
    mean /= M;
    for (int i = 0; i < M; ++i) {
      dim[static_cast<std::size_t>(i)] -= mean;
      norm += dim[static_cast<std::size_t>(i)] * dim[static_cast<std::size_t>(i)];
    }
  }
  norm = std::sqrt(norm);
  const bool ok = norm != 0;
  if (!ok) norm = 1;
  for (auto& dim : rval)
    for (double& x : dim) x /= norm;
  return ok;
}

} // namespace

namespace {

// The distances of row j of the pair triangle (point j with each later point) into
// out[0..M-j-2], or with Root false their squares.
template <bool Root>
void rowvalues(const double* const* x, int D, int M, int j, double* out)
{
  const int count = M - j - 1;
  for (int q = 0; q < count; ++q) {
    double s = 0;
    for (int k = 0; k < D; ++k) {
      const double dx = x[k][j] - x[k][j + 1 + q];
      s += dx * dx;
    }
    out[q] = Root ? std::sqrt(s) : s;
  }
}

// The pull of pair u: c = rf step / d, 0 for a pair inside its interval or at distance 0.
inline double pull(int r, int lo, int hi, double dist, double step)
{
  const int rf = std::max(lo - r, 0) + std::min(hi - r, 0);
  return rf == 0 || dist == 0 ? 0.0 : static_cast<double>(rf) * step / dist;
}

// The pulls of `count` pairs of a row, whose distances row holds, into row; rank, lo and hi from
// the row's first pair on.
void pulls(int count, const std::uint32_t* rank, const int* lo, const int* hi, double step, double* row)
{
  for (int q = 0; q < count; ++q) row[q] = pull(static_cast<int>(rank[q]), lo[q], hi[q], row[q], step);
}

// Once the step has overshot, the pull of pair u is towards its rank image, the distance that
// holds the nearest position of its target interval in the current sort (its own distance where
// it lies inside): c = (image - d) / (M d), the step of Guttman's rank-image iteration. Its moves
// are of the size of the misplacement in distance, so a group that all ranks put at the top is not
// driven ever further out by a push measured in ranks. The distances at the ends of the interval
// are those of the pairs the sort puts there (items below[q] and above[q]), computed again.
void images(int count, int M, const std::uint32_t* below, const std::uint32_t* above, const double* const* x, int D,
            double* row)
{
  const double scale = 1.0 / M;
  const auto distance = [&](std::uint32_t item) {
    const std::size_t j = item >> 16, k = item & 0xFFFFu;
    double s = 0;
    for (int d = 0; d < D; ++d) {
      const double dx = x[d][j] - x[d][k];
      s += dx * dx;
    }
    return std::sqrt(s);
  };
  for (int q = 0; q < count; ++q) {
    const double dist = row[q];
    const double low = distance(below[q]);
    const double high = above[q] == below[q] ? low : distance(above[q]);
    const double image = dist < low ? low : high < dist ? high : dist;
    row[q] = dist == 0 ? 0.0 : (image - dist) * scale / dist;
  }
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same four pairs at a time where the processor has AVX2: square roots and quotients are
// correctly rounded in the vector unit too, and nothing is fused, so the bits are the same.
#define NMDS_AVX2 1
template <bool Root>
__attribute__((target("avx2"))) void rowvalues4(const double* const* x, int D, int M, int j, double* out)
{
  const int count = M - j - 1;
  int q = 0;
  __m256d xj[3];
  for (int k = 0; k < D; ++k) xj[k] = _mm256_set1_pd(x[k][j]);
  for (; q + 4 <= count; q += 4) {
    __m256d s = _mm256_setzero_pd();
    for (int k = 0; k < D; ++k) {
      const __m256d dx = _mm256_sub_pd(xj[k], _mm256_loadu_pd(x[k] + j + 1 + q));
      s = _mm256_add_pd(s, _mm256_mul_pd(dx, dx));
    }
    _mm256_storeu_pd(out + q, Root ? _mm256_sqrt_pd(s) : s);
  }
  for (; q < count; ++q) {
    double s = 0;
    for (int k = 0; k < D; ++k) {
      const double dx = x[k][j] - x[k][j + 1 + q];
      s += dx * dx;
    }
    out[q] = Root ? std::sqrt(s) : s;
  }
}

__attribute__((target("avx2"))) void pulls4(int count, const std::uint32_t* rank, const int* lo, const int* hi, double step,
                                            double* row)
{
  const __m128i zero = _mm_setzero_si128();
  const __m256d zerod = _mm256_setzero_pd(), oned = _mm256_set1_pd(1.0), stepd = _mm256_set1_pd(step);
  int q = 0;
  for (; q + 4 <= count; q += 4) {
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rank + q));
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + q));
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi + q));
    const __m128i rf = _mm_add_epi32(_mm_max_epi32(_mm_sub_epi32(l, r), zero), _mm_min_epi32(_mm_sub_epi32(h, r), zero));
    const __m256d dist = _mm256_loadu_pd(row + q);
    const __m256d distzero = _mm256_cmp_pd(dist, zerod, _CMP_EQ_OQ);
    const __m256d rfd = _mm256_cvtepi32_pd(rf);
    const __m256d rfzero = _mm256_cmp_pd(rfd, zerod, _CMP_EQ_OQ);
    const __m256d c = _mm256_div_pd(_mm256_mul_pd(rfd, stepd), _mm256_blendv_pd(dist, oned, distzero));
    _mm256_storeu_pd(row + q, _mm256_blendv_pd(c, zerod, _mm256_or_pd(distzero, rfzero)));
  }
  for (; q < count; ++q) row[q] = pull(static_cast<int>(rank[q]), lo[q], hi[q], row[q], step);
}

// The squared distances of the pairs of four items.
__attribute__((target("avx2"))) inline __m256d squares4(const double* const* x, int D, __m128i items)
{
  const __m128i j = _mm_srli_epi32(items, 16), k = _mm_and_si128(items, _mm_set1_epi32(0xFFFF));
  const __m256d zero = _mm256_setzero_pd(), all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  __m256d s = _mm256_setzero_pd();
  for (int d = 0; d < D; ++d) {
    const __m256d dx = _mm256_sub_pd(_mm256_mask_i32gather_pd(zero, x[d], j, all, 8), _mm256_mask_i32gather_pd(zero, x[d], k, all, 8));
    s = _mm256_add_pd(s, _mm256_mul_pd(dx, dx));
  }
  return s;
}

// The squared distances of the pairs of four items of a configuration of two dimensions held
// point by point (x, y), x's term added first as in a loop over the dimensions.
__attribute__((target("avx2"))) inline __m256d squares4of2(const double* points, const std::uint32_t* items)
{
  __m128d s[2];
  for (int h = 0; h < 2; ++h) {
    const std::uint32_t i0 = items[2 * h], i1 = items[2 * h + 1];
    const __m256d a = _mm256_set_m128d(_mm_loadu_pd(points + 2 * (i1 >> 16)), _mm_loadu_pd(points + 2 * (i0 >> 16)));
    const __m256d b = _mm256_set_m128d(_mm_loadu_pd(points + 2 * (i1 & 0xFFFFu)), _mm_loadu_pd(points + 2 * (i0 & 0xFFFFu)));
    const __m256d d = _mm256_sub_pd(a, b), q = _mm256_mul_pd(d, d);
    // (x0, y0, x1, y1) squared: x + y for each pair.
    const __m256d swapped = _mm256_permute_pd(q, 0x5);
    const __m256d sum = _mm256_add_pd(q, swapped);
    s[h] = _mm_unpacklo_pd(_mm256_castpd256_pd128(sum), _mm256_extractf128_pd(sum, 1));
  }
  return _mm256_set_m128d(s[1], s[0]);
}

// images for a configuration of two dimensions, x held point by point in `points` as well.
__attribute__((target("avx2"))) void images4of2(int count, int M, const std::uint32_t* below, const std::uint32_t* above,
                                                const double* const* x, const double* points, double* row)
{
  const double scale = 1.0 / M;
  const __m256d zerod = _mm256_setzero_pd(), scaled = _mm256_set1_pd(scale);
  int q = 0;
  for (; q + 4 <= count; q += 4) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + q));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + q));
    const __m256d low = _mm256_sqrt_pd(squares4of2(points, below + q));
    const __m256d high = _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xFFFF ? low : _mm256_sqrt_pd(squares4of2(points, above + q));
    const __m256d dist = _mm256_loadu_pd(row + q);
    const __m256d inside = _mm256_blendv_pd(dist, high, _mm256_cmp_pd(high, dist, _CMP_LT_OQ));
    const __m256d image = _mm256_blendv_pd(inside, low, _mm256_cmp_pd(dist, low, _CMP_LT_OQ));
    const __m256d c = _mm256_div_pd(_mm256_mul_pd(_mm256_sub_pd(image, dist), scaled), dist);
    _mm256_storeu_pd(row + q, _mm256_blendv_pd(c, zerod, _mm256_cmp_pd(dist, zerod, _CMP_EQ_OQ)));
  }
  if (q < count) images(count - q, M, below + q, above + q, x, 2, row + q);
}

__attribute__((target("avx2"))) void images4(int count, int M, const std::uint32_t* below, const std::uint32_t* above,
                                             const double* const* x, int D, double* row)
{
  const double scale = 1.0 / M;
  const __m256d zerod = _mm256_setzero_pd(), scaled = _mm256_set1_pd(scale);
  int q = 0;
  for (; q + 4 <= count; q += 4) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + q));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + q));
    const __m256d low = _mm256_sqrt_pd(squares4(x, D, b));
    const __m256d high = _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xFFFF ? low : _mm256_sqrt_pd(squares4(x, D, a));
    const __m256d dist = _mm256_loadu_pd(row + q);
    const __m256d inside = _mm256_blendv_pd(dist, high, _mm256_cmp_pd(high, dist, _CMP_LT_OQ));
    const __m256d image = _mm256_blendv_pd(inside, low, _mm256_cmp_pd(dist, low, _CMP_LT_OQ));
    const __m256d c = _mm256_div_pd(_mm256_mul_pd(_mm256_sub_pd(image, dist), scaled), dist);
    _mm256_storeu_pd(row + q, _mm256_blendv_pd(c, zerod, _mm256_cmp_pd(dist, zerod, _CMP_EQ_OQ)));
  }
  if (q < count) images(count - q, M, below + q, above + q, x, D, row + q);
}

bool haveavx2()
{
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

// The distances of a configuration x (D dimensions, M points) as a source for the sort, row j
// holding the pairs (j, j + 1 .. M - 1). It sorts by the squares, which cost no square root:
// distinct squares may have the same root, so neighbours whose squares lie within a few units in
// the last place have their roots compared.
template <int N>
struct Configuration {
  const double* const* x;
  int D, M;
  bool avx2;
  // N dimensions, known to the compiler (0: D of them).
  double operator()(std::uint32_t item) const
  {
    const std::size_t j = item >> 16, k = item & 0xFFFFu;
    double s = 0;
    for (int d = 0; d < (N ? N : D); ++d) {
      const double dx = x[d][j] - x[d][k];
      s += dx * dx;
    }
    return s;
  }
  double distance(std::uint32_t item) const { return std::sqrt((*this)(item)); }
  static bool same(double a, double b) { return a == b || (b - a <= b * 0x1p-48 && std::sqrt(a) == std::sqrt(b)); }
  std::size_t rows() const { return M > 1 ? static_cast<std::size_t>(M) - 1 : 0; }
  std::size_t rowlength() const { return static_cast<std::size_t>(std::max(M, 0)); }
  const double* row(std::size_t j, double* scratch, std::size_t& n, std::uint32_t& first) const
  {
    n = static_cast<std::size_t>(M) - j - 1;
    first = Pairs::item(j, j + 1);
#ifdef NMDS_AVX2
    if (avx2) {
      rowvalues4<false>(x, D, M, static_cast<int>(j), scratch);
      return scratch;
    }
#endif
    rowvalues<false>(x, D, M, static_cast<int>(j), scratch);
    return scratch;
  }
};

// The moves of the points by the pulls of row j's pairs (in row[0..M-j-2]): the move of point p
// is the sum over the other points i, in ascending order, of -c_pi (x_i - x_p). Row j ends the
// sum of point j (the points before it gave theirs in their own rows) and adds to each later
// point its term with j, so rows taken in ascending order sum in the order of a plain loop over
// a full matrix of pulls, which is then never held.
NMDS_KERNEL
void moves(const double* row, const double* const* x, int D, int M, int j, double* const* disp)
{
  const int count = M - j - 1;
  for (int k = 0; k < D; ++k) {
    const double* __restrict xk = x[k] + j + 1;
    double* __restrict out = disp[k] + j + 1;
    const double xj = x[k][j];
    double own = disp[k][j];
    for (int q = 0; q < count; ++q) own -= row[q] * (xk[q] - xj);
    disp[k][j] = own;
    for (int q = 0; q < count; ++q) out[q] -= row[q] * (xj - xk[q]);
  }
}

// The misfit of a ranking: the sum over the pairs u of (lower end of u's interval - position of
// u)^2, exact (the stress is its square root over that of the sum of the squared positions).
using Misfit = unsigned __int128;

bool vectorised()
{
#ifdef NMDS_AVX2
  return haveavx2();
#else
  return false;
#endif
}

// The misfit of a sort, summed as its positions are filled.
struct Misfits {
  const Pairs& pairs;
  const int* lo;
  Misfit& total;
  std::uint32_t tag(std::uint32_t item) const { return static_cast<std::uint32_t>(lo[pairs.index(item)]); }
  void reset() const { total = 0; }
  void operator()(std::size_t p, std::uint32_t, std::uint32_t target) const
  {
    const std::int64_t d = static_cast<std::int64_t>(target) - static_cast<std::int64_t>(p);
    total += static_cast<std::uint64_t>(d * d);
  }
  void operator()(std::size_t p, std::uint32_t item) const { (*this)(p, item, tag(item)); }
};

// Ranks the distances of configuration c (D dimensions): sorter.order() holds its pairs by
// ascending distance, ties in SPSORT's order, and *misfit, where asked for, the misfit of that
// sort. False when `stop` said so.
template <int N, class Stop>
bool rankpairs(const Targets& t, const Pairs& pairs, Sorter& sorter, const double* const* c, int D, bool avx2,
               const Stop& stop, Misfit* misfit)
{
  const auto m = static_cast<std::size_t>(std::max(t.M, 0)), n = static_cast<std::size_t>(std::max(t.P, 0));
  std::uint32_t* order = sorter.order();
  // No distance exceeds twice the largest distance from the centre, no square four times its square.
  double reach = 0;
  bool finite = true;
  for (std::size_t p = 0; p < m; ++p) {
    double r = 0;
    for (int k = 0; k < D; ++k) r += c[k][p] * c[k][p];
    reach = std::max(reach, r);
    finite = finite && std::isfinite(r);
  }
  const Configuration<N> config{c, D, t.M, avx2};
  const int* lo = t.lo.data();
  Misfit total = 0;
  // Coordinates that are not numbers have no order of ties to keep.
  const double high = 4 * reach * (1 + 1e-9);
  const Sorter::Outcome o = misfit ? sorter.sort(config, 0.0, high, !finite, stop, Misfits{pairs, lo, total})
                                   : sorter.sort(config, 0.0, high, !finite, stop);
  if (o == Sorter::Stopped) return false;
  if (o == Sorter::Tied) {
    // Ties are ranked in SPSORT's order.
    std::size_t u = 1;
    for (std::size_t j = 0; j < m; ++j)
      for (std::size_t k = j + 1; k < m; ++k) order[u++] = Pairs::item(j, k);
    if (!spsortpasses(order, t.P, [&config](std::uint32_t item) { return config.distance(item); }, stop)) return false;
    if (!misfit) return true;
    total = 0;
    const Misfits seen{pairs, lo, total};
    for (std::size_t p0 = 1; p0 <= n; p0 += std::size_t(1) << 20) {
      if (p0 > 1 && stop()) return false;
      const std::size_t p1 = std::min(n + 1, p0 + (std::size_t(1) << 20));
      for (std::size_t p = p0; p < p1; ++p) seen(p, order[p]);
    }
  }
  if (misfit) *misfit = total;
  return true;
}

template <class Stop>
bool rankpairs(const Targets& t, const Pairs& pairs, Sorter& sorter, const double* const* c, int D, bool avx2,
               const Stop& stop, Misfit* misfit)
{
  if (D == 2) return rankpairs<2>(t, pairs, sorter, c, D, avx2, stop, misfit);
  if (D == 3) return rankpairs<3>(t, pairs, sorter, c, D, avx2, stop, misfit);
  return rankpairs<0>(t, pairs, sorter, c, D, avx2, stop, misfit);
}

// One run (see mds); with `wanttargets` false the run returns no targets and never ranks a
// configuration a second time.
Run run(const Targets& t, Config rval, const Watch& watch, const Poll& cancelled, bool wanttargets)
{
  const int M = t.M, P = t.P, D = static_cast<int>(rval.size());
  const auto m = static_cast<std::size_t>(M), n = static_cast<std::size_t>(std::max(P, 0));
  Run run;
  Config previous = rval;
  const Pairs pairs(M);
  const std::size_t* start = pairs.start.data();
  const int* lo = t.lo.data();
  const int* hi = t.hi.data();
  // The one array of a pair each: the pairs in ascending order of the distances of the
  // configuration ranked last, or, once the rank step is taken, the position of each pair.
  Sorter sorter(n);
  std::uint32_t* order = sorter.order();
  std::vector<std::uint64_t> marks;
  // The distances, then the pulls, of one row of the pair triangle, and the pairs at the ends of
  // its intervals.
  std::vector<double> pullrow(m);
  std::vector<std::uint32_t> below(m), above(m);
  std::vector<double> points(D == 2 ? 2 * m : 0);
  Config displacement(static_cast<std::size_t>(D), std::vector<double>(m, 0.0));
  const double step = 1.0 / (static_cast<double>(M) * M * M);
  const double* x[3] = {};
  double* disp[3] = {};
  for (int k = 0; k < D; ++k) {
    x[k] = previous[static_cast<std::size_t>(k)].data();
    disp[k] = displacement[static_cast<std::size_t>(k)].data();
  }
  const bool avx2 = vectorised();
  // Rows of the pair triangle between two polls of `cancelled`: about a million pairs, so that a
  // run of thousands of rows stops well within a second of being asked.
  const int chunk = std::max(64, (1 << 20) / std::max(M, 1) / 8 * 8);
  bool halted = false;
  auto poll = [&] { return halted || (cancelled && (halted = cancelled())); };

  auto ranking = [&](const double* const* c) {
    Misfit misfit = 0;
    rankpairs(t, pairs, sorter, c, D, avx2, poll, &misfit);
    return misfit;
  };
  // The sort in order turned into the position of each pair (order[u] for pair u), following the
  // cycles of the permutation; false when polled to stop.
  auto positions = [&] {
    marks.assign(n / 64 + 1, 0);
    std::uint64_t* mark = marks.data();
    std::size_t steps = 0;
    for (std::size_t s = 1; s <= n; ++s) {
      if (mark[s >> 6] >> (s & 63) & 1) continue;
      std::size_t p = s, u = pairs.index(order[s]);
      while (u != s) {
        if (++steps == (std::size_t(1) << 20)) {
          steps = 0;
          if (poll()) return false;
        }
        const std::size_t next = pairs.index(order[u]);
        order[u] = static_cast<std::uint32_t>(p);
        mark[u >> 6] |= std::uint64_t(1) << (u & 63);
        p = u;
        u = next;
      }
      order[s] = static_cast<std::uint32_t>(p);
      mark[s >> 6] |= std::uint64_t(1) << (s & 63);
    }
    return true;
  };

  // The configuration accepted last (centred and scaled) and its misfit; its move at the full
  // step is in displacement. The factor of the step is a power of two, so that a move at a
  // smaller step is the full move scaled exactly.
  Config accepted = previous;
  Misfit acceptedmisfit = 0;
  bool haveaccepted = false;
  double factor = 1;
  // Whether a move has been taken back: from then on the moves are those of the rank images.
  bool control = false;
  // How the loop ended: with a move not yet ranked in rval, or with the accepted configuration.
  bool moved = false;
  // Whose sort order holds, as a sort: none, the accepted configuration's, or that of the last
  // move (ranked after the loop).
  enum class Held { None, Accepted, Last } held = Held::None;
  // The lowest misfit after each iteration. Once a move has been taken back, a move below the
  // tolerance no longer says that the configuration has settled: the moves of the rank images
  // are measured in distance, and with many rows they fall below a tolerance made for the rank
  // step while the stress still falls by a tenth every few iterations. A controlled run
  // therefore ends on a small move only when its stress did not fall at each of the last two
  // iterations, and ends whenever its stress has fallen by less than a thousandth over the last
  // 30. Runs of a hundred rows or so settle before either rule acts, and keep their bits.
  std::vector<Misfit> lowest;
  lowest.reserve(501);
  auto falling = [&] {
    const std::size_t k = lowest.size();
    return k > 2 && lowest[k - 1] < lowest[k - 2] && lowest[k - 2] < lowest[k - 3];
  };
  constexpr std::size_t window = 30;
  auto stalled = [&] {
    const std::size_t k = lowest.size();
    return k > window && !(static_cast<double>(lowest[k - 1]) < (1 - 1e-3) * static_cast<double>(lowest[k - 1 - window]));
  };
  for (int iteration = 1; iteration <= 500; ++iteration) {
    run.iterations = iteration;
    if (!renorm(rval, M)) run.coincide = true;
    previous = rval;
    if (watch && !watch(previous)) {
      run.stopped = true;
      break;
    }
    const Misfit current = ranking(x);
    held = Held::None;
    if (halted) break;
    if (haveaccepted && current > acceptedmisfit) {
      // The move raised the stress: back to the accepted configuration, with half the step.
      control = true;
      factor *= 0.5;
      lowest.push_back(acceptedmisfit);
      if (factor < 1e-9) break;
    } else {
      accepted = previous;
      held = Held::Accepted;
      acceptedmisfit = current;
      haveaccepted = true;
      factor = std::min(1.0, 2 * factor);
      // The rank step reads the position of each pair in pair order.
      if (!control) {
        held = Held::None;
        if (!positions()) break;
      }
      // fcal: the rank displacement of a pair is its interval less its position, 0 inside. Each
      // row of pairs moves its points as soon as its pulls are known.
      for (int k = 0; k < D; ++k) std::fill(disp[k], disp[k] + M, 0.0);
      if (control && D == 2)
        for (std::size_t p = 0; p < m; ++p) {
          points[2 * p] = x[0][p];
          points[2 * p + 1] = x[1][p];
        }
      for (int j0 = 0; j0 < M && !poll(); j0 += chunk) {
        const int j1 = std::min(M, j0 + chunk);
        for (int j = j0; j < j1; ++j) {
          const int count = M - j - 1;
          const std::size_t u0 = start[j];
          double* row = pullrow.data();
#ifdef NMDS_AVX2
          if (avx2) rowvalues4<true>(x, D, M, j, row);
          else
#endif
            rowvalues<true>(x, D, M, j, row);
          if (control) {
            // The pairs at the ends of the intervals first, so that the loads wait on one another little.
            std::uint32_t* b = below.data();
            std::uint32_t* a = above.data();
            for (int q = 0; q < count; ++q) {
              b[q] = order[lo[u0 + q]];
              a[q] = order[hi[u0 + q]];
            }
#ifdef NMDS_AVX2
            if (avx2 && D == 2) images4of2(count, M, b, a, x, points.data(), row);
            else if (avx2) images4(count, M, b, a, x, D, row);
            else
#endif
              images(count, M, b, a, x, D, row);
          }
#ifdef NMDS_AVX2
          else if (avx2)
            pulls4(count, order + u0, lo + u0, hi + u0, step, row);
#endif
          else
            pulls(count, order + u0, lo + u0, hi + u0, step, row);
          moves(row, x, D, M, j, disp);
        }
      }
      if (halted) break;
      lowest.push_back(acceptedmisfit);
    }
    double S = 0;
    for (std::size_t p = 0; p < m; ++p)
      for (std::size_t dk = 0; dk < static_cast<std::size_t>(D); ++dk) {
        const double move = factor * displacement[dk][p];
        rval[dk][p] = accepted[dk][p] + move;
        S += move * move;
      }
    moved = true;
    if (std::sqrt(S) / M < 5e-5 && !(control && falling())) break;
    if (control && stalled()) break;
    moved = iteration == 500;
  }
  if (halted) run.stopped = true;

  // The configuration returned: the last move where it does not raise the stress, else the
  // accepted one. A stopped run is not ranked again.
  const double* y[3] = {};
  for (int k = 0; k < D; ++k) y[k] = rval[static_cast<std::size_t>(k)].data();
  Misfit best = acceptedmisfit;
  bool last = false;
  if (run.stopped) {
    if (haveaccepted) rval = accepted;
  } else if (moved || !haveaccepted) {
    if (watch) watch(rval);
    const Misfit misfit = ranking(y);
    held = Held::Last;
    if (halted) {
      run.stopped = true;
      if (haveaccepted) rval = accepted;
    } else if (!haveaccepted || misfit <= acceptedmisfit) {
      last = true;
      best = misfit;
    } else {
      rval = accepted;
    }
  } else {
    rval = accepted;
  }
  const Misfit squares = static_cast<Misfit>(n) * (n + 1) * (2 * n + 1) / 6;
  if (run.stopped && !haveaccepted) {
    // Nothing was ranked: no stress describes the configuration.
    run.stress = std::nan("");
  } else {
    run.stress = squares > 0 ? std::sqrt(static_cast<double>(best) / static_cast<double>(squares)) : 0;
    if (wanttargets && !run.stopped) {
      // The targets in the order of the configuration returned, ranked again unless order holds it.
      if (held != (last ? Held::Last : Held::Accepted)) ranking(y);
      if (halted) {
        run.stopped = true;
      } else {
        run.target.assign(n + 1, 0);
        for (std::size_t i = 1; i <= n; ++i) run.target[i] = lo[pairs.index(order[i])];
      }
    }
  }
  run.rval = std::move(rval);
  return run;
}

} // namespace

Run mds(const Targets& t, Config start, const Watch& watch, const Poll& cancelled)
{
  return run(t, std::move(start), watch, cancelled, true);
}

QString refusal(int M, int N, int envN, int D)
{
  if (envN < 0) return QStringLiteral("The number of environmental variables can not be negative");
  if (M < 2 || N - envN < 2) return QStringLiteral("At least 2 rows and %1 columns required").arg(envN + 2);
  if (D == 3 && M < 3) return QStringLiteral("At least 3 rows required for 3D");
  // The pairs are counted in an int and a pair's second row is held in 16 bits.
  if (M > 65536) return QStringLiteral("At most 65,536 rows can be ordinated");
  return QString();
}

namespace {

// Pearson's r of x and y over the complete pairs of 1..n; 0 where either has no spread beyond
// the rounding of its values.
double correlation(const TarrayD& x, const TarrayD& y, int n)
{
  const double sx = stdevknown(x), sy = stdevknown(y);
  double mx = 0, my = 0;
  for (int i = 1; i <= n; ++i) {
    if (!ismissing(x[i])) mx = std::max(mx, std::fabs(x[i]));
    if (!ismissing(y[i])) my = std::max(my, std::fabs(y[i]));
  }
  if (!(sx > 1e-12 * mx) || !(sy > 1e-12 * my)) return 0;
  const double r = correlationknown(x, y, n);
  return ismissing(r) ? 0.0 : r;
}

// c clamped to [lo, hi]; NaN stays NaN.
double clampknown(double c, double lo, double hi) { return std::isnan(c) ? c : std::clamp(c, lo, hi); }

} // namespace

void finish(Result& r, const Input& in)
{
  const int M = r.M;
  if (r.D == 2)
    rotateprincipal2d(r.vec1, r.vec2, M);
  else
    rotateprincipal3d(r.vec1, r.vec2, r.vec3, M);
  for (TarrayD* v : {&r.vec1, &r.vec2, &r.vec3}) {
    if (v == &r.vec3 && r.D != 3) continue;
    if ((*v)[1] > (*v)[M])
      for (int i = 1; i <= M; ++i) (*v)[i] = -(*v)[i];
  }
  // R^2 of each axis: the dissimilarities against the distances along it.
  const int P = static_cast<int>(static_cast<long long>(M) * (M - 1) / 2);
  TarrayD target = newvector(P), diff = newvector(P);
  auto axisr2 = [&](const TarrayD& v) {
    int u = 0;
    for (int p = 1; p <= M; ++p)
      for (int i = 1; i < p; ++i) {
        ++u;
        target[u] = in.carr(p, i);
        diff[u] = std::fabs(v[p] - v[i]);
      }
    const double c = clampknown(correlation(target, diff, P), 0.0, 1.0);
    return c * c;
  };
  r.ax1r2 = axisr2(r.vec1);
  r.ax2r2 = axisr2(r.vec2);
  r.ax3r2 = r.D == 3 ? axisr2(r.vec3) : 0;
  r.envnames = in.envnames;
  r.envcorr1 = newvector(r.envN);
  r.envcorr2 = newvector(r.envN);
  r.envcorr3 = newvector(r.envN);
  TarrayD x = newvector(M);
  for (int e = 1; e <= r.envN; ++e) {
    for (int i = 1; i <= M; ++i) x[i] = in.env[i][e];
    r.envcorr1[e] = clampknown(correlation(r.vec1, x, M), -1.0, 1.0);
    r.envcorr2[e] = clampknown(correlation(r.vec2, x, M), -1.0, 1.0);
    if (r.D == 3) r.envcorr3[e] = clampknown(correlation(r.vec3, x, M), -1.0, 1.0);
  }
}

bool measure(const Tmyarray& sel, int position, int envN, Input& in, QObject* owner, MixedMeasures& mixed, bool again,
             const Keepgoing& keepgoing)
{
  const int M = sel.numrows, N = sel.numcolumns, numdim = N - envN;
  // The environmental columns come first and never enter the distances.
  TarrayDD data = newmatrix(M, numdim);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= numdim; ++j) data[i][j] = sel.arr[i][envN + j];
  const QStringList types = sel.datatypes.mid(envN);
  int err = 0;
  in.carr.clear();
  TarrayDD square;
  computeMeasure(MeasureList::A, MeasureFamily::Distance, position, data, square, M, numdim, types, err, owner, mixed,
                 again, keepgoing);
  if (err >= 1) return false;
  // The ranks of the dissimilarities and the start need numbers (a pair without common values
  // has none).
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j)
      if (!std::isfinite(square[i][j]) || ismissing(square[i][j])) {
        librarymessage("Some distances are not finite numbers: the ordination can not be computed");
        return false;
      }
  in.carr = Triangle(square);
  return true;
}

void readinput(const Tmyarray& sel, int D, int envN, Input& in)
{
  const int M = sel.numrows;
  in.M = M;
  in.D = D;
  in.envN = envN;
  in.env = newmatrix(M, envN);
  for (int i = 1; i <= M; ++i)
    for (int e = 1; e <= envN; ++e) in.env[i][e] = sel.arr[i][e];
  in.envnames.clear();
  for (int e = 1; e <= envN; ++e) in.envnames << (e - 1 < sel.colnames.size() ? sel.colnames[e - 1] : QString());
  in.rownames = sel.rownames;
  // Drawn here, in run order, so that a seeded generator gives the same starts on any thread.
  in.starts.clear();
  for (int run = 2; run <= 11; ++run) in.starts.push_back(randomstart(M, D));
  in.fallback = randomstart(M, D);
}

bool prepare(const Tmyarray& sel, int position, int D, int envN, Input& in, QObject* owner, MixedMeasures& mixed)
{
  in = Input();
  if (!measure(sel, position, envN, in, owner, mixed)) return false;
  readinput(sel, D, envN, in);
  return true;
}
namespace {

// body() on the calling thread and on count - 1 threads of its own, each in the caller's thread
// context (its random streams, number format and collector of messages). The runs last seconds
// each: the pool's loops, after a loop on a busy machine found its threads of no help, go on
// their caller alone for a while, and the eleven runs would then take one after another. An
// exception sets `halted`, which the others poll, and the first is rethrown once all have ended;
// a thread that cannot be started leaves its share to the others.
void onthreads(int count, const std::function<void()>& body, std::atomic<bool>& halted)
{
  const ThreadContext context = threadcontext();
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(std::max(count, 1)));
  std::vector<std::thread> threads;
  for (int t = 1; t < count; ++t) {
    try {
      threads.emplace_back([&context, &body, &failures, &halted, t] {
        const ThreadContextScope scope(context);
        try {
          body();
        } catch (...) {
          failures[static_cast<std::size_t>(t)] = std::current_exception();
          halted = true;
        }
      });
    } catch (...) {
      break;
    }
  }
  try {
    body();
  } catch (...) {
    failures[0] = std::current_exception();
    halted = true;
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

} // namespace

bool solve(const Input& in, Result& out, const std::function<void(int)>& progress, const std::function<bool()>& cancelled)
{
  const int M = in.M, D = in.D;
  auto stop = [&] { return cancelled && cancelled(); };
  Result r;
  r.M = M;
  r.D = D;
  r.envN = in.envN;
  r.P = static_cast<int>(static_cast<long long>(M) * (M - 1) / 2);
  r.rownames = in.rownames;
  r.vec1 = newvector(M);
  r.vec2 = newvector(M);
  r.vec3 = newvector(M);
  r.beststress = MISSING_VALUE;
  // The runs read the intervals alone.
  Targets shared = targets(in.carr, M, stop, false);
  if (stop()) return false;

  // Progress counts the iterations, a finished run as its 500.
  constexpr int runs = 11, cap = 500;
  std::atomic<int> units{0}, shown{0};
  auto advance = [&](int by) {
    const int percent = static_cast<int>(100LL * (units += by) / (runs * cap));
    int before = shown.load();
    while (percent > before)
      if (shown.compare_exchange_weak(before, percent)) {
        if (progress) progress(percent);
        break;
      }
  };
  // Only the best run so far is kept: the lowest stress, the earliest run of equal ones, as a
  // comparison in run order would keep.
  Run best;
  int bestrun = 0;
  std::mutex keeping;
  std::atomic<int> next{0};
  std::atomic<bool> halted{false}, pcofailed{false};
  // Each run holds an int per pair (a quarter of the dissimilarities' matrix) besides what all
  // share, about 5 bytes a pair with its sort's buffers, so that as many go at once as there are
  // threads to run them, unless tens of thousands of rows leave too little memory for that.
  const double free = availablememory(), perrun = 5.0 * r.P + (1 << 20);
  const int threads = std::min(runs, std::max(workerthreads(), 1));
  const int together = free > 0 ? std::clamp(static_cast<int>(free / perrun), 1, threads) : threads;
  onthreads(together, [&] {
    for (int k = next++; k < runs && !halted; k = next++) {
      Config start;
      if (k > 0) {
        start = in.starts[static_cast<std::size_t>(k - 1)];
      } else {
        bool failed = false;
        start = pcostartof(in.carr, M, D, [&] { return halted || stop(); }, &failed);
        // The first run then starts at random like the others, and the results say so.
        if (failed) {
          pcofailed = true;
          start = in.fallback.empty() ? randomstart(M, D) : in.fallback;
        }
      }
      if (start.empty()) {
        halted = true;
        return;
      }
      int seen = 0;
      auto end = [&] {
        if (halted || stop()) halted = true;
        return halted.load();
      };
      Run result = run(
          shared, std::move(start),
          [&](const Config&) {
            if (end()) return false;
            if (seen++ < cap) advance(1);
            return true;
          },
          end, false);
      advance(cap - std::min(seen, cap));
      const std::lock_guard lock(keeping);
      if (result.coincide) ++r.coincided;
      const double kept = bestrun > 0 ? best.stress : r.beststress;
      if (result.stress < kept || (bestrun > 0 && result.stress == kept && k + 1 < bestrun)) {
        best = std::move(result);
        bestrun = k + 1;
      }
    }
  }, halted);
  if (halted || stop()) return false;
  if (pcofailed) librarymessage("The principal coordinates of the distances could not be computed: the first run started at random");
  if (bestrun > 0) {
    TarrayD* vecs[] = {&r.vec1, &r.vec2, &r.vec3};
    for (int k = 0; k < D; ++k)
      for (int i = 1; i <= M; ++i) (*vecs[k])[i] = best.rval[static_cast<std::size_t>(k)][static_cast<std::size_t>(i - 1)];
    // The Shepard plot of the kept run: its configuration ranked again, which gives the sort its
    // run last had of it.
    {
      const Pairs pairs(M);
      Sorter sorter(static_cast<std::size_t>(std::max(r.P, 0)));
      const double* x[3] = {};
      for (int k = 0; k < D; ++k) x[k] = best.rval[static_cast<std::size_t>(k)].data();
      if (!rankpairs(shared, pairs, sorter, x, D, vectorised(), stop, nullptr)) return false;
      r.shepvec1 = newvector(r.P);
      r.shepvec2 = newvector(r.P);
      const std::uint32_t* order = sorter.order();
      for (int i = 1; i <= r.P; ++i) {
        r.shepvec1[i] = shared.lo[pairs.index(order[i])];
        r.shepvec2[i] = i;
      }
    }
    r.beststress = best.stress;
    r.keptrun = bestrun;
  }
  shared = Targets();
  finish(r, in);
  out = std::move(r);
  return true;
}

bool compute(const Tmyarray& sel, int position, int D, int envN, Result& out, QObject* owner, MixedMeasures& mixed)
{
  Input in;
  return prepare(sel, position, D, envN, in, owner, mixed) && solve(in, out);
}

void fillscores(CellGrid& grid, const Result& r, bool environmental)
{
  auto general = [](double v) { return std::isfinite(v) ? QString::fromStdString(formatgeneral(v, 5)) : QStringLiteral("not computable"); };
  CellGridUpdate update(grid);
  const int rows = environmental ? r.envN : r.M;
  grid.setSize(rows + 1, r.D + 1);
  grid.clear();
  grid.setCell(0, 0, QStringLiteral("Name"));
  for (int k = 1; k <= r.D; ++k) grid.setCell(0, k, QStringLiteral("Axis %1").arg(k));
  const TarrayD* cols[] = {environmental ? &r.envcorr1 : &r.vec1, environmental ? &r.envcorr2 : &r.vec2,
                           environmental ? &r.envcorr3 : &r.vec3};
  const QStringList& names = environmental ? r.envnames : r.rownames;
  for (int i = 1; i <= rows; ++i) {
    grid.setCell(i, 0, i - 1 < names.size() ? names[i - 1] : QString());
    for (int k = 1; k <= r.D; ++k) grid.setCell(i, k, general((*cols[k - 1])[i]));
  }
}

} // namespace nmds
