#include "numerics/distances.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// clang (the fuzzing build) will not pass the kernels' vectors between functions built for
// different units, so it builds the baseline kernels only; they give the same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#include <immintrin.h>
#define QARN_FMA_KERNELS 1
#endif

#include "numerics/binaryscale.h"
#include "numerics/cpudispatch.h"
#include "numerics/descriptive.h"
#include "numerics/distanceinternal.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/sorting.h"

using namespace distanceinternal;

namespace distanceinternal {

void fail(int& err, bool quiet, const char* text)
{
  if (!quiet) librarymessage(text);
  err = 1;
}

namespace {
template <class F>
void eachcell(TarrayDD& out, int n, int& err, const Keepgoing& keepgoing, F f)
{
  for (int i = 1; i <= n; ++i) {
    if (keepgoing && i % 64 == 0 && !keepgoing(1)) {
      err = 1;
      return;
    }
    for (int j = 1; j <= n; ++j) out[i][j] = f(out[i][j]);
  }
}
} // namespace

void negatecells(TarrayDD& out, int n, int& err, const Keepgoing& keepgoing)
{
  eachcell(out, n, err, keepgoing, [](double x) { return -x; });
}

void oneminuscells(TarrayDD& out, int n, int& err, const Keepgoing& keepgoing)
{
  eachcell(out, n, err, keepgoing, [](double x) { return 1.0 - x; });
}

void newsquare(TarrayDD& out, int n, Poll* poll)
{
  const std::size_t size = static_cast<std::size_t>(n < 0 ? 0 : n) + 1;
  // A matrix of this size already there is kept rather than given back and taken anew; only its row
  // and column 0 are cleared, since the pair loop writes all the other cells.
  bool reuse = out.size() == size;
  for (std::size_t r = 0; r < out.size() && reuse; ++r) reuse = out[r].size() == size;
  if (reuse) {
    std::fill(out[0].begin(), out[0].end(), 0.0);
    for (std::size_t r = 1; r < size; ++r) out[r][0] = 0;
    return;
  }
  out.assign(size, TarrayD());
  constexpr int chunk = 64;
  // Fresh memory costs about a step a cell to fault in and clear.
  parallelfor(
      static_cast<int>((size + chunk - 1) / chunk),
      [&](int c) {
        const std::size_t last = std::min(size, static_cast<std::size_t>(c + 1) * chunk);
        // Faulting in a matrix of thousands of rows takes seconds: a stop leaves the rest empty.
        if (poll && !(*poll)(0)) return;
        for (std::size_t r = static_cast<std::size_t>(c) * chunk; r < last; ++r) out[r].assign(size, 0.0);
      },
      static_cast<double>(chunk) * static_cast<double>(size));
}

void zerotile(TarrayDD& out, int i0, int i1, int j0, int j1)
{
  for (int i = i0; i <= i1; ++i)
    for (int j = j0; j <= j1; ++j) out[i][j] = out[j][i] = 0;
}

} // namespace distanceinternal

