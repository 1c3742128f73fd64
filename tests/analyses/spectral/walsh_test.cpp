// The Walsh transform and power spectrum against scipy's Hadamard matrix in sequency order, the
// fast transform against the Walsh functions themselves, and the spectrum's small cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "analyses/spectral/walsh.h"

#include "spectral/walsh.inc"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The transform straight from the Walsh functions (n^2), for checking the fast one.
double direct(const std::vector<std::int32_t>& x, int n, int i)
{
  double s = 0;
  for (int j = 0; j < n; ++j) s += walshwin::walsh(static_cast<std::uint32_t>(i), static_cast<double>(j) / n) ? x[at(j) + 1] : -x[at(j) + 1];
  return s;
}

template <std::size_t A, std::size_t B, std::size_t C>
void checkcase(const double (&in)[A], const double (&y)[B], const double (&power)[C])
{
  walshwin::Result r;
  QString error;
  ASSERT_TRUE(walshwin::compute(std::vector<double>(std::begin(in), std::end(in)), r, error));
  ASSERT_EQ(r.N, static_cast<int>(B));
  ASSERT_EQ(r.m + 1, static_cast<int>(C));
  std::vector<std::int32_t> x(B + 1, 0);
  for (std::size_t i = 0; i < A; ++i) x[i + 1] = static_cast<std::int32_t>(2 * in[i] - 1);
  TarrayD t;
  walshwin::WT(x, t, static_cast<int>(B));
  for (std::size_t i = 0; i < B; ++i) EXPECT_EQ(t[i + 1] / static_cast<double>(B), y[i]) << i;
  for (std::size_t k = 0; k < C; ++k) {
    EXPECT_EQ(r.sequency[k + 1], power[k]) << k;
    EXPECT_EQ(r.xaxis[k + 1], static_cast<double>(k) / static_cast<double>(B));
  }
}

TEST(Walsh, AgainstScipyHadamardInSequencyOrder)
{
  using namespace walshfixture;
  checkcase(seq5_in, seq5_y, seq5_power);
  checkcase(seq13_in, seq13_y, seq13_power);
  checkcase(seq16_in, seq16_y, seq16_power);
}

TEST(Walsh, FastTransformMatchesTheWalshFunctions)
{
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> bit(0, 1);
  for (int n : {1, 2, 64, 256}) {
    std::vector<std::int32_t> x(at(n) + 1, 0);
    for (int j = 1; j <= n; ++j) x[at(j)] = 2 * bit(gen) - 1;
    TarrayD y;
    walshwin::WT(x, y, n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(y[at(i) + 1], direct(x, n, i)) << n << " " << i;
  }
  // Past 32768 values the index needs more than 16 bits; a few sequencies checked directly.
  const int n = 65536;
  std::vector<std::int32_t> x(at(n) + 1, 0);
  for (int j = 1; j <= 40000; ++j) x[at(j)] = 2 * bit(gen) - 1;
  TarrayD y;
  walshwin::WT(x, y, n);
  for (int i : {0, 1, 32767, 32768, 40001, 65535}) EXPECT_EQ(y[at(i) + 1], direct(x, n, i)) << i;
  EXPECT_TRUE(walshwin::walsh(65535, 0.0));
  EXPECT_FALSE(walshwin::walsh(65535, 1.5 / 65536)); // the fastest function alternates sign
}

TEST(Walsh, SmallSpectraAndPeak)
{
  walshwin::Result r;
  QString error;
  ASSERT_TRUE(walshwin::compute({0, 1, 0, 1}, r, error));
  EXPECT_EQ(r.sequency[1], 0.0);
  EXPECT_EQ(r.sequency[2], 0.0);
  EXPECT_EQ(r.sequency[3], 1.0);
  EXPECT_EQ(r.peakf, 0.5);
  EXPECT_EQ(r.peakpow, 1.0);

  ASSERT_TRUE(walshwin::compute({1, 1, 1, 1}, r, error));
  EXPECT_EQ(r.sequency[1], 1.0);
  EXPECT_EQ(r.peakf, 0.25); // sequency 0 left out, the lowest of equal powers wins
  EXPECT_EQ(r.peakpow, 0.0);

  ASSERT_TRUE(walshwin::compute({1, 0, 1, 1, 0}, r, error));
  EXPECT_EQ(r.N, 8);
  EXPECT_EQ(highindex(r.xaxis), 5);
  EXPECT_EQ(r.xaxis[5], 0.5);

  EXPECT_FALSE(walshwin::compute({1, 0, 1}, r, error));
  EXPECT_EQ(error, "At least four values must be given");
}

} // namespace
