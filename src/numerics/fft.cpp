#include "numerics/fft.h"

#include "numerics/hotloops.h"

#include <cmath>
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

// The butterflies of one level: 2h complex points at d, the second half turned by the level's
// twiddles (the imaginary parts times sign).
QARN_VECTOR_CLONES
void butterflies(double* d, int h, const double* w, double sign)
{
  const double* wl = w + 2 * static_cast<std::size_t>(h);
  double* hi = d + 2 * static_cast<std::size_t>(h);
  for (int j = 0; j < h; ++j) {
    const double wr = wl[2 * j], wi = sign * wl[2 * j + 1];
    const double tempr = wr * hi[2 * j] - wi * hi[2 * j + 1];
    const double tempi = wr * hi[2 * j + 1] + wi * hi[2 * j];
    hi[2 * j] = d[2 * j] - tempr;
    hi[2 * j + 1] = d[2 * j + 1] - tempi;
    d[2 * j] += tempr;
    d[2 * j + 1] += tempi;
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

// Levels 4 and up of a block of N points, depth first, so that small blocks are finished while
// they are in cache.
void combine(double* d, int N, const double* w, double sign)
{
  constexpr int leaf = 2048;
  if (N <= leaf) {
    for (int h = 4; h < N; h *= 2)
      for (int b = 0; b < N; b += 2 * h) butterflies(d + 2 * static_cast<std::size_t>(b), h, w, sign);
    return;
  }
  combine(d, N / 2, w, sign);
  combine(d + N, N / 2, w, sign);
  butterflies(d, N / 2, w, sign);
}

// Bit reversal and decimation-in-time butterflies on N complex points starting at d[0] (d points
// at the first pair, whatever base the caller uses); kernel exp(sign 2πi jk/N).
void danielsonlanczos(double* d, int N, double sign)
{
  fftreorder(d, 2 * N);
  if (N < 2) return;
  const auto t = twiddles(N);
  if (N == 2) {
    butterflies(d, 1, t->w.data(), sign);
    return;
  }
  firstlevels(d, N, sign);
  combine(d, N, t->w.data(), sign);
}

} // namespace

void fftreorder(double* data, int count)
{
  const int n = count / 2;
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