namespace {

// The sum of squared or absolute differences over the columns known in both rows, and their
// number.
template <bool Squared>
double differencesum(const TarrayD& x, const TarrayD& y, int m, int& count)
{
  const double* a = x.data();
  const double* b = y.data();
  double s = 0;
  int c = 0;
  for (int k = 1; k <= m; ++k) {
    if (a[k] == MISSING_VALUE || b[k] == MISSING_VALUE) continue;
    const double d = a[k] - b[k];
    s += Squared ? d * d : std::fabs(d);
    ++c;
  }
  count = c;
  return s;
}

// Vectors wider than the baseline's registers only live inside this file's inline kernels.
#pragma GCC diagnostic ignored "-Wpsabi"

// One double per pair: every lane adds its terms in column order, as the loop over one pair does,
// so the kernels give that loop's values to the bit. A panel is two vectors of four lanes, which
// keeps enough independent sums in flight for the adder.
constexpr int kPanel = 8;
typedef double v4 __attribute__((vector_size(32)));
typedef long long v4bits __attribute__((vector_size(32)));

inline v4 load4(const double* p)
{
  v4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline v4 abs4(v4 v) { return reinterpret_cast<v4>(reinterpret_cast<v4bits>(v) & 0x7fffffffffffffffLL); }

// The kernels: row a against the kPanel rows of panel p over w packed columns, one sum per lane,
// in copies for AVX2 and the baseline (numerics/cpudispatch.h; clang, which builds the fuzzers,
// gets the baseline alone: it refuses vectors that cross its baseline ABI in the helpers above).
#define QARN_KERNEL QARN_AVX2_CLONES __attribute__((noinline))
#define QARN_SUMLANES(TERM)                                                                        \
  v4 lo = {}, hi = {};                                                                             \
  for (int k = 0; k < w; ++k) {                                                                    \
    const double x = a[k];                                                                         \
    {                                                                                              \
      const v4 y = load4(p + kPanel * k);                                                          \
      lo += TERM;                                                                                  \
    }                                                                                              \
    {                                                                                              \
      const v4 y = load4(p + kPanel * k + 4);                                                      \
      hi += TERM;                                                                                  \
    }                                                                                              \
  }                                                                                                \
  std::memcpy(out, &lo, sizeof lo);                                                                \
  std::memcpy(out + 4, &hi, sizeof hi);

QARN_KERNEL void scaleddifferences(const double* a, const double* p, int w, const double* scale, double* out)
{
  QARN_SUMLANES(abs4(x - y) * scale[k])
}

QARN_KERNEL void products(const double* a, const double* p, int w, double* out)
{
  QARN_SUMLANES(x * y)
}

#undef QARN_SUMLANES

#undef QARN_KERNEL

// The rows packed for the kernels of complete pairs: the chosen columns of each row, and the same
// values kPanel rows at a time (panel g holds rows kPanel g + 1 .. kPanel (g + 1), interleaved
// column by column), so one pass over a row's columns serves kPanel pairs.
struct PackedRows {
  int n = 0;
  int width = 0;                 // packed columns
  std::vector<char> complete;    // [1..n]: no missing value in columns 1..m
  std::vector<int> gapsupto;     // [0..n]: rows with a gap among rows 1..j
  LargeBlock rows;               // row i from (i - 1) * width; none when all columns are packed
  LargeBlock panels;             // panel g from g * width * kPanel
  std::vector<const double*> rowstart;   // [1..n]: row i's packed columns

  PackedRows(const TarrayDD& data, int n_, int m, const std::vector<int>& columns)
      : n(n_), width(static_cast<int>(columns.size())), complete(static_cast<std::size_t>(n_) + 1, 0),
        gapsupto(static_cast<std::size_t>(n_) + 1, 0), rowstart(static_cast<std::size_t>(n_) + 1, nullptr)
  {
    const std::size_t w = columns.size();
    // All columns in order are the rows themselves, which need no copy. Every cell of the blocks is
    // written below, so they are not cleared first.
    bool all = true;
    for (std::size_t c = 0; c < w && all; ++c) all = columns[c] == static_cast<int>(c) + 1;
    const std::size_t panelcount = static_cast<std::size_t>((n + kPanel - 1) / kPanel);
    if (!all) rows = largeblock(static_cast<std::size_t>(n) * w);
    panels = largeblock(panelcount * w * kPanel);
    for (int i = 1; i <= n; ++i) {
      const TarrayD& x = data[static_cast<std::size_t>(i)];
      // Without columns there is nothing in common: such pairs are the loops' to judge.
      bool known = m >= 1;
      for (int k = 1; k <= m && known; ++k) known = !ismissing(x[static_cast<std::size_t>(k)]);
      complete[static_cast<std::size_t>(i)] = known;
      gapsupto[static_cast<std::size_t>(i)] = gapsupto[static_cast<std::size_t>(i - 1)] + (known ? 0 : 1);
      double* panel = panels.get() + static_cast<std::size_t>((i - 1) / kPanel) * w * kPanel + static_cast<std::size_t>((i - 1) % kPanel);
      for (std::size_t c = 0; c < w; ++c) panel[kPanel * c] = x[static_cast<std::size_t>(columns[c])];
      if (all) {
        rowstart[static_cast<std::size_t>(i)] = x.data() + 1;
        continue;
      }
      double* row = rows.get() + static_cast<std::size_t>(i - 1) * w;
      for (std::size_t c = 0; c < w; ++c) row[c] = x[static_cast<std::size_t>(columns[c])];
      rowstart[static_cast<std::size_t>(i)] = row;
    }
    // The lanes of the last panel beyond row n.
    for (std::size_t r = static_cast<std::size_t>(n); r < panelcount * kPanel; ++r) {
      double* panel = panels.get() + (r / kPanel) * w * kPanel + r % kPanel;
      for (std::size_t c = 0; c < w; ++c) panel[kPanel * c] = 0;
    }
  }

  // Whether rows j0 .. j1 are all complete.
  bool allcomplete(int j0, int j1) const { return gapsupto[static_cast<std::size_t>(j1)] == gapsupto[static_cast<std::size_t>(j0 - 1)]; }
  const double* row(int i) const { return rowstart[static_cast<std::size_t>(i)]; }
  const double* panel(int g) const { return panels.get() + static_cast<std::size_t>(g) * panelstride(); }
  std::size_t panelstride() const { return static_cast<std::size_t>(width) * kPanel; }
};

// The wide kernels: one row against several panels in one pass, so that enough independent sums
// are in flight to keep every floating-point unit busy, and the pairs' last steps taken four lanes
// at a time. Each lane still adds its terms in column order, nothing fused, so these kernels too
// give the loop's values to the bit.
//
// How they add: with FMA, some adds are issued as fma(a, 1, b), which rounds exactly as a + b but
// runs on the multiply units that these kernels otherwise leave idle. No product is fused with a
// sum: the file is built without contraction.
struct BaselineOps {
  static v4 fusedadd(v4 a, v4 b) { return a + b; }
  static v4 sqrt(v4 v)
  {
    for (int l = 0; l < 4; ++l) v[l] = std::sqrt(v[l]);
    return v;
  }
};

#ifdef QARN_FMA_KERNELS
struct FmaOps {
  __attribute__((target("avx2,fma"))) static v4 fusedadd(v4 a, v4 b)
  {
    return reinterpret_cast<v4>(_mm256_fmadd_pd(reinterpret_cast<__m256d>(a), _mm256_set1_pd(1.0), reinterpret_cast<__m256d>(b)));
  }
  __attribute__((target("avx2,fma"))) static v4 sqrt(v4 v) { return reinterpret_cast<v4>(_mm256_sqrt_pd(reinterpret_cast<__m256d>(v))); }
};
#endif

// The terms of a measure: add(x, y, s, odd) adds one column's terms to four lanes' sums s (odd:
// every other vector of sums); finish turns the sums into the pairs' values. kWide panels per pass
// keep the sums in registers.

// Euclidean and Manhattan: the sum of squared or absolute differences, rescaled as the loop over
// the common columns rescales it (here by m over m columns). Half the sums go to the multiply
// units, so that adders and multipliers carry three operations per term between them.
template <bool Squared>
struct DifferenceTerms {
  static constexpr int kSums = 1;
  static constexpr int kWide = 4;
  double m;

  template <class Ops>
  static void add(v4 x, v4 y, v4* s, bool odd)
  {
    const v4 d = x - y;
    const v4 t = Squared ? d * d : abs4(d);
    s[0] = odd ? Ops::fusedadd(t, s[0]) : s[0] + t;
  }
  template <class Ops>
  void finish(const v4* s, double* out) const
  {
    v4 v = m * s[0] / m;
    if (Squared) v = Ops::sqrt(v);
    std::memcpy(out, &v, sizeof v);
  }
};

// Bray-Curtis: the sums of absolute differences and of the pairs' values. Of the four additions
// and subtractions of a term, the two of the sum of values go to the multiply units.
struct BrayCurtisTerms {
  static constexpr int kSums = 2;
  static constexpr int kWide = 2;

  template <class Ops>
  static void add(v4 x, v4 y, v4* s, bool)
  {
    s[0] += abs4(x - y);
    s[1] = Ops::fusedadd(Ops::fusedadd(x, y), s[1]);
  }
  template <class Ops>
  void finish(const v4* s, double* out) const
  {
    const v4 zero = {}, one = {1, 1, 1, 1};
    v4 d = s[0] / s[1];
    d = s[1] == 0 ? zero : d;
    d = d > 1 ? one : d;
    std::memcpy(out, &d, sizeof d);
  }
};

// Row a against the P panels from p, panel q at p + q * stride, over w packed columns: the values
// of the pairs go to out, kPanel per panel.
template <int P, class Terms, class Ops>
inline void rowpanels(const Terms& terms, const double* a, const double* p, std::size_t stride, int w, double* out)
{
  v4 s[2 * P][Terms::kSums] = {};
  for (int k = 0; k < w; ++k) {
    const v4 x = {a[k], a[k], a[k], a[k]};
#pragma GCC unroll 8
    for (int h = 0; h < 2 * P; ++h)
      Terms::template add<Ops>(x, load4(p + (h / 2) * stride + kPanel * k + 4 * (h % 2)), s[h], h % 2 == 1);
  }
#pragma GCC unroll 8
  for (int h = 0; h < 2 * P; ++h) terms.template finish<Ops>(s[h], out + 4 * h);
}

template <class Terms, class Ops>
inline void rowagainstpanels(const Terms& terms, const double* a, const double* p, std::size_t stride, int w, int panels, double* out)
{
  int q = 0;
  for (; q + Terms::kWide <= panels; q += Terms::kWide)
    rowpanels<Terms::kWide, Terms, Ops>(terms, a, p + q * stride, stride, w, out + kPanel * q);
  for (; q < panels; ++q) rowpanels<1, Terms, Ops>(terms, a, p + q * stride, stride, w, out + kPanel * q);
}

// flatten: the kernel with all it calls compiled into one function for the chosen units.
template <class Terms>
__attribute__((flatten, noinline)) void baselinerow(const Terms& terms, const double* a, const double* p, std::size_t stride, int w, int panels, double* out)
{
  rowagainstpanels<Terms, BaselineOps>(terms, a, p, stride, w, panels, out);
}

#ifdef QARN_FMA_KERNELS
template <class Terms>
__attribute__((target("avx2,fma"), flatten, noinline)) void fmarow(const Terms& terms, const double* a, const double* p, std::size_t stride, int w, int panels, double* out)
{
  rowagainstpanels<Terms, FmaOps>(terms, a, p, stride, w, panels, out);
}
#endif

// Row i against the rows of panels g0 .. g1 - 1, kPanel values per panel to out; AVX2 with FMA
// where the processor has them.
template <class Terms>
void widekernel(const Terms& terms, const PackedRows& packed, int i, int g0, int g1, double* out)
{
#ifdef QARN_FMA_KERNELS
  static const bool fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (fma) {
    fmarow(terms, packed.row(i), packed.panel(g0), packed.panelstride(), packed.width, g1 - g0, out);
    return;
  }
#endif
  baselinerow(terms, packed.row(i), packed.panel(g0), packed.panelstride(), packed.width, g1 - g0, out);
}

std::vector<int> allcolumns(int m)
{
  std::vector<int> c(static_cast<std::size_t>(m < 0 ? 0 : m));
  for (int k = 1; k <= m; ++k) c[static_cast<std::size_t>(k - 1)] = k;
  return c;
}

// The rows function of tiledpairs for a measure with a kernel for complete pairs:
// lanes(i, g0, g1, v) fills v with the values of row i against the rows of panels g0 .. g1 - 1,
// kPanel per panel (lanes of rows beyond n, or with gaps, are ignored); gap(i, j, d) is the
// measure's loop over the columns known in both rows and returns false when the pair cannot be
// computed. The rows of a tile lie in whole panels.
template <class Lanes, class Gap>
auto completeorgap(const PackedRows& packed, Lanes lanes, Gap gap)
{
  static_assert(kTileRows % kPanel == 0);
  return [&packed, lanes, gap](int i, int j0, int j1, double* d) {
    const char* complete = packed.complete.data();
    double v[kTileRows];
    if (complete[i] && packed.allcomplete(j0, j1)) {
      const int g0 = (j0 - 1) / kPanel;
      lanes(i, g0, (j1 - 1) / kPanel + 1, v);
      std::copy(v + (j0 - 1 - kPanel * g0), v + (j1 - kPanel * g0), d);
      return true;
    }
    // The kernel spans the panels from the first to the last complete row of the range.
    int first = 0, last = 0;
    if (complete[i])
      for (int j = j0; j <= j1; ++j)
        if (complete[j]) {
          if (first == 0) first = j;
          last = j;
        }
    const int g0 = (first - 1) / kPanel;
    if (first > 0) lanes(i, g0, (last - 1) / kPanel + 1, v);
    for (int j = j0; j <= j1; ++j) {
      if (first > 0 && complete[j]) d[j - j0] = v[j - kPanel * g0 - 1];
      else if (!gap(i, j, d[j - j0])) return false;
    }
    return true;
  };
}

// The lanes function of completeorgap for a kernel of one panel: lanes(i, g, v) for each panel.
template <class Lanes>
auto panelbypanel(Lanes lanes)
{
  return [lanes](int i, int g0, int g1, double* v) {
    for (int g = g0; g < g1; ++g) lanes(i, g, v + kPanel * (g - g0));
  };
}

// A cell of a user-supplied block; one outside the block reads as missing rather than out of range.
double usercell(const TarrayDD& data, int i, int j)
{
  if (i < 0 || j < 0 || i >= static_cast<int>(data.size()) || j >= static_cast<int>(data[i].size()))
    return MISSING_VALUE;
  return data[i][j];
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Euclidean and Manhattan rescale a sum over fewer than m columns up to m columns.

namespace {

template <bool Squared>
void differenceunscaled(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, Poll& poll)
{
  const PackedRows packed(data, n, m, allcolumns(m));
  const DifferenceTerms<Squared> terms{static_cast<double>(m)};
  auto lanes = [&](int i, int g0, int g1, double* v) { widekernel(terms, packed, i, g0, g1, v); };
  auto gap = [&](int i, int j, double& d) {
    int count = 0;
    const double s = differencesum<Squared>(data[i], data[j], m, count);
    if (count == 0) return false;
    d = Squared ? std::sqrt(m * s / count) : m * s / count;
    return true;
  };
  if (!tiledpairs(out, n, m + 10.0, completeorgap(packed, lanes, gap), poll) && !poll.stopped())
    fail(err, false, kNoCommonValues);
}

// Euclidean distances of values beyond about 2^300 or below 2^-300 are taken on the values times a
// power of two and given back: their squared differences would overflow or vanish. Values of
// ordinary size are taken as they are, to the same bits.
template <bool Squared>
void differencedistance(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  if constexpr (Squared) {
    double big = 0;
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= m; ++k)
        if (!ismissing(data[i][k]) && std::isfinite(data[i][k])) big = std::max(big, std::fabs(data[i][k]));
    const double f = sumscale(big);
    if (f != 1) {
      TarrayDD scaled = data;
      for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= m; ++k)
          if (!ismissing(scaled[i][k])) scaled[i][k] *= f;
      differenceunscaled<Squared>(scaled, out, n, m, err, poll);
      if (err == 0 && static_cast<int>(out.size()) > n)
        for (int i = 1; i <= n; ++i) {
          if (i % 64 == 0 && !poll(1)) return;
          for (int j = 1; j <= n; ++j) out[i][j] /= f;
        }
      return;
    }
  }
  differenceunscaled<Squared>(data, out, n, m, err, poll);
}

} // namespace

void dist_euclidean(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing)
{
  differencedistance<true>(data, out, n, m, err, keepgoing);
}

void sim_euclidean(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing)
{
  dist_euclidean(data, out, n, m, err, keepgoing);
  if (err == 0) negatecells(out, n, err, keepgoing);
}

// A pair with nothing in common has no Manhattan distance either: it fails like Euclidean
// instead of dividing 0 by 0.
void dist_manhattan(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing)
{
  differencedistance<false>(data, out, n, m, err, keepgoing);
}

void sim_manhattan(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing)
{
  dist_manhattan(data, out, n, m, err, keepgoing);
  if (err == 0) negatecells(out, n, err, keepgoing);
}

// ---------------------------------------------------------------------------------------------
// Gower: mean range-scaled difference over the common columns.

void distanceinternal::gower(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool nanpairs,
                             const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  TarrayD range = newvector(m);
  for (int k = 1; k <= m; ++k) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (int r = 1; r <= n; ++r) {
      const double v = data[r][k];
      if (ismissing(v)) continue;
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    range[k] = hi >= lo ? hi - lo : 0;
  }
  // A column of one value adds nothing, so the kernel leaves it out; the count stays m.
  std::vector<int> varying;
  for (int k = 1; k <= m; ++k)
    if (range[k] != 0) varying.push_back(k);
  const PackedRows packed(data, n, m, varying);
  // Multiplying by the reciprocal range, in both loops, spares a division per term; it moves a term
  // by at most one rounding.
  TarrayD inverse = newvector(m);
  for (int k = 1; k <= m; ++k) inverse[k] = range[k] != 0 ? 1.0 / range[k] : 0.0;
  std::vector<double> scale(varying.size());
  for (std::size_t c = 0; c < varying.size(); ++c) scale[c] = inverse[varying[c]];
  auto lanes = [&](int i, int g, double* v) {
    double sum[kPanel];
    scaleddifferences(packed.row(i), packed.panel(g), packed.width, scale.data(), sum);
    for (int l = 0; l < kPanel; ++l) v[l] = sum[l] / m;
  };
  auto gap = [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    double sum = 0;
    int count = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      ++count;
      if (range[k] != 0) sum += std::fabs(x[k] - y[k]) * inverse[k];
    }
    if (count == 0) {
      if (!nanpairs) return false;
      d = std::nan("");
      return true;
    }
    d = sum / count;
    return true;
  };
  if (!tiledpairs(out, n, m + 10.0, completeorgap(packed, panelbypanel(lanes), gap), poll) && !poll.stopped())
    fail(err, quiet, kNoCommonValues);
}

