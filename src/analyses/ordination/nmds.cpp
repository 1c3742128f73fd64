#include "analyses/ordination/nmds.h"

#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <exception>
#include <mutex>
#include <thread>
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "analyses/ordination/pco.h"
#include "numerics/descriptive.h"
#include "numerics/eigenleading.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/linsolve.h"
#include "numerics/numbers.h"
#include "numerics/radixsort.h"
#include "numerics/random.h"
#include "numerics/threadcontext.h"
#include "workbench/cellgrid.h"
#include "workbench/readers.h"

namespace nmds {

namespace {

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

  // The pending segments: the larger part is stacked, so the depth stays below log2(N) + 1.
  std::array<int, 64> IL{}, IU{};
  int M = 1, I = 1, J = NN, K = 0, L = 0, IJ = 0, LM = 0, LMT = 0;
  double R = 0.375;

L30:
  if (I == J) goto L80;
  if (R <= 0.5898437)
    R = R + 3.90625e-2;
  else
    R = R - 0.21875;

L40:
  K = I;
  // A central element, saved in LM.
  IJ = I + static_cast<int>((J - I) * R);
  LM = IPERM[IJ];
  if (X[IPERM[I]] > X[LM]) {
    IPERM[IJ] = IPERM[I];
    IPERM[I] = LM;
    LM = IPERM[IJ];
  }
  L = J;
  if (X[IPERM[J]] < X[LM]) {
    IPERM[IJ] = IPERM[J];
    IPERM[J] = LM;
    LM = IPERM[IJ];
    if (X[IPERM[I]] > X[LM]) {
      IPERM[IJ] = IPERM[I];
      IPERM[I] = LM;
      LM = IPERM[IJ];
    }
  }
  goto L60;
L50:
  LMT = IPERM[L];
  IPERM[L] = IPERM[K];
  IPERM[K] = LMT;
L60:
  L = L - 1;
  if (X[IPERM[L]] > X[LM]) goto L60;
L70:
  K = K + 1;
  if (X[IPERM[K]] < X[LM]) goto L70;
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
  if (M == 0) goto L120;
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
  if (X[IPERM[I]] <= X[LM]) goto L100;
  K = I;
L110:
  IPERM[K + 1] = IPERM[K];
  K = K - 1;
  if (X[LM] < X[IPERM[K]]) goto L110;
  IPERM[K + 1] = LM;
  goto L100;

L120:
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

// Arrays of one value per pair, left uninitialised and held in large pages: with millions of
// pairs, zeroing fresh memory page by page costs more than a whole iteration.
struct FreeLarge {
  void operator()(void* p) const { freelargememory(p); }
};
template <class T>
using Block = std::unique_ptr<T[], FreeLarge>;
template <class T>
Block<T> block(std::size_t count)
{
  return Block<T>(static_cast<T*>(largememory(count * sizeof(T))));
}

// The ranking of the pair distances: a least-significant-digit radix sort of the items
// (key << 32 | index) by a 27-bit key proportional to the value (three passes of 9 bits: few
// enough places to write to for the cache and the address translation to keep up with), then,
// where neighbours share a key, their values sorted by insertion. Values that tie exactly leave
// their order to SPSORT.
constexpr int digitbits = 9, digits = 1 << digitbits, passes = 3;
constexpr double keymax = (1 << (passes * digitbits)) - 1;

// Keys of the values X[u], u in [u0, u1), into items[u - 1]; the counts of every digit of them
// added to hist (passes x digits).
void makekeys(const double* X, double scale, std::size_t u0, std::size_t u1, std::uint64_t* items, std::uint32_t* hist)
{
  for (std::size_t u = u0; u < u1; ++u) {
    const auto key = static_cast<std::uint64_t>(std::min(X[u] * scale, keymax));
    items[u - 1] = key << 32 | u;
    for (int pass = 0; pass < passes; ++pass) ++hist[pass * digits + ((key >> (pass * digitbits)) & (digits - 1))];
  }
}

// The N items into their places by the digit of the pass, after the items of smaller digits (the
// counts of that digit in hist), keeping the order of equal digits; false when `cancelled`, asked
// every million items, said so.
bool scatter(const std::uint64_t* src, std::size_t N, int pass, const std::uint32_t* hist, std::uint32_t* offset,
             std::uint64_t* dst, const std::function<bool()>& cancelled)
{
  const int shift = 32 + pass * digitbits;
  std::uint32_t sum = 0;
  for (int b = 0; b < digits; ++b) {
    offset[b] = sum;
    sum += hist[pass * digits + b];
  }
  for (std::size_t i0 = 0; i0 < N; i0 += std::size_t(1) << 20) {
    if (cancelled && cancelled()) return false;
    const std::size_t i1 = std::min(N, i0 + (std::size_t(1) << 20));
    for (std::size_t i = i0; i < i1; ++i) dst[offset[(src[i] >> shift) & (digits - 1)]++] = src[i];
  }
  return true;
}

// The N items sorted by their keys, from a (whose keys and counts makekeys gave) back into a;
// false when `cancelled` said so.
bool radixpasses(Block<std::uint64_t>& a, Block<std::uint64_t>& b, std::size_t N, const std::uint32_t* hist,
                 std::uint32_t* offset, const std::function<bool()>& cancelled = {})
{
  for (int pass = 0; pass < passes; ++pass) {
    if (!scatter(a.get(), N, pass, hist, offset, b.get(), cancelled)) return false;
    a.swap(b);
  }
  return true;
}

// The N sorted items into IPERM[1..N], neighbours of one key put in the order of their values,
// and each item's position into rank[index] where rank is given; false when two values tie.
bool resolve(const std::uint64_t* items, const double* X, std::size_t N, int* IPERM, int* rank,
             std::vector<std::pair<double, int>>& run)
{
  auto key = [&](std::size_t p) { return items[p - 1] >> 32; };
  const std::size_t p0 = 1, p1 = N + 1;
  bool distinct = true;
  for (std::size_t p = p0; p < p1;) {
    std::size_t e = p + 1;
    while (e < p1 && key(e) == key(p)) ++e;
    if (e == p + 1) {
      IPERM[p] = static_cast<int>(items[p - 1] & 0xFFFFFFFFu);
    } else {
      run.clear();
      for (std::size_t q = p; q < e; ++q) {
        const int u = static_cast<int>(items[q - 1] & 0xFFFFFFFFu);
        run.emplace_back(X[u], u);
      }
      if (run.size() > 32) {
        // Many values to one key (a few far from the rest): the order of exact ties does not
        // matter here, it is left to SPSORT.
        std::sort(run.begin(), run.end());
      } else {
        for (std::size_t i = 1; i < run.size(); ++i) {
          const auto x = run[i];
          std::size_t k = i;
          for (; k > 0 && run[k - 1].first > x.first; --k) run[k] = run[k - 1];
          run[k] = x;
        }
      }
      for (std::size_t i = 0; i < run.size(); ++i) {
        if (i > 0 && run[i].first == run[i - 1].first) distinct = false;
        IPERM[p + i] = run[i].second;
      }
    }
    p = e;
  }
  if (rank)
    for (std::size_t p = p0; p < p1; ++p) rank[IPERM[p]] = static_cast<int>(p);
  return distinct;
}

// Buffers of the ranking, kept across the iterations of a run.
struct SortWork {
  explicit SortWork(std::size_t n)
      : a(block<std::uint64_t>(n)), b(block<std::uint64_t>(n)), hist(static_cast<std::size_t>(passes) * digits), offset(digits)
  {
  }
  Block<std::uint64_t> a, b;
  std::vector<std::uint32_t> hist, offset;
  std::vector<std::pair<double, int>> run;
};

} // namespace

void sortpermutation(const TarrayD& X, int N, TarrayI& IPERM)
{
  if (N < 1) return;
  const auto n = static_cast<std::size_t>(N);
  double top = 0;
  for (std::size_t u = 1; u <= n; ++u) top = std::max(top, X[u]);
  SortWork w(n);
  makekeys(X.data(), top > 0 ? keymax / top : 0, 1, n + 1, w.a.get(), w.hist.data());
  radixpasses(w.a, w.b, n, w.hist.data(), w.offset.data());
  // Without ties the ascending order is unique, and so the same as SPSORT's.
  if (!resolve(w.a.get(), X.data(), n, IPERM.data(), nullptr, w.run)) {
    int ier = 0;
    SPSORT(const_cast<TarrayD&>(X), N, IPERM, 1, ier); // KFLAG 1 leaves the values alone
  }
}

Targets prep(const TarrayDD& carr, int M, const std::function<bool()>& cancelled)
{
  auto stop = [&] { return cancelled && cancelled(); };
  Targets t;
  t.M = M;
  t.P = M * (M - 1) / 2;
  // With millions of pairs, first touching the memory takes seconds: the arrays grow in steps
  // between which `cancelled` is asked.
  const auto size = static_cast<std::size_t>(t.P) + 1;
  constexpr std::size_t steps = std::size_t(1) << 20;
  TarrayD rbdwk;
  for (auto* v : {&t.pj, &t.pk, &t.lo, &t.hi}) v->reserve(size);
  rbdwk.reserve(size);
  t.pj.push_back(0);
  t.pk.push_back(0);
  rbdwk.push_back(0);
  for (int j = 0; j < M; ++j) {
    if (j % 256 == 0 && stop()) return Targets();
    for (int k = j + 1; k < M; ++k) {
      t.pj.push_back(j);
      t.pk.push_back(k);
      rbdwk.push_back(carr[j + 1][k + 1]);
    }
  }
  for (std::size_t filled = 0; filled < size; filled += steps) {
    if (stop()) return Targets();
    t.lo.resize(std::min(size, filled + steps));
    t.hi.resize(std::min(size, filled + steps));
  }
  if (t.P < 1) return t;
  // Any ascending order gives the same intervals (tied values share theirs whatever their order).
  // Dissimilarities that are not negative go through the runs' own radix passes, which are quicker
  // for millions of pairs and ask `cancelled` between them.
  TarrayI iperm = newivector(t.P);
  const auto n = static_cast<std::size_t>(t.P);
  const double low = *std::min_element(rbdwk.begin() + 1, rbdwk.end()), top = *std::max_element(rbdwk.begin() + 1, rbdwk.end());
  if (low >= 0 && std::isfinite(top) && (top == 0 || std::isfinite(keymax / top))) {
    SortWork w(n);
    for (std::size_t u0 = 1; u0 <= n; u0 += steps) {
      if (stop()) return Targets();
      makekeys(rbdwk.data(), top > 0 ? keymax / top : 0, u0, std::min(n + 1, u0 + steps), w.a.get(), w.hist.data());
    }
    if (!radixpasses(w.a, w.b, n, w.hist.data(), w.offset.data(), stop)) return Targets();
    resolve(w.a.get(), rbdwk.data(), n, iperm.data(), nullptr, w.run);
  } else {
    std::vector<std::uint32_t> order(n);
    radixorder(rbdwk.data() + 1, order.size(), order.data());
    for (std::size_t i = 0; i < order.size(); ++i) iperm[static_cast<int>(i) + 1] = static_cast<int>(order[i]) + 1;
  }
  if (stop()) return Targets();
  // Tied dissimilarities share the interval of the positions they fill.
  for (int a = 1, poll = 0; a <= t.P;) {
    if (a >= poll) {
      if (stop()) return Targets();
      poll = a + static_cast<int>(steps);
    }
    int b = a;
    while (b < t.P && rbdwk[iperm[b + 1]] == rbdwk[iperm[a]]) ++b;
    for (int l = a; l <= b; ++l) {
      const auto pair = static_cast<std::size_t>(iperm[l]);
      t.lo[pair] = a;
      t.hi[pair] = b;
    }
    a = b + 1;
  }
  return t;
}

Config pcostart(const TarrayDD& carr, int M, int D, const std::function<bool()>& cancelled, bool* failed)
{
  if (failed) *failed = false;
  // Distances whose squares would overflow or vanish are scaled first: the start's shape does
  // not depend on their scale.
  double top = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) top = std::max(top, std::fabs(carr[i][j]));
  const bool scaled = top > 1e150 || (top > 0 && top < 1e-150);
  // Row by row, asking `cancelled` now and then: first touching the memory of thousands of rows
  // takes seconds.
  TarrayDD A(static_cast<std::size_t>(M) + 1);
  A[0] = newvector(M);
  for (int i = 1; i <= M; ++i) {
    if (M > 1000 && i % 256 == 0 && cancelled && cancelled()) return {};
    A[static_cast<std::size_t>(i)] = newvector(M);
    for (int j = 1; j <= M; ++j) {
      const double d = scaled ? carr[i][j] / top : carr[i][j];
      A[i][j] = -0.5 * d * d;
    }
  }
  const std::function<bool()> going = M > 1000 && cancelled ? std::function<bool()>([&] { return !cancelled(); })
                                                            : std::function<bool()>();
  if (!pco::transform(A, M, going)) return {};
  if (M > 1000 && cancelled && cancelled()) return {};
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

// The moves are built for the baseline and for AVX2, chosen at load time; neither fuses a
// multiply with an add (the AVX-512 build of this compiler fuses some despite -ffp-contract=off),
// so both give the bits of a plain loop.
#define NMDS_KERNEL __attribute__((target_clones("avx2", "default")))

// The distances of the configuration in pair order for the rows j0..j1-1 of the triangle (the
// pairs of row j start at d[start[j]]).
void distances(const double* const* x, int D, int M, int j0, int j1, const std::size_t* start, double* d)
{
  for (int j = j0; j < j1; ++j) {
    double* out = d + start[j];
    const int count = M - j - 1;
    for (int q = 0; q < count; ++q) {
      double s = 0;
      for (int k = 0; k < D; ++k) {
        const double dx = x[k][j] - x[k][j + 1 + q];
        s += dx * dx;
      }
      out[q] = std::sqrt(s);
    }
  }
}

// The pull of pair u: c = rf step / d, 0 for a pair inside its interval or at distance 0.
inline double pull(int r, int lo, int hi, double dist, double step)
{
  const int rf = std::max(lo - r, 0) + std::min(hi - r, 0);
  return rf == 0 || dist == 0 ? 0.0 : static_cast<double>(rf) * step / dist;
}

// The pulls of the pairs of row j (j with each later point, in pair order) into row[0..M-j-2].
void pulls(int M, int j, const std::size_t* start, const double* d, const int* rank, const int* lo, const int* hi,
           double step, double* row)
{
  const std::size_t u0 = start[j];
  const int count = M - j - 1;
  for (int q = 0; q < count; ++q) row[q] = pull(rank[u0 + q], lo[u0 + q], hi[u0 + q], d[u0 + q], step);
}

// Once the step has overshot, the pull of pair u is towards its rank image, the distance that
// holds the nearest position of its target interval in the current sort (its own distance where
// it lies inside): c = (image - d) / (M d), the step of Guttman's rank-image iteration. Its moves
// are of the size of the misplacement in distance, so a group that all ranks put at the top is not
// driven ever further out by a push measured in ranks. The positions come from iperm, the distances
// from d in pair order.
void images(int M, int j, const std::size_t* start, const double* d, const int* iperm, const int* lo, const int* hi,
            double* row)
{
  const double scale = 1.0 / M;
  const std::size_t u0 = start[j];
  const int count = M - j - 1;
  for (int q = 0; q < count; ++q) {
    const std::size_t u = u0 + static_cast<std::size_t>(q);
    const double dist = d[u];
    const double image = std::clamp(dist, d[iperm[lo[u]]], d[iperm[hi[u]]]);
    row[q] = dist == 0 ? 0.0 : (image - dist) * scale / dist;
  }
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same four pairs at a time where the processor has AVX2: square roots and quotients are
// correctly rounded in the vector unit too, and nothing is fused, so the bits are the same.
#define NMDS_AVX2 1
__attribute__((target("avx2"))) void distances4(const double* const* x, int D, int M, int j0, int j1,
                                                const std::size_t* start, double* d)
{
  for (int j = j0; j < j1; ++j) {
    double* out = d + start[j];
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
      _mm256_storeu_pd(out + q, _mm256_sqrt_pd(s));
    }
    for (; q < count; ++q) {
      double s = 0;
      for (int k = 0; k < D; ++k) {
        const double dx = x[k][j] - x[k][j + 1 + q];
        s += dx * dx;
      }
      out[q] = std::sqrt(s);
    }
  }
}

__attribute__((target("avx2"))) void pulls4(int M, int j, const std::size_t* start, const double* d, const int* rank,
                                            const int* lo, const int* hi, double step, double* row)
{
  const __m128i zero = _mm_setzero_si128();
  const __m256d zerod = _mm256_setzero_pd(), oned = _mm256_set1_pd(1.0), stepd = _mm256_set1_pd(step);
  const std::size_t u0 = start[j];
  const int count = M - j - 1;
  int q = 0;
  for (; q + 4 <= count; q += 4) {
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rank + u0 + q));
    const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lo + u0 + q));
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hi + u0 + q));
    const __m128i rf = _mm_add_epi32(_mm_max_epi32(_mm_sub_epi32(l, r), zero), _mm_min_epi32(_mm_sub_epi32(h, r), zero));
    const __m256d dist = _mm256_loadu_pd(d + u0 + q);
    const __m256d distzero = _mm256_cmp_pd(dist, zerod, _CMP_EQ_OQ);
    const __m256d rfd = _mm256_cvtepi32_pd(rf);
    const __m256d rfzero = _mm256_cmp_pd(rfd, zerod, _CMP_EQ_OQ);
    const __m256d c = _mm256_div_pd(_mm256_mul_pd(rfd, stepd), _mm256_blendv_pd(dist, oned, distzero));
    _mm256_storeu_pd(row + q, _mm256_blendv_pd(c, zerod, _mm256_or_pd(distzero, rfzero)));
  }
  for (; q < count; ++q) row[q] = pull(rank[u0 + q], lo[u0 + q], hi[u0 + q], d[u0 + q], step);
}

