#include "numerics/fft.h"

#include "numerics/cpudispatch.h"
#include "numerics/hotloops.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// Twiddle factors for transforms of N complex points, cached per size (the last few sizes).
// Level h (1, 2, 4, ... N) holds exp(2πi j / (2h)) for j < h as cos, sin pairs at 2 (h + j);
// level N serves the split of a real transform of 2N points. All come from one half circle of
// N angles built by symmetry from its first quarter, so the cardinal points are exact and the
// halves of the circle mirror each other.
struct Twiddles {
  int N = 0;
  std::vector<double> w; // 2 * 2N doubles
};

std::shared_ptr<const Twiddles> maketwiddles(int N)
{
  auto t = std::make_shared<Twiddles>();
  t->N = N;
  t->w.assign(4 * static_cast<std::size_t>(N), 0.0);
  double* top = t->w.data() + 2 * static_cast<std::size_t>(N); // level N: angle π j / N, j < N
  const auto put = [&](int j, double c, double s) {
    top[2 * j] = c;
    top[2 * j + 1] = s;
  };
  const int quarter = N / 4;
  for (int j = 0; j <= quarter && j < N; ++j) {
    const double angle = std::numbers::pi * j / N;
    put(j, std::cos(angle), std::sin(angle));
  }
  if (N % 4 == 0) put(quarter, std::sqrt(0.5), std::sqrt(0.5)); // π/4
  for (int j = quarter + 1; j <= N / 2 && j < N; ++j) put(j, top[2 * (N / 2 - j) + 1], top[2 * (N / 2 - j)]);
  if (N >= 2) put(N / 2, 0.0, 1.0); // π/2
  for (int j = N / 2 + 1; j < N; ++j) put(j, -top[2 * (N - j)], top[2 * (N - j) + 1]);
  for (int h = 1; h < N; h *= 2) {
    const int stride = N / h;
    for (int j = 0; j < h; ++j) {
      t->w[2 * static_cast<std::size_t>(h + j)] = top[2 * static_cast<std::size_t>(j) * stride];
      t->w[2 * static_cast<std::size_t>(h + j) + 1] = top[2 * static_cast<std::size_t>(j) * stride + 1];
    }
  }
  return t;
}

std::shared_ptr<const Twiddles> twiddles(int N)
{
  static std::mutex guard;
  static std::vector<std::shared_ptr<const Twiddles>> cache; // most recent last
  std::lock_guard<std::mutex> lock(guard);
  for (std::size_t i = 0; i < cache.size(); ++i)
    if (cache[i]->N == N) {
      auto t = cache[i];
      cache.erase(cache.begin() + static_cast<std::ptrdiff_t>(i));
      cache.push_back(t);
      return t;
    }
  auto t = maketwiddles(N);
  if (cache.size() >= 4) cache.erase(cache.begin());
  cache.push_back(t);
  return t;
}

// Four complex points, interleaved as in the arrays. The butterflies are written on these
// vectors rather than left to the vectoriser, which for AVX-512 fused the twiddle products into
// their sums although contraction is off, so that that copy rounded unlike the others.
using four = double __attribute__((vector_size(64)));

// A twiddle vector made ready for `turn`: its real parts twice, and its imaginary parts times
// sign, negated in the real lanes.
struct Turn {
  four re, im;
  Turn(const double* w, double sign)
  {
    four v;
    std::memcpy(&v, w, sizeof v);
    re = __builtin_shufflevector(v, v, 0, 0, 2, 2, 4, 4, 6, 6);
    im = __builtin_shufflevector(v, v, 1, 1, 3, 3, 5, 5, 7, 7) * four{-sign, sign, -sign, sign, -sign, sign, -sign, sign};
  }
};

// w·x for four points: wr·xr − wi·xi, wr·xi + wi·xr, each product rounded before the sum (the
// negation in w.im is exact, so adding its product is the subtraction). By reference: a vector
// argument would change the calling convention between the copies.
inline void turn(four& t, const Turn& w, const four& x)
{
  const four swapped = __builtin_shufflevector(x, x, 1, 0, 3, 2, 5, 4, 7, 6);
  t = w.re * x + w.im * swapped;
}

// The butterflies of one level (h a multiple of 4): 2h complex points at d, the second half
// turned by the level's twiddles (the imaginary parts times sign).
QARN_VECTOR_CLONES
void butterflies(double* d, int h, const double* w, double sign)
{
  const std::size_t uh = static_cast<std::size_t>(h);
  const double* wl = w + 2 * uh;
  double* hi = d + 2 * uh;
  for (std::size_t j = 0; j < 2 * uh; j += 8) {
    four x, y, t;
    std::memcpy(&x, d + j, sizeof x);
    std::memcpy(&y, hi + j, sizeof y);
    turn(t, Turn(wl + j, sign), y);
    y = x - t;
    x = x + t;
    std::memcpy(hi + j, &y, sizeof y);
    std::memcpy(d + j, &x, sizeof x);
  }
}