void dist_gower(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  gower(data, out, n, m, err, quiet, false, keepgoing);
}

void sim_gower(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  dist_gower(data, out, n, m, err, quiet, keepgoing);
  if (err == 0) negatecells(out, n, err, keepgoing);
}

// ---------------------------------------------------------------------------------------------
// Chord and cosine: norms over the common columns, so they depend on the pair.

namespace {

// The rows for the measures whose value does not depend on either row's scale (chord, cosine,
// Morisita): where some row's values lie beyond about 2^250 or below 2^-250, so that the product
// of two rows' sums of squares would overflow or vanish, every row times the power of two that
// brings its largest value near 1 (in `copy`); else the data themselves. Exact, so each value is
// the same to the bit wherever nothing overflowed.
const TarrayDD& rowsnearone(const TarrayDD& data, int n, int m, TarrayDD& copy)
{
  std::vector<double> unit(static_cast<std::size_t>(n) + 1, 1.0);
  bool needed = false;
  for (int i = 1; i <= n; ++i) {
    double big = 0;
    for (int k = 1; k <= m; ++k)
      if (!ismissing(data[i][k]) && std::isfinite(data[i][k])) big = std::max(big, std::fabs(data[i][k]));
    unit[static_cast<std::size_t>(i)] = binaryscale(big);
    needed = needed || (big > 0 && (big > 0x1p250 || big < 0x1p-250));
  }
  if (!needed) return data;
  copy = data;
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= m; ++k)
      if (!ismissing(copy[i][k])) copy[i][k] *= unit[static_cast<std::size_t>(i)];
  return copy;
}

} // namespace

