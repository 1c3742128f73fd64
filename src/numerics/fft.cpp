#include "numerics/fft.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double twopi = 2.0 * std::numbers::pi;

// Bit reversal and Danielson-Lanczos butterflies on 2n doubles starting at d[0] (d points at the
// first pair, whatever base the caller uses). The twiddle factors follow a recurrence so that
// each pass takes only two sines.
void danielsonlanczos(double* d, int n, double sign)
{
  const int count = 2 * n;
  fftreorder(d, count);
  int mmax = 2;
  while (count > mmax) {
    const int istep = mmax << 1;
    const double theta = sign * (twopi / mmax);
    const double wtemp = std::sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int m = 0; m < mmax; m += 2) {
      for (int i = m; i < count; i += istep) {
        const int k = i + mmax;
        const double tempr = wr * d[k] - wi * d[k + 1];
        const double tempi = wr * d[k + 1] + wi * d[k];
        d[k] = d[i] - tempr;
        d[k + 1] = d[i + 1] - tempi;
        d[i] += tempr;
        d[i + 1] += tempi;
      }
      const double w = wr;
      wr = w * wpr - wi * wpi + wr;
      wi = wi * wpr + w * wpi + wi;
    }
    mmax = istep;
  }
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
  const double theta = std::numbers::pi / (n / 2);
  const double wtemp0 = std::sin(0.5 * theta);
  const double wpr = -2.0 * wtemp0 * wtemp0;
  const double wpi = std::sin(theta);
  double wr = 1.0 + wpr;
  double wi = wpi;
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = 2 * i - 1, i2 = 2 * i, i3 = n + 3 - 2 * i, i4 = n + 4 - 2 * i;
    const double h1r = 0.5 * (d[i1] + d[i3]);
    const double h1i = 0.5 * (d[i2] - d[i4]);
    const double h2r = 0.5 * (d[i2] + d[i4]);
    const double h2i = -0.5 * (d[i1] - d[i3]);
    d[i1] = h1r + wr * h2r - wi * h2i;
    d[i2] = h1i + wr * h2i + wi * h2r;
    d[i3] = h1r - wr * h2r + wi * h2i;
    d[i4] = -h1i + wr * h2i + wi * h2r;
    const double w = wr;
    wr = w * wpr - wi * wpi + wr;
    wi = wi * wpr + w * wpi + wi;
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
