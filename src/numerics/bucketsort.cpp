#include "numerics/bucketsort.h"

#include "numerics/cpudispatch.h"
#include "numerics/spsort.h"

namespace bucketsort {

// The least and the greatest of n values (NaN left out), in chains that do not wait on one
// another.
QARN_AVX2_CLONES
std::pair<double, double> range(const double* v, std::size_t n)
{
  double low0 = std::numeric_limits<double>::infinity(), low1 = low0, high0 = -low0, high1 = high0;
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    low0 = v[i] < low0 ? v[i] : low0;
    high0 = v[i] > high0 ? v[i] : high0;
    low1 = v[i + 1] < low1 ? v[i + 1] : low1;
    high1 = v[i + 1] > high1 ? v[i + 1] : high1;
  }
  if (i < n) {
    low0 = v[i] < low0 ? v[i] : low0;
    high0 = v[i] > high0 ? v[i] : high0;
  }
  return {low0 < low1 ? low0 : low1, high0 > high1 ? high0 : high1};
}

// cellof for n values at once, written so that the compiler takes several at a time.
QARN_AVX2_CLONES
void cells(const double* __restrict v, std::size_t n, double half, double scale, double top, std::uint32_t* __restrict c)
{
  for (std::size_t q = 0; q < n; ++q) {
    const double x = (v[q] * 0.5 - half) * scale;
    const double below = x < top ? x : top;
    const double above = below > 0 ? below : 0.0;
    c[q] = static_cast<std::uint32_t>(static_cast<std::int32_t>(above));
  }
}

} // namespace bucketsort

namespace {

// Values X[1..N] in rows of 65,536.
struct Flat {
  const double* X;
  std::size_t N;
  double operator()(std::uint32_t i) const { return X[i]; }
  static bool same(double a, double b) { return a == b; }
  std::size_t rows() const { return (N + 65535) / 65536; }
  std::size_t rowlength() const { return 0; }
  const double* row(std::size_t r, double*, std::size_t& n, std::uint32_t& first) const
  {
    first = static_cast<std::uint32_t>(r * 65536 + 1);
    n = std::min<std::size_t>(65536, N - r * 65536);
    return X + first;
  }
};

} // namespace

void sortpermutation(const TarrayD& X, int N, TarrayI& IPERM)
{
  if (N < 1) return;
  const auto n = static_cast<std::size_t>(N);
  double low = X[1], high = X[1];
  for (std::size_t u = 1; u <= n; ++u) {
    low = std::min(low, X[u]);
    high = std::max(high, X[u]);
  }
  bucketsort::Sorter s(n);
  // Without ties the ascending order is unique, and so the same as SPSORT's.
  if (s.sort(Flat{X.data(), n}, low, high, false, [] { return false; }) == bucketsort::Sorter::Sorted) {
    std::copy(s.order() + 1, s.order() + n + 1, IPERM.begin() + 1);
  } else {
    int ier = 0;
    SPSORT(const_cast<TarrayD&>(X), N, IPERM, 1, ier); // KFLAG 1 leaves the values alone
  }
}
