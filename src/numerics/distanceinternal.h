#pragma once
// Shared by the distance units only; not part of the library's interface.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "numerics/distances.h"
#include "numerics/hotloops.h"
#include "numerics/types.h"

namespace distanceinternal {

// The stop of one routine (see distances.h): `keepgoing` is asked on the thread that made the
// poll, which is the routine's calling thread; the threads of its parallel loops read the last
// answer, so that nothing is reported after a stop. A stop sets err (on the calling thread).
class Poll {
public:
  Poll(const Keepgoing& keepgoing, int& err) : keepgoing(keepgoing), err(err), caller(std::this_thread::get_id()) {}
  Poll(const Poll&) = delete;
  Poll& operator=(const Poll&) = delete;
  // True to go on; `done` is the share of the work done (asked on the calling thread only).
  bool operator()(double done)
  {
    if (!keepgoing) return true;
    if (stop.load(std::memory_order_relaxed)) return false;
    if (std::this_thread::get_id() != caller) return true;
    if (keepgoing(std::clamp(done, 0.0, 1.0))) return true;
    stop.store(true);
    err = 1;
    return false;
  }
  bool stopped() const { return stop.load(); }
  // The same keepgoing for a part of the work, from `from` to `to` of the whole: the answer of the
  // part's own routine is the answer of this poll.
  Keepgoing part(double from, double to)
  {
    if (!keepgoing) return {};
    return [this, from, to](double f) { return (*this)(from + (to - from) * f); };
  }

private:
  const Keepgoing& keepgoing;
  int& err;
  std::thread::id caller;
  std::atomic<bool> stop{false};
};

inline constexpr const char* kNoCommonValues = "Matrix contains pairs of rows with no common known values";

// The one failure rule of the measures: the message unless quiet, then the flag.
void fail(int& err, bool quiet, const char* text);

// Similarity from distance, every cell of out[1..n][1..n]. `keepgoing` (the measure done) is asked
// every few dozen rows of thousands; a stop sets err, as in the measure itself.
void negatecells(TarrayDD& out, int n, int& err, const Keepgoing& keepgoing);
void oneminuscells(TarrayDD& out, int n, int& err, const Keepgoing& keepgoing);

// Pair-failure modes: the public routines stop at the first pair they cannot compute; the mixed
// measure instead needs the other pairs, so with nanpairs such a pair gets NaN (undefined) and
// the routine goes on silently. Failures of the whole matrix still set err.
void gower(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool nanpairs,
           const Keepgoing& keepgoing = {});
void hamming(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool nanpairs,
             const Keepgoing& keepgoing = {});
void jukescantor(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool nanpairs,
                 const Keepgoing& keepgoing = {});
void kimura(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool nanpairs,
            const Keepgoing& keepgoing = {});
void tajimanei(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool nanpairs,
               const Keepgoing& keepgoing = {});

} // namespace distanceinternal

namespace distanceinternal {

// The share of the pairs of a triangle of n rows done before row i (pairs j >= i).
inline double rowsdone(int i, int n)
{
  const double left = n > 0 ? static_cast<double>(n - i + 1) / n : 0;
  return 1 - left * left;
}

// The measures here are symmetric, so each unordered pair is computed once, row by row with
// j >= i (the diagonal by the same formula), and written to both cells. `pair` returns false to
// stop the loop (a failure it has reported); the poll is asked at every row.
template <class Pair>
void symmetricpairs(TarrayDD& out, int n, Pair pair, Poll& poll)
{
  for (int i = 1; i <= n; ++i) {
    if (!poll(rowsdone(i, n))) return;
    for (int j = i; j <= n; ++j) {
      double d = 0;
      if (!pair(i, j, d)) return;
      out[i][j] = d;
      out[j][i] = d;
    }
  }
}

} // namespace distanceinternal

namespace distanceinternal {

// Rows per side of a tile of the pair loop: a multiple of the panel width of PackedRows.
inline constexpr int kTileRows = 32;

// Asks for the cache lines of count doubles from p, to be written soon.
inline void prefetchcells(const double* p, int count)
{
  constexpr std::uintptr_t line = 64;
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p + count);
  for (std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p) & ~(line - 1); a < end; a += line)
    __builtin_prefetch(reinterpret_cast<const void*>(a), 1, 2);
}

