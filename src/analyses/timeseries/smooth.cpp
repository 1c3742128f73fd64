#include "analyses/timeseries/smooth.h"

#include <algorithm>
#include <cmath>

#include "numerics/binaryscale.h"
#include "numerics/linsolve.h"
#include "numerics/sorting.h"

namespace smooth {

namespace {

inline std::size_t ix(int i) { return static_cast<std::size_t>(i); }

// The mean, or with gauss the kernel-weighted mean, of the present values within half of i.
TarrayD windowmean(const TarrayD& vec, int half, const TarrayD* kernel)
{
  const int n = highindex(vec);
  TarrayD out = vec;
  for (int i = 1; i <= n; ++i) {
    if (ismissing(vec[ix(i)])) continue;
    double s = 0, ws = 0;
    for (int j = -half; j <= half; ++j) {
      const int k = i + j;
      if (k < 1 || k > n || ismissing(vec[ix(k)])) continue;
      const double g = kernel ? (*kernel)[ix(half + 1 + j)] : 1.0;
      s += g * vec[ix(k)];
      ws += g;
    }
    out[ix(i)] = s / ws;
  }
  return out;
}

TarrayD movingmedian(const TarrayD& vec, int half)
{
  const int n = highindex(vec);
  TarrayD out = vec, v;
  v.reserve(ix(2 * half + 2));
  for (int i = 1; i <= n; ++i) {
    if (ismissing(vec[ix(i)])) continue;
    v.assign(1, 0.0);
    for (int k = std::max(1, i - half); k <= std::min(n, i + half); ++k)
      if (!ismissing(vec[ix(k)])) v.push_back(vec[ix(k)]);
    out[ix(i)] = median(v);
  }
  return out;
}

TarrayD ar1(const TarrayD& vec, double alpha)
{
  TarrayD out = vec;
  bool started = false;
  double y = 0;
  for (int i = 1; i <= highindex(vec); ++i) {
    if (ismissing(vec[ix(i)])) continue;
    y = started ? alpha * y + (1 - alpha) * vec[ix(i)] : vec[ix(i)];
    started = true;
    out[ix(i)] = y;
  }
  return out;
}

TarrayD savitzkygolay(const TarrayD& vec, int w, int m)
{
  const int np = std::max(w, m + 1);
  const int nl = np / 2;
  TarrayD c;
  if (!savgol(c, np, nl, nl, 0, m)) return vec;
  // Weight of offset j, from the wrapped storage of savgol.
  TarrayD kernel = newvector(2 * nl + 1);
  for (int j = -nl; j <= nl; ++j) kernel[ix(nl + 1 + j)] = j > 0 ? c[ix(np - j + 1)] : c[ix(1 - j)];
  return windowmean(vec, nl, &kernel);
}

TarrayD nonlocalmeans(const TarrayD& vec, int w, double lambda)
{
  const int n = highindex(vec);
  const int P = (w - 1) / 2, S = n / 2;
  TarrayD out = vec, wsum = newvector(n), d = newvector(n), D = newvector(n);
  auto active = [&](int i) { return i >= P + 2 && i <= n - P && !ismissing(vec[ix(i)]); };
  for (int i = 1; i <= n; ++i)
    if (active(i)) out[ix(i)] = 0;
  // The patches' differences in units of lambda, whose squares neither overflow nor vanish for
  // values near the ends of the range; with lambda 0 (a constant series) only identical patches
  // count, and the sums count the differing values.
  const bool weighs = lambda > 0;
  const double den = 2.0 * (2 * P + 1);
  for (int t = -S; t <= S; ++t) {
    for (int k = 1; k <= n; ++k) {
      const int kt = k + t;
      const bool both = kt >= 1 && kt <= n && !ismissing(vec[ix(k)]) && !ismissing(vec[ix(kt)]);
      const double diff = both ? vec[ix(k)] - vec[ix(kt)] : 0.0;
      D[ix(k)] = D[ix(k - 1)] + (weighs ? (diff / lambda) * (diff / lambda) : diff != 0 ? 1.0 : 0.0);
    }
    for (int i = std::max(P + 2, 1 - t); i <= std::min(n - P, n - t); ++i) {
      const int j = i + t;
      if (!active(i) || ismissing(vec[ix(j)])) continue;
      const double dist = D[ix(i + P)] - D[ix(i - P - 1)];
      const double weight = weighs ? std::exp(-dist / den) : (dist == 0 ? 1.0 : 0.0);
      out[ix(i)] += weight * vec[ix(j)];
      wsum[ix(i)] += weight;
    }
  }
  for (int i = 1; i <= n; ++i)
    if (active(i)) out[ix(i)] /= wsum[ix(i)] + 1e-40;
  return out;
}

} // namespace

bool savgol(TarrayD& c, int np, int nl, int nr, int ld, int m)
{
  const int size = std::max(np, nl + nr + 1);
  c.assign(ix(size + 1), 0.0);
  // The normal equations of the polynomial in the offsets k times the power of two s that brings
  // the widest near 1, summed in double precision (the powers k^(i + j - 2) in single precision
  // lost 7e-6 of a weight at 61 points); the weights of the ld-th coefficient of the polynomial in
  // k are those in k s times s^ld.
  const double s = binaryscale(std::max(nl, nr));
  TarrayDD a = newmatrix(m + 1, m + 1);
  for (int i = 1; i <= m + 1; ++i)
    for (int j = 1; j <= m + 1; ++j) {
      double sum = 0;
      for (int k = -nl; k <= nr; ++k) {
        double p = 1;
        for (int e = 0; e < i + j - 2; ++e) p *= k * s;
        sum += p;
      }
      a[ix(i)][ix(j)] = sum;
    }
  TarrayI indx = newivector(m + 1);
  double d = 0;
  if (!ludecompose(a, m + 1, indx, d)) return false;
  TarrayD b = newvector(m + 1);
  b[ix(ld + 1)] = 1;
  lubksb(a, m + 1, indx, b);
  const double toks = std::ldexp(1.0, ld * std::ilogb(s));
  for (int k = -nl; k <= nr; ++k) {
    double sum = b[1], fac = 1;
    for (int mm = 1; mm <= m; ++mm) {
      fac *= k * s;
      sum += b[ix(mm + 1)] * fac;
    }
    c[ix(((np - k) % np + np) % np + 1)] = sum * toks;
  }
  return true;
}

TarrayD smoothseries(const TarrayD& vec, Smoother kind, int w, double alpha, double lambda)
{
  w = std::max(w, 1);
  const int half = w / 2;
  switch (kind) {
  case Smoother::MovingAverage: return windowmean(vec, half, nullptr);
  case Smoother::Gaussian: {
    const double c = half + 1, sigma = c / 5;
    TarrayD g = newvector(2 * half + 1);
    for (int k = 1; k <= 2 * half + 1; ++k) g[ix(k)] = std::exp(-(k - c) * (k - c) / (2 * sigma * sigma));
    return windowmean(vec, half, &g);
  }
  case Smoother::MovingMedian: return movingmedian(vec, half);
  case Smoother::AR1: return ar1(vec, alpha);
  case Smoother::SavitzkyGolay2: return savitzkygolay(vec, w, 2);
  case Smoother::SavitzkyGolay4: return savitzkygolay(vec, w, 4);
  case Smoother::NonLocalMeans: return nonlocalmeans(vec, w, lambda);
  }
  return vec;
}

} // namespace smooth
