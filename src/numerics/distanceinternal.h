#pragma once
// Shared by the distance units only; not part of the library's interface.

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
