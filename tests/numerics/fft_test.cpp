/*
 * Tests the Fourier transforms on complex and real data against tabulated spectra, together with
 * the reordering, padding and clearing helpers. Two conventions meet here: fftcomplex and
 * fftreorder take 0-based interleaved pairs, while fftangle, fftcomplex1 and fftreal take a
 * pointer whose entry 0 is unused. Scalings differ too, so there-and-back tests expect either the
 * input or n times the input. Sentinels around the data reveal writes outside the range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/fft.h"

#include "numerics/fft.inc"

namespace {

// Compares the entries of want with got from offset onwards; got may be longer, and its extra
// entries are not examined. An offset of 1 skips the unused entry of a 1-based array.
void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tol,
                std::size_t offset = 0)
{
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i + offset], want[i], tol) << "entry " << i + offset;
}

// A 1-based copy with a sentinel in entry 0 and one past the end, to catch stray writes.
std::vector<double> oneBased(const std::vector<double>& v)
{
  std::vector<double> out{-777.0};
  out.insert(out.end(), v.begin(), v.end());
  out.push_back(-888.0);
  return out;
}

TEST(FftComplex, MatchesNumpyWithItsOwnScalingAndSign)
{
  // Forward is half of numpy's ifft (kernel e^+, scale 1/(2n)); inverse is twice numpy's fft.
  for (const auto& c : kFftComplexCases) {
    std::vector<double> d = c.z;
    // Each complex point takes two doubles, so this sentinel sits at index 2n, directly behind the
    // data.
    d.push_back(-999.0);
    fftcomplex(d.data(), c.n, true);
    expectNear(d, c.forward, 1e-13);
    EXPECT_EQ(d.back(), -999.0);
    d = c.z;
    fftcomplex(d.data(), c.n, false);
    expectNear(d, c.inverse, 1e-12);
  }
}

TEST(FftComplex, ForwardThenInverseReturnsTheInputAndAnImpulseSpreadsEvenly)
{
  for (const auto& c : kFftComplexCases) {
    std::vector<double> d = c.z;
    fftcomplex(d.data(), c.n, true);
    // Forward scales by 1/(2n) and inverse by 2; the n from the double sum cancels the rest, so
    // the pair returns the input.
    fftcomplex(d.data(), c.n, false);
    expectNear(d, c.z, 1e-13);
  }
  const int n = 8;
  std::vector<double> d(2 * n, 0.0);
  d[0] = 1.0;
  fftcomplex(d.data(), n, true);
  for (int k = 0; k < n; ++k) {
    // An impulse has the same value in each bin, and with the forward scale that is 1/16 for n =
    // 8.
    EXPECT_NEAR(d[2 * k], 1.0 / (2 * n), 1e-16);
    EXPECT_NEAR(d[2 * k + 1], 0.0, 1e-16);
  }
  fftcomplex(d.data(), n, false);
  EXPECT_NEAR(d[0], 1.0, 1e-15);
  for (int i = 1; i < 2 * n; ++i) EXPECT_NEAR(d[i], 0.0, 1e-15);
}

TEST(FftComplex, SinglePointIsOnlyScaled)
{
  std::vector<double> d{3.0, -1.0};
  fftcomplex(d.data(), 1, true);
  // For n = 1 the transform reduces to the factor 1/2 and the inverse to 2, both exact in binary,
  // hence the strict equality.
  EXPECT_EQ(d, (std::vector<double>{1.5, -0.5}));
  fftcomplex(d.data(), 1, false);
  EXPECT_EQ(d, (std::vector<double>{3.0, -1.0}));
}

TEST(FftReorder, IsTheBitReversalOfThePairs)
{
  std::vector<double> d;
  for (int k = 0; k < 8; ++k) d.insert(d.end(), {double(k), -double(k)});
  // The length counts doubles, not pairs: 16 stands for 8 complex points.
  fftreorder(d.data(), 16);
  // Pair 1 is binary 001 and trades places with pair 4, binary 100; 0, 2, 5 and 7 read the same
  // both ways and stay. The negative second halves show that a pair moves as a unit.
  const int order[] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(d[2 * k], order[k]);
    EXPECT_EQ(d[2 * k + 1], -order[k]);
  }
}

TEST(FftAngle, IsNumpyFftForMinusOneAndUnscaledInverseForPlusOne)
{
  for (const auto& c : kFftComplexCases) {
    std::vector<double> d = oneBased(c.z);
    fftangle(d.data(), c.n, -1);
    expectNear(d, c.angleMinus, 1e-12, 1);
    EXPECT_EQ(d.front(), -777.0);
    EXPECT_EQ(d.back(), -888.0);
    d = oneBased(c.z);
    fftangle(d.data(), c.n, +1);
    expectNear(d, c.anglePlus, 1e-12, 1);
    // There and back multiplies by n.
    d = oneBased(c.z);
    fftangle(d.data(), c.n, -1);
    fftangle(d.data(), c.n, +1);
    for (std::size_t i = 0; i < c.z.size(); ++i) EXPECT_NEAR(d[i + 1], c.n * c.z[i], 1e-11);
    // fftcomplex1 is the same pass.
    d = oneBased(c.z);
    fftcomplex1(d.data(), c.n, -1);
    expectNear(d, c.angleMinus, 1e-12, 1);
  }
}

TEST(FftReal, PacksTheConjugateOfNumpyRfft)
{
  for (const auto& c : kFftRealCases) {
    std::vector<double> d = oneBased(c.x);
    fftreal(d.data(), c.n, 1);
    expectNear(d, c.packed, 1e-11, 1);
    EXPECT_EQ(d.front(), -777.0);
    EXPECT_EQ(d.back(), -888.0);
  }
  std::vector<double> ones = oneBased(std::vector<double>(8, 1.0));
  fftreal(ones.data(), 8, 1);
  EXPECT_NEAR(ones[1], 8.0, 1e-15);
  for (int i = 2; i <= 8; ++i) EXPECT_NEAR(ones[i], 0.0, 1e-15);
  std::vector<double> two{0.0, 5.0, 2.0};
  fftreal(two.data(), 2, 1);
  // The first two entries hold the two purely real bins, the sum 5 + 2 and the alternating sum 5 -
  // 2. The bins between, as pairs, start at entry 3 for larger n.
  EXPECT_EQ(two[1], 7.0);
  EXPECT_EQ(two[2], 3.0);
}

TEST(FftPadded, ZeroPadsTransformsZeroBasedAndPassesEntryNThrough)
{
  std::vector<double> target(12, 123.0);
  fftpadded(kPaddedSource.data(), 5, 8, target.data());
  expectNear(target, kPaddedExpected, 1e-13);
  // The target was filled with 123, so these entries show that nothing from index 8 on was
  // changed.
  EXPECT_EQ(target[8], 123.0);
  EXPECT_EQ(target[9], 123.0);
}

TEST(ZeroFill, ClearsTheHalfOpenRangeOnly)
{
  std::vector<double> a(6, 1.0);
  zerofill(a.data(), 2, 4);
  EXPECT_EQ(a, (std::vector<double>{1, 1, 0, 0, 1, 1}));
  zerofill(a.data(), 4, 4);
  // A start beyond the end is an empty range, just like equal bounds.
  zerofill(a.data(), 5, 1);
  EXPECT_EQ(a, (std::vector<double>{1, 1, 0, 0, 1, 1}));
}

TEST(FftReal, LargeTransformsAreExactToRounding)
{
  // Sizes past the blocks finished in cache: a sum of two tones and a constant has its whole
  // spectrum in three bins (packed as the conjugate of numpy's rfft).
  for (int n : {1 << 13, 1 << 16}) {
    SCOPED_TRACE(n);
    const double pi = std::acos(-1.0);
    // One tone near the bottom of the spectrum and one just below its middle, bin 4091 for n =
    // 8192, so that misplaced bins at either end would show.
    const int a = 3, b = n / 2 - 5;
    std::vector<double> d(static_cast<std::size_t>(n) + 1);
    // Phases reduced exactly, so that the tones themselves are clean to rounding.
    const auto phase = [&](int f, int j) { return 2 * pi * static_cast<double>(static_cast<long long>(f) * j % n) / n; };
    for (int j = 0; j < n; ++j) d[static_cast<std::size_t>(j) + 1] = 0.25 + std::cos(phase(a, j)) + 0.5 * std::sin(phase(b, j));
    fftreal(d.data(), n, 1);
    // The bins grow with n, and the allowed rounding error with them: about 8e-9 for n = 8192.
    const double tol = 1e-12 * n;
    EXPECT_NEAR(d[1], 0.25 * n, tol);
    EXPECT_NEAR(d[2], 0, tol);
    for (int k = 1; k < n / 2; ++k) {
      // A cosine of amplitude 1 gives n/2 in the real part, a sine of amplitude 0.5 gives n/4 in
      // the imaginary part: 4096 and 2048 for n = 8192.
      const double re = k == a ? n / 2.0 : 0, im = k == b ? n / 4.0 : 0; // conj of numpy: +n/4 for the sine
      ASSERT_NEAR(d[static_cast<std::size_t>(2 * k) + 1], re, tol) << k;
      ASSERT_NEAR(d[static_cast<std::size_t>(2 * k) + 2], im, tol) << k;
    }
    // And the complex transform there and back.
    std::vector<double> z(2 * static_cast<std::size_t>(n)), z0;
    for (std::size_t i = 0; i < z.size(); ++i) z[i] = std::sin(0.37 * static_cast<double>(i)) + (i % 7 == 0 ? 1 : 0);
    z0 = z;
    fftcomplex(z.data(), n, true);
    fftcomplex(z.data(), n, false);
    for (std::size_t i = 0; i < z.size(); ++i) ASSERT_NEAR(z[i], z0[i], 1e-12) << i;
  }
}

} // namespace