bool haveavx2()
{
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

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

} // namespace

namespace {

// The misfit of a ranking: the sum over the pairs u of (lower end of u's interval - position of
// u)^2, exact (the stress is its square root over that of the sum of the squared positions).
using Misfit = unsigned __int128;
Misfit misfit(const int* rank, const int* lo, std::size_t P)
{
  Misfit total = 0;
  for (std::size_t u0 = 1; u0 <= P; u0 += 1024) {
    const std::size_t u1 = std::min(P + 1, u0 + 1024);
    std::uint64_t part = 0; // at most 1024 squares of differences below 2^31
    for (std::size_t u = u0; u < u1; ++u) {
      const std::int64_t d = lo[u] - rank[u];
      part += static_cast<std::uint64_t>(d * d);
    }
    total += part;
  }
  return total;
}

} // namespace

Run mds(const Targets& t, Config rval, const Watch& watch, const Poll& cancelled)
{
  const int M = t.M, P = t.P, D = static_cast<int>(rval.size());
  const auto m = static_cast<std::size_t>(M), n = static_cast<std::size_t>(P);
  Run run;
  Config previous = rval;
  // Per pair u in pair order: its current distance and the position its distance holds (rank);
  // per position of the sort the pair (iperm).
  Block<double> rbdwk = block<double>(n + 1);
  Block<int> iperm = block<int>(n + 1), rank = block<int>(n + 1);
  std::vector<std::size_t> start(m + 1, 1);
  for (int j = 1; j <= M; ++j) start[static_cast<std::size_t>(j)] = start[static_cast<std::size_t>(j) - 1] + static_cast<std::size_t>(M - j);
  // The pulls of one row of the pair triangle.
  std::vector<double> pullrow(m);
  Config displacement(static_cast<std::size_t>(D), std::vector<double>(m, 0.0));
  const double step = 1.0 / (static_cast<double>(M) * M * M);
  SortWork w(n);
  const double* x[3] = {};
  double* disp[3] = {};
  for (int k = 0; k < D; ++k) {
    x[k] = previous[static_cast<std::size_t>(k)].data();
    disp[k] = displacement[static_cast<std::size_t>(k)].data();
  }
#ifdef NMDS_AVX2
  const bool avx2 = haveavx2();
#endif
  // Rows of the pair triangle between two polls of `cancelled`: about a million pairs, so that a
  // run of thousands of rows stops well within a second of being asked.
  const int chunk = std::max(64, (1 << 20) / std::max(M, 1) / 8 * 8);
  bool halted = false;
  auto poll = [&] { return halted || (cancelled && (halted = cancelled())); };

  // Ranks the distances of configuration c: rbdwk, iperm and rank, and the misfit; nothing
  // when polled to stop (halted is then set).
  auto ranking = [&](const double* const* c) -> Misfit {
    // The keys of the distances: no distance exceeds twice the largest distance from the centre.
    double reach = 0;
    for (std::size_t p = 0; p < m; ++p) {
      double r = 0;
      for (int k = 0; k < D; ++k) r += c[k][p] * c[k][p];
      reach = std::max(reach, r);
    }
    const double keyscale = reach > 0 ? keymax / (2 * std::sqrt(reach) * (1 + 1e-9)) : 0;
    // The distances and their keys row by row, while the row is in the cache; then their ranks.
    std::fill(w.hist.begin(), w.hist.end(), 0u);
    for (int j = 0; j + 1 < M; ++j) {
      if (j % chunk == 0 && poll()) return 0;
#ifdef NMDS_AVX2
      if (avx2)
        distances4(c, D, M, j, j + 1, start.data(), rbdwk.get());
      else
#endif
        distances(c, D, M, j, j + 1, start.data(), rbdwk.get());
      makekeys(rbdwk.get(), keyscale, start[static_cast<std::size_t>(j)], start[static_cast<std::size_t>(j) + 1], w.a.get(),
               w.hist.data());
    }
    if (!radixpasses(w.a, w.b, n, w.hist.data(), w.offset.data(), poll)) return 0;
    if (!resolve(w.a.get(), rbdwk.get(), n, iperm.get(), rank.get(), w.run)) {
      // Ties are ranked in SPSORT's order.
      int ier = 0;
      spsort(rbdwk.get(), P, iperm.get(), 1, ier);
      for (int i = 1; i <= P; ++i) rank[static_cast<std::size_t>(iperm[i])] = i;
    }
    return misfit(rank.get(), t.lo.data(), n);
  };

  // The configuration accepted last (centred and scaled), its sort and misfit; its move at the
  // full step is in displacement. The factor of the step is a power of two, so that a move at a
  // smaller step is the full move scaled exactly.
  Config accepted = previous;
  Block<int> acceptedperm = block<int>(n + 1);
  Misfit acceptedmisfit = 0;
  bool haveaccepted = false;
  double factor = 1;
  // Whether a move has been taken back: from then on the moves are those of the rank images.
  bool control = false;
  // How the loop ended: with a move not yet ranked in rval, or with the accepted configuration.
  bool moved = false;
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
    if (halted) break;
    if (haveaccepted && current > acceptedmisfit) {
      // The move raised the stress: back to the accepted configuration, with half the step.
      control = true;
      factor *= 0.5;
      lowest.push_back(acceptedmisfit);
      if (factor < 1e-9) break;
    } else {
      accepted = previous;
      acceptedperm.swap(iperm);
      acceptedmisfit = current;
      haveaccepted = true;
      factor = std::min(1.0, 2 * factor);
      // fcal: the rank displacement of a pair is its interval less its position, 0 inside. Each
      // row of pairs moves its points as soon as its pulls are known.
      for (int k = 0; k < D; ++k) std::fill(disp[k], disp[k] + M, 0.0);
      for (int j0 = 0; j0 < M && !poll(); j0 += chunk) {
        const int j1 = std::min(M, j0 + chunk);
        for (int j = j0; j < j1; ++j) {
          if (control)
            images(M, j, start.data(), rbdwk.get(), acceptedperm.get(), t.lo.data(), t.hi.data(), pullrow.data());
#ifdef NMDS_AVX2
          else if (avx2)
            pulls4(M, j, start.data(), rbdwk.get(), rank.get(), t.lo.data(), t.hi.data(), step, pullrow.data());
#endif
          else
            pulls(M, j, start.data(), rbdwk.get(), rank.get(), t.lo.data(), t.hi.data(), step, pullrow.data());
          moves(pullrow.data(), x, D, M, j, disp);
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

  // The configuration returned and its sort: the last move where it does not raise the stress,
  // else the accepted one. A stopped run is not ranked again.
  const int* perm = acceptedperm.get();
  Misfit best = acceptedmisfit;
  if (run.stopped) {
    if (haveaccepted) rval = accepted;
  } else if (moved || !haveaccepted) {
    const double* y[3] = {};
    for (int k = 0; k < D; ++k) y[k] = rval[static_cast<std::size_t>(k)].data();
    if (watch) watch(rval);
    const Misfit last = ranking(y);
    if (halted) {
      run.stopped = true;
      if (haveaccepted) rval = accepted;
    } else if (!haveaccepted || last <= acceptedmisfit) {
      perm = iperm.get();
      best = last;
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
    run.target.assign(n + 1, 0);
    for (int i = 1; i <= P; ++i) run.target[static_cast<std::size_t>(i)] = t.lo[static_cast<std::size_t>(perm[i])];
    run.stress = squares > 0 ? std::sqrt(static_cast<double>(best) / static_cast<double>(squares)) : 0;
  }
  run.rval = std::move(rval);
  return run;
}

QString refusal(int M, int N, int envN, int D)
{
  if (envN < 0) return QStringLiteral("The number of environmental variables can not be negative");
  if (M < 2 || N - envN < 2) return QStringLiteral("At least 2 rows and %1 columns required").arg(envN + 2);
  if (D == 3 && M < 3) return QStringLiteral("At least 3 rows required for 3D");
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
  const int P = M * (M - 1) / 2;
  TarrayD target = newvector(P), diff = newvector(P);
  auto axisr2 = [&](const TarrayD& v) {
    int u = 0;
    for (int p = 1; p <= M; ++p)
      for (int i = 1; i < p; ++i) {
        ++u;
        target[u] = in.carr[p][i];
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
  computeMeasure(MeasureList::A, MeasureFamily::Distance, position, data, in.carr, M, numdim, types, err, owner, mixed,
                 again, keepgoing);
  if (err >= 1) {
    in.carr.clear();
    return false;
  }
  // The ranks of the dissimilarities and the start need numbers (a pair without common values
  // has none).
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j)
      if (!std::isfinite(in.carr[i][j]) || ismissing(in.carr[i][j])) {
        librarymessage("Some distances are not finite numbers: the ordination can not be computed");
        in.carr.clear();
        return false;
      }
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

// The runs that may go on at once: each holds about 36 bytes per pair (the distances, their
// ranks, the sort kept and the buffers of the sort); together they stay within 4 GiB, and no
// more go than there are threads to run them.
int concurrentruns(int M, int runs)
{
  const double pairs = 0.5 * M * (M - 1.0);
  const double budget = 4.0 * 1024 * 1024 * 1024;
  const double most = std::min(runs, std::max(workerthreads(), 1));
  return static_cast<int>(std::clamp(std::floor(budget / std::max(36 * pairs, 1.0)), 1.0, most));
}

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
  r.P = M * (M - 1) / 2;
  r.rownames = in.rownames;
  r.vec1 = newvector(M);
  r.vec2 = newvector(M);
  r.vec3 = newvector(M);
  r.beststress = MISSING_VALUE;
  Targets targets = prep(in.carr, M, stop);
  if (stop()) return false;
  // The runs read the intervals alone.
  std::vector<int>().swap(targets.pj);
  std::vector<int>().swap(targets.pk);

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
  // Only the best run so far is kept (each holds its targets, 4 bytes a pair): the lowest
  // stress, the earliest run of equal ones, as a comparison in run order would keep.
  Run best;
  int bestrun = 0;
  std::mutex keeping;
  std::atomic<int> next{0};
  std::atomic<bool> halted{false}, pcofailed{false};
  onthreads(concurrentruns(M, runs), [&] {
    for (int k = next++; k < runs && !halted; k = next++) {
      Config start;
      if (k > 0) {
        start = in.starts[static_cast<std::size_t>(k - 1)];
      } else {
        bool failed = false;
        start = pcostart(in.carr, M, D, [&] { return halted || stop(); }, &failed);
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
      Run result = mds(
          targets, std::move(start),
          [&](const Config&) {
            if (end()) return false;
            if (seen++ < cap) advance(1);
            return true;
          },
          end);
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
    r.shepvec1 = newvector(r.P);
    r.shepvec2 = newvector(r.P);
    for (int i = 1; i <= r.P; ++i) {
      r.shepvec1[i] = best.target[static_cast<std::size_t>(i)];
      r.shepvec2[i] = i;
    }
    r.beststress = best.stress;
    r.keptrun = bestrun;
  }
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