void dist_chord(const TarrayDD& values, TarrayDD& out, int n, int m, int& err, bool, const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  TarrayDD copy;
  const TarrayDD& data = rowsnearone(values, n, m, copy);
  out = newmatrix(n, n);
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    double sx = 0, sy = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      sx += x[k] * x[k];
      sy += y[k] * y[k];
    }
    if (!(sx * sy > 0)) {
      d = 1;
      return true;
    }
    const double nx = std::sqrt(sx), ny = std::sqrt(sy);
    double s = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      const double diff = x[k] / nx - y[k] / ny;
      s += diff * diff;
    }
    d = std::sqrt(s);
    return true;
  }, poll);
}

void sim_chord(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  dist_chord(data, out, n, m, err, quiet, keepgoing);
  if (err == 0) negatecells(out, n, err, keepgoing);
}

void dist_cosine(const TarrayDD& values, TarrayDD& out, int n, int m, int& err, bool, const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  TarrayDD copy;
  const TarrayDD& data = rowsnearone(values, n, m, copy);
  const PackedRows packed(data, n, m, allcolumns(m));
  // Over all columns the sums of squares belong to the rows.
  std::vector<double> squares(static_cast<std::size_t>(n) + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    if (!packed.complete[i]) continue;
    double sx = 0;
    for (int k = 1; k <= m; ++k) sx += data[i][k] * data[i][k];
    squares[i] = sx;
  }
  auto cell = [](double p, double sx, double sy) {
    const double d = sx * sy > 0 ? 1 - p / std::sqrt(sx * sy) : 1;
    return d > 1 ? 1.0 : d;
  };
  auto lanes = [&](int i, int g, double* v) {
    double p[kPanel];
    products(packed.row(i), packed.panel(g), packed.width, p);
    for (int l = 0; l < kPanel; ++l) {
      const int j = std::min(n, kPanel * g + l + 1);
      v[l] = cell(p[l], squares[i], squares[j]);
    }
  };
  auto gap = [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    double p = 0, sx = 0, sy = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      p += x[k] * y[k];
      sx += x[k] * x[k];
      sy += y[k] * y[k];
    }
    d = cell(p, sx, sy);
    return true;
  };
  tiledpairs(out, n, m + 10.0, completeorgap(packed, panelbypanel(lanes), gap), poll);
}

