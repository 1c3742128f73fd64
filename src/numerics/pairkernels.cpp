#include "numerics/pairkernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "numerics/cpudispatch.h"

namespace pairkernels {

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
void pullsof(int count, const std::uint32_t* rank, const int* lo, const int* hi, double step, double* row)
{
  for (int q = 0; q < count; ++q) row[q] = pull(static_cast<int>(rank[q]), lo[q], hi[q], row[q], step);
}

// Once the step has overshot, the pull of pair u is towards its rank image, the distance that
// holds the nearest position of its target interval in the current sort (its own distance where
// it lies inside): c = (image - d) / (M d), the step of Guttman's rank-image iteration. Its moves
// are of the size of the misplacement in distance, so a group that all ranks put at the top is not
// driven ever further out by a push measured in ranks. The distances at the ends of the interval
// are those of the pairs the sort puts there (items below[q] and above[q]), computed again.
void imagesof(int count, int M, const std::uint32_t* below, const std::uint32_t* above, const double* const* x, int D,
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
#define PAIRS_AVX2 1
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
  if (q < count) imagesof(count - q, M, below + q, above + q, x, 2, row + q);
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
  if (q < count) imagesof(count - q, M, below + q, above + q, x, D, row + q);
}

bool haveavx2()
{
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

} // namespace

bool vectorunit()
{
#ifdef PAIRS_AVX2
  return haveavx2();
#else
  return false;
#endif
}

void distances(const double* const* x, int D, int M, int j, bool root, bool avx2, double* out)
{
#ifdef PAIRS_AVX2
  if (avx2) {
    if (root) rowvalues4<true>(x, D, M, j, out);
    else rowvalues4<false>(x, D, M, j, out);
    return;
  }
#endif
  (void)avx2;
  if (root) rowvalues<true>(x, D, M, j, out);
  else rowvalues<false>(x, D, M, j, out);
}

void pulls(int count, const std::uint32_t* rank, const int* lo, const int* hi, double step, bool avx2, double* row)
{
#ifdef PAIRS_AVX2
  if (avx2) {
    pulls4(count, rank, lo, hi, step, row);
    return;
  }
#endif
  (void)avx2;
  pullsof(count, rank, lo, hi, step, row);
}

void images(int count, int M, const std::uint32_t* below, const std::uint32_t* above, const double* const* x, int D,
            const double* points, bool avx2, double* row)
{
#ifdef PAIRS_AVX2
  if (avx2 && D == 2) {
    images4of2(count, M, below, above, x, points, row);
    return;
  }
  if (avx2) {
    images4(count, M, below, above, x, D, row);
    return;
  }
#endif
  (void)avx2;
  (void)points;
  imagesof(count, M, below, above, x, D, row);
}

QARN_AVX2_CLONES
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

} // namespace pairkernels