// Two levels at once, h and 2h (h a multiple of 4), on a block of 4h points: the butterflies of
// two calls of `butterflies` in the same arithmetic, each point loaded and stored once instead of
// twice.
QARN_VECTOR_CLONES
void butterflies2(double* d, int h, const double* w, double sign)
{
  const std::size_t uh = static_cast<std::size_t>(h);
  const double* w1 = w + 2 * uh;
  const double* w2 = w + 4 * uh;
  double* d1 = d + 2 * uh;
  double* d2 = d + 4 * uh;
  double* d3 = d + 6 * uh;
  for (std::size_t j = 0; j < 2 * uh; j += 8) {
    const Turn a(w1 + j, sign), b(w2 + j, sign), c(w2 + 2 * uh + j, sign);
    four x0, x1, x2, x3;
    std::memcpy(&x0, d + j, sizeof x0);
    std::memcpy(&x1, d1 + j, sizeof x1);
    std::memcpy(&x2, d2 + j, sizeof x2);
    std::memcpy(&x3, d3 + j, sizeof x3);
    // level h: quarters 0 and 1, 2 and 3
    four t1, t3;
    turn(t1, a, x1);
    turn(t3, a, x3);
    const four y0 = x0 + t1, y1 = x0 - t1, y2 = x2 + t3, y3 = x2 - t3;
    // level 2h: quarters 0 and 2, 1 and 3
    four u2, u3;
    turn(u2, b, y2);
    turn(u3, c, y3);
    x0 = y0 + u2;
    x2 = y0 - u2;
    x1 = y1 + u3;
    x3 = y1 - u3;
    std::memcpy(d + j, &x0, sizeof x0);
    std::memcpy(d1 + j, &x1, sizeof x1);
    std::memcpy(d2 + j, &x2, sizeof x2);
    std::memcpy(d3 + j, &x3, sizeof x3);
  }
}

// The first two levels at once (twiddles 1 and ±i, exact): four points at a time.
QARN_VECTOR_CLONES
void firstlevels(double* d, int N, double sign)
{
  for (int b = 0; b + 4 <= N; b += 4) {
    double* x = d + 2 * static_cast<std::size_t>(b);
    const double ar = x[0] + x[2], ai = x[1] + x[3];
    const double br = x[0] - x[2], bi = x[1] - x[3];
    const double cr = x[4] + x[6], ci = x[5] + x[7];
    const double dr = x[4] - x[6], di = x[5] - x[7];
    // d turned by sign·i: (−sign·di, sign·dr)
    const double er = -sign * di, ei = sign * dr;
    x[0] = ar + cr;
    x[1] = ai + ci;
    x[4] = ar - cr;
    x[5] = ai - ci;
    x[2] = br + er;
    x[3] = bi + ei;
    x[6] = br - er;
    x[7] = bi - ei;
  }
}

// Levels 1 and up of a block of N >= 4 points, depth first, so that small blocks are finished
// while they are in cache; two levels per pass wherever two are left.
void combine(double* d, int N, const double* w, double sign)
{
  constexpr int leaf = 2048;
  if (N <= leaf) {
    firstlevels(d, N, sign);
    int h = 4;
    for (; 4 * h <= N; h *= 4)
      for (int b = 0; b < N; b += 4 * h) butterflies2(d + 2 * static_cast<std::size_t>(b), h, w, sign);
    if (h < N)
      for (int b = 0; b < N; b += 2 * h) butterflies(d + 2 * static_cast<std::size_t>(b), h, w, sign);
    return;
  }
  const std::size_t q = static_cast<std::size_t>(N / 4);
  for (int k = 0; k < 4; ++k) combine(d + 2 * k * q, N / 4, w, sign);
  butterflies2(d, N / 4, w, sign);
}

// Bit reversal and decimation-in-time butterflies on N complex points starting at d[0] (d points
// at the first pair, whatever base the caller uses); kernel exp(sign 2πi jk/N).
void danielsonlanczos(double* d, int N, double sign)
{
  fftreorder(d, 2 * N);
  if (N < 2) return;
  const auto t = twiddles(N);
  if (N == 2) {
    const double wr = t->w[2], wi = sign * t->w[3];
    const double tempr = wr * d[2] - wi * d[3];
    const double tempi = wr * d[3] + wi * d[2];
    d[2] = d[0] - tempr;
    d[3] = d[1] - tempi;
    d[0] += tempr;
    d[1] += tempi;
    return;
  }
  combine(d, N, t->w.data(), sign);
}

} // namespace