void sim_cosine(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  dist_cosine(data, out, n, m, err, quiet, keepgoing);
  if (err == 0) oneminuscells(out, n, err, keepgoing);
}

void dist_braycurtis(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool, const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  const PackedRows packed(data, n, m, allcolumns(m));
  // As BrayCurtisTerms::finish, which must agree.
  auto cell = [](double num, double den) {
    const double d = den == 0 ? 0 : num / den;
    return d > 1 ? 1.0 : d;
  };
  auto lanes = [&](int i, int g0, int g1, double* v) { widekernel(BrayCurtisTerms{}, packed, i, g0, g1, v); };
  auto gap = [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    double num = 0, den = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      num += std::fabs(x[k] - y[k]);
      den += x[k] + y[k];
    }
    d = cell(num, den);
    return true;
  };
  tiledpairs(out, n, m + 10.0, completeorgap(packed, lanes, gap), poll);
}

void sim_braycurtis(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  dist_braycurtis(data, out, n, m, err, quiet, keepgoing);
  if (err == 0) oneminuscells(out, n, err, keepgoing);
}

// ---------------------------------------------------------------------------------------------
// Overlap indices.

void dist_morisita(const TarrayDD& values, TarrayDD& out, int n, int m, int& err, bool, const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  TarrayDD copy;
  const TarrayDD& data = rowsnearone(values, n, m, copy);
  // Totals and lambda of each row over all its own known values, not only the common ones.
  TarrayD total = newvector(n), lambda = newvector(n);
  for (int r = 1; r <= n; ++r) {
    double s = 0, s2 = 0;
    for (int k = 1; k <= m; ++k) {
      const double v = data[r][k];
      if (ismissing(v)) continue;
      s += v;
      s2 += v * v;
    }
    total[r] = s;
    lambda[r] = s * s == 0 ? 0 : s2 / (s * s);
  }
  const PackedRows packed(data, n, m, allcolumns(m));
  auto cell = [&](int i, int j, double p) {
    const double t = total[i] * total[j] * (lambda[i] + lambda[j]);
    return t == 0 ? 1 : 1 - 2 * p / t;
  };
  auto lanes = [&](int i, int g, double* v) {
    double p[kPanel];
    products(packed.row(i), packed.panel(g), packed.width, p);
    for (int l = 0; l < kPanel; ++l) v[l] = cell(i, std::min(n, kPanel * g + l + 1), p[l]);
  };
  auto gap = [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    double p = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      p += x[k] * y[k];
    }
    d = cell(i, j, p);
    return true;
  };
  tiledpairs(out, n, m + 10.0, completeorgap(packed, panelbypanel(lanes), gap), poll);
}