// out sized (n + 1) x (n + 1), its rows allocated and first touched by the workers; zero in row
// and column 0, and in every cell when newly allocated. With a poll that says stop, some rows stay
// empty (poll->stopped() tells).
void newsquare(TarrayDD& out, int n, Poll* poll = nullptr);
// Zeroes the cells [i0..i1] x [j0..j1] and their mirror images.
void zerotile(TarrayDD& out, int i0, int i1, int j0, int j1);

// The pair loop split over the workers in square tiles of rows x rows, tiles handed out
// dynamically (the triangle is uneven), a pair costing about `pairwork` (hotloops.h).
// rows(i, j0, j1, d) computes d[0 .. j1 - j0] for the pairs
// (i, j0 .. j1), j0 >= i, and returns false when a pair cannot be computed; each value goes to
// out[i][j] and out[j][i]. Every cell is computed by the same code whatever the number of
// workers, so the matrix does not depend on it. False when some pair failed or the poll (asked at
// every row of a tile) said stop: the loop stops early, and out is incomplete: the cells of tiles
// not finished are zero.
template <class Rows>
bool tiledpairs(TarrayDD& out, int n, double pairwork, Rows rows, Poll& poll)
{
  newsquare(out, n, &poll);
  if (poll.stopped()) return false;
  const int blocks = (n + kTileRows - 1) / kTileRows;
  std::vector<std::pair<int, int>> tiles;
  tiles.reserve(static_cast<std::size_t>(blocks) * (blocks + 1) / 2);
  for (int a = 0; a < blocks; ++a)
    for (int b = a; b < blocks; ++b) tiles.emplace_back(a, b);
  std::vector<char> done(tiles.size(), 0);
  std::atomic<bool> failed{false};
  std::atomic<long long> finished{0};
  const double alltiles = static_cast<double>(tiles.size());
  parallelfor(static_cast<int>(tiles.size()), [&](int t) {
    if (failed.load(std::memory_order_relaxed)) return;
    const auto [a, b] = tiles[static_cast<std::size_t>(t)];
    const int i0 = a * kTileRows + 1, ilast = std::min(n, (a + 1) * kTileRows);
    const int jfirst = b * kTileRows + 1, jlast = std::min(n, (b + 1) * kTileRows);
    // The tile's cells of out are fetched while its pairs are computed, so that writing them does
    // not wait on memory.
    for (int i = i0; i <= ilast; ++i) prefetchcells(out[static_cast<std::size_t>(i)].data() + jfirst, jlast - jfirst + 1);
    for (int j = jfirst; j <= jlast; ++j) prefetchcells(out[static_cast<std::size_t>(j)].data() + i0, ilast - i0 + 1);
    // The tile's values first, then written out row by row: each row of out then takes its
    // mirrored cells in one run instead of one value per row.
    double tile[kTileRows][kTileRows];
    for (int i = i0; i <= ilast; ++i) {
      const int j0 = std::max(i, jfirst);
      if (j0 > jlast) continue;
      if (!poll(static_cast<double>(finished.load(std::memory_order_relaxed)) / alltiles) ||
          !rows(i, j0, jlast, tile[i - i0] + (j0 - jfirst))) {
        failed.store(true);
        return;
      }
    }
    for (int i = i0; i <= ilast; ++i) {
      const int j0 = std::max(i, jfirst);
      if (j0 <= jlast) std::copy(tile[i - i0] + (j0 - jfirst), tile[i - i0] + (jlast - jfirst + 1), out[static_cast<std::size_t>(i)].data() + j0);
    }
    for (int j = jfirst; j <= jlast; ++j) {
      double* outj = out[static_cast<std::size_t>(j)].data();
      for (int i = i0; i <= std::min(ilast, j); ++i) outj[i] = tile[i - i0][j - jfirst];
    }
    done[static_cast<std::size_t>(t)] = 1;
    finished.fetch_add(1, std::memory_order_relaxed);
  }, pairwork * kTileRows * kTileRows + 1000);
  if (!failed.load()) return true;
  for (std::size_t t = 0; t < tiles.size(); ++t) {
    if (done[t]) continue;
    const auto [a, b] = tiles[t];
    zerotile(out, a * kTileRows + 1, std::min(n, (a + 1) * kTileRows), b * kTileRows + 1, std::min(n, (b + 1) * kTileRows));
  }
  return false;
}

} // namespace distanceinternal