namespace {

unsigned reversebits(unsigned x, int bits)
{
  unsigned r = 0;
  for (int i = 0; i < bits; ++i, x >>= 1) r = (r << 1) | (x & 1u);
  return r;
}

// The bit reversal of 2^k points, k >= 2 B, by tiles: an index is (a, m, c) with B high bits a, B
// low bits c and the middle bits m, and its mirror is (rev c, rev m, rev a). The points of the
// middle values m and rev m are 2^B short runs each, which together stay in the first-level
// cache while they are swapped; the point-by-point loop goes through the array in the order of
// the mirrored indices and misses the cache at nearly every swap of a large transform.
void reorderbytiles(double* data, int k)
{
  constexpr int B = 4, side = 1 << B;
  const int midbits = k - 2 * B;
  unsigned rev[side];
  for (unsigned i = 0; i < side; ++i) rev[i] = reversebits(i, B);
  const std::size_t rowstride = std::size_t{1} << (k - B);
  for (unsigned m = 0; m < (1u << midbits); ++m) {
    const unsigned mr = reversebits(m, midbits);
    if (mr < m) continue;
    double* gi = data + 2 * (std::size_t{m} << B);
    double* gj = data + 2 * (std::size_t{mr} << B);
    for (unsigned a = 0; a < side; ++a) {
      double* rowi = gi + 2 * a * rowstride;
      for (unsigned c = 0; c < side; ++c) {
        double* pi = rowi + 2 * c;
        double* pj = gj + 2 * (rev[c] * rowstride + rev[a]);
        if (mr == m && pj <= pi) continue; // within one middle value each pair once
        std::swap(pi[0], pj[0]);
        std::swap(pi[1], pj[1]);
      }
    }
  }
}

} // namespace

void fftreorder(double* data, int count)
{
  const int n = count / 2;
  int k = 0;
  while (k < 30 && (1 << k) < n) ++k;
  if (n >= (1 << 10) && (1 << k) == n) {
    reorderbytiles(data, k);
    return;
  }
  int j = 0;
  for (int i = 0; i < count; i += 2) {
    if (j > i) {
      std::swap(data[j], data[i]);
      std::swap(data[j + 1], data[i + 1]);
    }
    int m = n;
    while (m >= 2 && j >= m) {
      j -= m;
      m >>= 1;
    }
    j += m;
  }
}

void fftcomplex(double* data, int n, bool forward)
{
  if (n < 1) return;
  danielsonlanczos(data, n, forward ? 1.0 : -1.0);
  const double scale = forward ? 1.0 / (2.0 * n) : 2.0;
  for (int i = 0; i < 2 * n; ++i) data[i] *= scale;
}

void fftcomplex1(double* data, int n, int sign)
{
  if (n < 1) return;
  danielsonlanczos(data + 1, n, sign < 0 ? -1.0 : 1.0);
}

void fftangle(double* data, int n, int sign)
{
  if (n < 1) return;
  danielsonlanczos(data + 1, n, sign < 0 ? -1.0 : 1.0);
}

void fftreal(double* data, int n, int direction)
{
  if (direction != 1 || n < 2) return;
  double* d = data;
  fftcomplex1(d, n / 2, 1);
  // The split into the half spectrum: exp(2πi k / n) from the level n/2 of the table.
  const int N = n / 2;
  const auto t = twiddles(N);
  const double* top = t->w.data() + 2 * static_cast<std::size_t>(N);
  for (int i = 2; i <= n / 4; ++i) {
    const double wr = top[2 * (i - 1)], wi = top[2 * (i - 1) + 1];
    const int i1 = 2 * i - 1, i2 = 2 * i, i3 = n + 3 - 2 * i, i4 = n + 4 - 2 * i;
    const double h1r = 0.5 * (d[i1] + d[i3]);
    const double h1i = 0.5 * (d[i2] - d[i4]);
    const double h2r = 0.5 * (d[i2] + d[i4]);
    const double h2i = -0.5 * (d[i1] - d[i3]);
    d[i1] = h1r + wr * h2r - wi * h2i;
    d[i2] = h1i + wr * h2i + wi * h2r;
    d[i3] = h1r - wr * h2r + wi * h2i;
    d[i4] = -h1i + wr * h2i + wi * h2r;
  }
  const double h1r = d[1];
  d[1] = h1r + d[2];
  d[2] = h1r - d[2];
}

void fftpadded(const double* source, int n, int N, double* target)
{
  for (int i = 0; i < n; ++i) target[i] = source[i];
  zerofill(target, n, N);
  std::vector<double> temp(static_cast<std::size_t>(N) + 2, 0.0);
  for (int i = 0; i <= N; ++i) temp[i + 1] = target[i];
  fftreal(temp.data(), N, 1);
  for (int i = 0; i <= N; ++i) target[i] = temp[i + 1];
}

void zerofill(double* a, int start, int stop)
{
  for (int i = start; i < stop; ++i) a[i] = 0.0;
}