void sim_morisita(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  dist_morisita(data, out, n, m, err, quiet, keepgoing);
  if (err == 0) oneminuscells(out, n, err, keepgoing);
}

// Horn's index takes its totals, like everything else, over the columns known in both rows, so
// a missing value never enters as a count; the totals are kept as doubles, so large counts do
// not overflow. With complete rows this is the classic index.
void dist_horn(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool, const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  out = newmatrix(n, n);
  auto xlogx = [](double v) { return v * std::log(v); };
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    double ni = 0, nj = 0, hi = 0, hj = 0, hij = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      if (x[k] > 0) {
        ni += std::trunc(x[k]);
        hi += xlogx(x[k]);
      }
      if (y[k] > 0) {
        nj += std::trunc(y[k]);
        hj += xlogx(y[k]);
      }
      const double s = x[k] + y[k];
      if (s > 0) hij += xlogx(s);
    }
    if (ni <= 0 || nj <= 0) {
      d = 1;
      return true;
    }
    const double w = xlogx(ni + nj) - xlogx(ni) - xlogx(nj);
    d = w <= 0 ? 1 : 1 - (hij - hi - hj) / w;
    return true;
  }, poll);
}

void sim_horn(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  dist_horn(data, out, n, m, err, quiet, keepgoing);
  if (err == 0) oneminuscells(out, n, err, keepgoing);
}

