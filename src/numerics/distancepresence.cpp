// Presence-absence measures: a presence is a known value above 0.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

#include "numerics/distanceinternal.h"
#include "numerics/distances.h"
#include "numerics/random.h"

using namespace distanceinternal;

namespace {

struct Matches {
  int a = 0;  // present in both
  int b = 0;  // only in the first row
  int c = 0;  // only in the second row
};

// Each row as bits, 64 columns to a word: its presences, and its known values. Columns unknown in
// either row are left out of the counts; a presence is known, so "present in both" needs no test
// of knowing, and "only in one" asks the other row to be known there.
struct PresenceBits {
  int words = 0;
  std::vector<std::uint64_t> present, known;   // row i from (i - 1) * words

  PresenceBits(const TarrayDD& data, int n, int m) : words((m + 63) / 64)
  {
    const std::size_t size = static_cast<std::size_t>(n) * static_cast<std::size_t>(words);
    present.assign(size, 0);
    known.assign(size, 0);
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= m; ++k) {
        const double v = data[i][k];
        const std::size_t at = static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(words) + static_cast<std::size_t>((k - 1) / 64);
        const std::uint64_t bit = std::uint64_t{1} << ((k - 1) % 64);
        if (ismissing(v)) continue;
        known[at] |= bit;
        if (v > 0) present[at] |= bit;
      }
  }

  Matches pair(int i, int j) const
  {
    const std::uint64_t* pi = present.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(words);
    const std::uint64_t* pj = present.data() + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(words);
    const std::uint64_t* ki = known.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(words);
    const std::uint64_t* kj = known.data() + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(words);
    Matches s;
    for (int w = 0; w < words; ++w) {
      s.a += std::popcount(pi[w] & pj[w]);
      s.b += std::popcount(pi[w] & ~pj[w] & kj[w]);
      s.c += std::popcount(pj[w] & ~pi[w] & ki[w]);
    }
    return s;
  }
};

template <class Index>
void presencedistance(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing, Index index)
{
  Poll poll(keepgoing, err);
  const PresenceBits bits(data, n, m);
  tiledpairs(out, n, 6.0 * bits.words + 10, [&](int i, int j0, int j1, double* d) {
    for (int j = j0; j <= j1; ++j) d[j - j0] = index(bits.pair(i, j));
    return true;
  }, poll);
}

double dice(const Matches& s)
{
  const int t = 2 * s.a + s.b + s.c;
  return s.a + s.b + s.c > 0 ? 1 - 2.0 * s.a / t : 1;
}

double jaccard(const Matches& s)
{
  const int t = s.a + s.b + s.c;
  return t > 0 ? 1 - static_cast<double>(s.a) / t : 1;
}

double ochiai(const Matches& s)
{
  if (s.a + s.b <= 0 || s.a + s.c <= 0) return 1;
  return 1 - s.a / std::sqrt(static_cast<double>(s.a + s.b) * (s.a + s.c));
}

double kulczynski(const Matches& s)
{
  if (s.a + s.b <= 0 || s.a + s.c <= 0) return 1;
  return 1 - (static_cast<double>(s.a) / (s.a + s.b) + static_cast<double>(s.a) / (s.a + s.c)) / 2;
}

double simpson(const Matches& s)
{
  const int t = s.a + std::min(s.b, s.c);
  return t > 0 ? 1 - static_cast<double>(s.a) / t : 1;
}

// The column a uniform deviate falls into: the smallest k with u <= cumulative[k], else m. The
// cumulative frequencies never decrease, so that column is the one k with
// cumulative[k - 1] < u <= cumulative[k], whatever way it is found. A table of the first column
// reaching each stretch of 1/buckets gives a candidate that is checked exactly; when u and a
// column boundary share a stretch (or rounding of u * buckets misleads), a binary search over
// the stretch and its neighbours finds it instead.
class ColumnFinder {
public:
  ColumnFinder(const TarrayD& cumulative, int m) : f(cumulative.data()), m(m), buckets(8 * m + 8)
  {
    start.resize(static_cast<std::size_t>(buckets) + 1);
    int k = 1;
    for (int c = 0; c <= buckets; ++c) {
      const double threshold = static_cast<double>(c) / buckets;
      while (k <= m && f[k] < threshold) ++k;
      start[static_cast<std::size_t>(c)] = k;   // m + 1 when no column reaches the threshold
    }
  }

  // The candidate check inline, the search out of the way: it is the draw loop's common path.
  __attribute__((always_inline)) int operator()(double u) const
  {
    int b = static_cast<int>(u * buckets);
    if (b < 0) b = 0;
    if (b > buckets - 1) b = buckets - 1;
    const int candidate = start[static_cast<std::size_t>(b)];
    if (candidate <= m && u <= f[candidate] && (candidate == 1 || f[candidate - 1] < u)) return candidate;
    return search(u, b);
  }

private:
  __attribute__((noinline)) int search(double u, int b) const
  {
    const int lo = start[static_cast<std::size_t>(b > 0 ? b - 1 : 0)];
    const int hi = b + 2 <= buckets ? std::min(start[static_cast<std::size_t>(b) + 2], m) : m;
    if (lo > m) return m;
    const double* it = std::lower_bound(f + lo, f + hi + 1, u);
    return it == f + hi + 1 ? m : static_cast<int>(it - f);
  }

  const double* f;
  int m;
  int buckets;
  std::vector<int> start;
};

} // namespace

#define QARN_PRESENCE_MEASURE(name)                                                                      \
  void dist_##name(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool, const Keepgoing& keepgoing) \
  {                                                                                                      \
    presencedistance(data, out, n, m, err, keepgoing, name);                                             \
  }
