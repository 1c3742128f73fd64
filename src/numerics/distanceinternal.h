#pragma once
// Shared by the distance units only; not part of the library's interface.

#include <algorithm>
#include <atomic>
#include <vector>

#include "numerics/hotloops.h"
#include "numerics/types.h"

namespace distanceinternal {

inline constexpr const char* kNoCommonValues = "Matrix contains pairs of rows with no common known values";

// The one failure rule of the measures: the message unless quiet, then the flag.
void fail(int& err, bool quiet, const char* text);

// Similarity from distance, every cell of out[1..n][1..n].
void negatecells(TarrayDD& out, int n);
void oneminuscells(TarrayDD& out, int n);

// Pair-failure modes: the public routines stop at the first pair they cannot compute; the mixed
// measure instead needs the other pairs, so with keepGoing such a pair gets NaN (undefined) and
// the routine goes on silently. Failures of the whole matrix still set err.
void gower(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool keepGoing);
void hamming(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool keepGoing);
void jukescantor(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool keepGoing);
void kimura(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool keepGoing);
void tajimanei(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool keepGoing);

} // namespace distanceinternal

namespace distanceinternal {

// The measures here are symmetric, so each unordered pair is computed once, row by row with
// j >= i (the diagonal by the same formula), and written to both cells. `pair` returns false to
// stop the loop (a failure it has reported).
template <class Pair>
void symmetricpairs(TarrayDD& out, int n, Pair pair)
{
  for (int i = 1; i <= n; ++i)
    for (int j = i; j <= n; ++j) {
      double d = 0;
      if (!pair(i, j, d)) return;
      out[i][j] = d;
      out[j][i] = d;
    }
}

} // namespace distanceinternal

namespace distanceinternal {

// Rows per side of a tile of the pair loop: a multiple of the panel width of PackedRows.
inline constexpr int kTileRows = 32;

// out sized (n + 1) x (n + 1) and zeroed, its rows allocated and first touched by the workers.
void newsquare(TarrayDD& out, int n);

// The pair loop split over the workers in square tiles of rows x rows, tiles handed out
// dynamically (the triangle is uneven). rows(i, j0, j1, d) computes d[0 .. j1 - j0] for the pairs
// (i, j0 .. j1), j0 >= i, and returns false when a pair cannot be computed; each value goes to
// out[i][j] and out[j][i]. Every cell is computed by the same code whatever the number of
// workers, so the matrix does not depend on it. False when some pair failed: the loop stops
// early, and out is incomplete.
template <class Rows>
bool tiledpairs(TarrayDD& out, int n, Rows rows)
{
  newsquare(out, n);
  const int blocks = (n + kTileRows - 1) / kTileRows;
  std::vector<std::pair<int, int>> tiles;
  tiles.reserve(static_cast<std::size_t>(blocks) * (blocks + 1) / 2);
  for (int a = 0; a < blocks; ++a)
    for (int b = a; b < blocks; ++b) tiles.emplace_back(a, b);
  std::atomic<bool> failed{false};
  parallelfor(static_cast<int>(tiles.size()), [&](int t) {
    if (failed.load(std::memory_order_relaxed)) return;
    const auto [a, b] = tiles[static_cast<std::size_t>(t)];
    double d[kTileRows];
    const int ilast = std::min(n, (a + 1) * kTileRows), jfirst = b * kTileRows + 1, jlast = std::min(n, (b + 1) * kTileRows);
    for (int i = a * kTileRows + 1; i <= ilast; ++i) {
      const int j0 = std::max(i, jfirst);
      if (j0 > jlast) continue;
      if (!rows(i, j0, jlast, d)) {
        failed.store(true);
        return;
      }
      double* outi = out[static_cast<std::size_t>(i)].data();
      for (int j = j0; j <= jlast; ++j) {
        outi[j] = d[j - j0];
        out[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = d[j - j0];
      }
    }
  });
  return !failed.load();
}

} // namespace distanceinternal