// ---------------------------------------------------------------------------------------------
// Correlations.

namespace {

// z[0..count-1]: the deviations of v[0..count-1] from their mean, times a power of two and divided
// by their length; the same bits for a complete row and for the common columns of a pair.
void unitdeviations(const double* v, int count, double* z)
{
  const double mean = meanof(v, count);
  double big = 0;
  for (int k = 0; k < count; ++k) big = std::max(big, std::fabs(v[k] - mean));
  const double f = binaryscale(big);
  double ss = 0;
  for (int k = 0; k < count; ++k) {
    z[k] = (v[k] - mean) * f;
    ss += z[k] * z[k];
  }
  const double length = std::sqrt(ss);
  for (int k = 0; k < count; ++k) z[k] /= length;
}

} // namespace

void dist_correlation(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool, const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  // Each complete row as its deviations from its mean, times a power of two and divided by their
  // length, so that a pair's correlation is the sum of their products: taken about the means, and
  // at unit size, never as sum x y - sum x sum y / m of raw sums, which an offset of the rows fills
  // (rows + 1e9 lost a tenth of the distance), nor of squares that overflow or vanish. Rows with
  // gaps stay as they are for the pair loop.
  TarrayDD unit(static_cast<std::size_t>(n) + 1);
  std::vector<char> varies(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i) {
    // Normalising thousands of wide rows takes a while.
    if (i % 64 == 0 && !poll(0)) return;
    const TarrayD& x = data[i];
    TarrayD& z = unit[static_cast<std::size_t>(i)];
    z.assign(x.begin(), x.begin() + m + 1);
    bool complete = true;
    for (int k = 1; k <= m && complete; ++k) complete = !ismissing(x[k]);
    if (!complete || m < 2) continue;
    // A constant row has no correlation; tested exactly, since the rounded mean of equal values
    // can leave a spurious tiny deviation.
    for (int k = 2; k <= m; ++k)
      if (x[k] != x[1]) varies[i] = 1;
    if (varies[i]) unitdeviations(x.data() + 1, m, z.data() + 1);
    else std::fill(z.begin() + 1, z.end(), 0.0);
  }
  const PackedRows packed(unit, n, m, allcolumns(m));
  auto lanes = [&](int i, int g, double* v) {
    double p[kPanel];
    products(packed.row(i), packed.panel(g), packed.width, p);
    for (int l = 0; l < kPanel; ++l) {
      const int j = std::min(n, kPanel * g + l + 1);
      v[l] = 1;
      if (i == j) v[l] = 0;
      else if (m >= 2 && varies[i] && varies[j]) v[l] = 1 - std::clamp(p[l], -1.0, 1.0);
    }
  };
  auto gap = [&](int i, int j, double& d) {
    d = 1;
    if (i == j) {
      d = 0;
      return true;
    }
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    std::vector<double> a, b;
    a.reserve(static_cast<std::size_t>(m));
    b.reserve(static_cast<std::size_t>(m));
    bool xvaries = false, yvaries = false;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      if (!a.empty()) {
        xvaries = xvaries || x[k] != a.front();
        yvaries = yvaries || y[k] != b.front();
      }
      a.push_back(x[k]);
      b.push_back(y[k]);
    }
    const int count = static_cast<int>(a.size());
    if (count < 2 || !xvaries || !yvaries) return true;
    unitdeviations(a.data(), count, a.data());
    unitdeviations(b.data(), count, b.data());
    double p = 0;
    for (int k = 0; k < count; ++k) p += a[static_cast<std::size_t>(k)] * b[static_cast<std::size_t>(k)];
    d = 1 - std::clamp(p, -1.0, 1.0);
    return true;
  };
  tiledpairs(out, n, m + 10.0, completeorgap(packed, panelbypanel(lanes), gap), poll);
}