QARN_PRESENCE_MEASURE(dice)
QARN_PRESENCE_MEASURE(jaccard)
QARN_PRESENCE_MEASURE(ochiai)
QARN_PRESENCE_MEASURE(kulczynski)
QARN_PRESENCE_MEASURE(simpson)
#undef QARN_PRESENCE_MEASURE

#define QARN_ONEMINUS_TWIN(name)                                                                         \
  void sim_##name(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet,              \
                  const Keepgoing& keepgoing)                                                           \
  {                                                                                                      \
    dist_##name(data, out, n, m, err, quiet, keepgoing);                                                 \
    if (err == 0) oneminuscells(out, n, err, keepgoing);                                                 \
  }
QARN_ONEMINUS_TWIN(dice)
QARN_ONEMINUS_TWIN(jaccard)
QARN_ONEMINUS_TWIN(ochiai)
QARN_ONEMINUS_TWIN(kulczynski)
QARN_ONEMINUS_TWIN(simpson)
QARN_ONEMINUS_TWIN(raupcrick)
#undef QARN_ONEMINUS_TWIN

// ---------------------------------------------------------------------------------------------
// Raup-Crick: how often two rows drawn at random, with their own numbers of presences and column
// weights proportional to the columns' frequencies, share fewer (or half: as many) columns than
// observed.

namespace {

// One pair's probability; with `poll` the replicates stop early when it says so (the value is then
// of no use).
double raupcrickpair(const TarrayDD& data, int m, int rowA, int rowB, int presA, int presB, const TarrayD& cumulative,
                     Poll* poll, double done)
{
  int observed = 0;
  for (int k = 1; k <= m; ++k) {
    const double a = data[rowA][k], b = data[rowB][k];
    if (!ismissing(a) && !ismissing(b) && a > 0 && b > 0) ++observed;
  }
  std::vector<int> histogram(static_cast<std::size_t>(presB) + 2, 0);
  const ColumnFinder drawcolumn(cumulative, m);
  std::vector<char> markA(static_cast<std::size_t>(m) + 1), markB(static_cast<std::size_t>(m) + 1);
  // Rejection sampling ends with certainty, unless rounding leaves a present column unreachable
  // (frequencies below 1e-7 at the top); the cap keeps such a pathological matrix from hanging.
  const long long maxAttempts = 1000000LL + 1000LL * m;
  // Some hundred thousand draws per pair: one lock for all of them.
  LibraryDraws draws;
  for (int rep = 0; rep < 1000; ++rep) {
    // A pair of rows with thousands of presences takes many draws.
    if (poll && rep % 64 == 63 && !(*poll)(done)) return 0;
    long long attempts = 0;
    std::fill(markA.begin(), markA.end(), 0);
    std::fill(markB.begin(), markB.end(), 0);
    for (int drawn = 0; drawn < presA && attempts < maxAttempts; ++attempts) {
      const int k = drawcolumn(draws.uniform());
      if (!markA[k]) {
        markA[k] = 1;
        ++drawn;
      }
    }
    int shared = 0;
    for (int drawn = 0; drawn < presB && attempts < maxAttempts; ++attempts) {
      const int k = drawcolumn(draws.uniform());
      if (!markB[k]) {
        markB[k] = 1;
        ++drawn;
        if (markA[k]) ++shared;
      }
    }
    ++histogram[static_cast<std::size_t>(shared) + 1];
  }
  double below = 0;
  for (int e = 1; e <= observed; ++e) below += histogram[e];
  // The shared count never exceeds presB, so observed + 1 is within the histogram.
  return (below + 0.5 * histogram[static_cast<std::size_t>(observed) + 1]) / 1000;
}

} // namespace

double raupcrickprob(const TarrayDD& data, int, int m, int rowA, int rowB, int presA, int presB,
                     const TarrayD& cumulative)
{
  return raupcrickpair(data, m, rowA, rowB, presA, presB, cumulative, nullptr, 0);
}

// The pairs are drawn in order from the one library stream, so they are not spread over threads:
// the poll is asked at every pair and within the replicates of one.
void dist_raupcrick(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool, const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  newsquare(out, n, &poll);
  if (poll.stopped()) return;
  double total = 0;
  TarrayD cumulative = newvector(m);
  std::vector<int> presences(static_cast<std::size_t>(n) + 1, 0);
  for (int r = 1; r <= n; ++r)
    for (int k = 1; k <= m; ++k)
      if (!ismissing(data[r][k]) && data[r][k] > 0) {
        ++presences[r];
        cumulative[k] += 1;
        total += 1;
      }
  // Without any presence no column is ever drawn; the frequencies stay 0 instead of 0/0.
  double running = 0;
  for (int k = 1; k <= m; ++k) {
    running += total > 0 ? cumulative[k] / total : 0;
    cumulative[k] = running;
  }
  for (int i = 1; i <= n; ++i) out[i][i] = 0;
  const double pairs = 0.5 * n * (n - 1.0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j < i; ++j) {
      const double done = (0.5 * (i - 1.0) * (i - 2.0) + (j - 1)) / pairs;
      if (!poll(done)) return;
      const bool jFewer = presences[j] < presences[i];
      const int rowB = jFewer ? j : i;
      const int rowA = jFewer ? i : j;
      const double p = raupcrickpair(data, m, rowA, rowB, presences[rowA], presences[rowB], cumulative, &poll, done);
      if (poll.stopped()) return;
      out[i][j] = 1 - p;
    }
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) out[i][j] = out[j][i];
}