void sim_correlation(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  dist_correlation(data, out, n, m, err, quiet, keepgoing);
  if (err == 0) oneminuscells(out, n, err, keepgoing);
}

// Spearman's coefficient with tie corrections. A row's ranks do not depend on the row it is
// compared with (missing values take the row's mean, no pairwise skipping), so each row is ranked
// once; the rank differences are multiples of 1/2, so the sum of their squares is exact and the
// coefficient equals a pair-by-pair computation.
void dist_rho(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool, const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  out = newmatrix(n, n);
  TarrayDD ranks = newmatrix(n, m);
  TarrayD ties = newvector(n);
  TarrayD values = newvector(m), index = newvector(m);
  for (int r = 1; r <= n; ++r) {
    // Ranking thousands of wide rows takes seconds.
    if (r % 64 == 0 && !poll(0)) return;
    TarrayD row = newvector(m);
    for (int k = 1; k <= m; ++k) row[k] = data[r][k];
    const double mean = meanknown(row);   // 0 for a row without known values: it ranks as constant
    for (int k = 1; k <= m; ++k) {
      values[k] = ismissing(row[k]) ? mean : row[k];
      index[k] = k;
    }
    sortvector2(m, values, index);
    double s = 0;
    rankties(m, values, s);
    for (int k = 1; k <= m; ++k) ranks[r][static_cast<int>(index[k])] = values[k];
    ties[r] = s;
  }
  const double e = static_cast<double>(m) * m * m - m;
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    double dsum = 0;
    for (int k = 1; k <= m; ++k) {
      const double diff = ranks[i][k] - ranks[j][k];
      dsum += diff * diff;
    }
    double rs = 0;
    if (e > 0) {
      const double fac = (1 - ties[i] / e) * (1 - ties[j] / e);
      if (fac != 0) rs = (1 - 6 / e * (dsum + (ties[i] + ties[j]) / 12)) / std::sqrt(fac);
    }
    d = 1 - rs;
    return true;
  }, poll);
}

void sim_rho(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, const Keepgoing& keepgoing)
{
  dist_rho(data, out, n, m, err, quiet, keepgoing);
  if (err == 0) oneminuscells(out, n, err, keepgoing);
}

// ---------------------------------------------------------------------------------------------
// Matrices the user supplies.

void dist_userdist(const TarrayDD& data, TarrayDD& out, int n, int)
{
  out = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) out[i][j] = usercell(data, i, j);
}

void sim_userdist(const TarrayDD& data, TarrayDD& out, int n, int)
{
  out = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) out[i][j] = -usercell(data, i, j);
}

void dist_usersim(const TarrayDD& data, TarrayDD& out, int n, int)
{
  out = newmatrix(n, n);
  const double top = usercell(data, 1, 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) out[i][j] = top - usercell(data, i, j);
}

void sim_usersim(const TarrayDD& data, TarrayDD& out, int n, int)
{
  out = newmatrix(n, n);
  const double top = usercell(data, 1, 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) out[i][j] = usercell(data, i, j) - top;
}
