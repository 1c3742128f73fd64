// Autoassociation against scipy's chi-square tail and brute-force arrangements, cross-correlation
// against R's cor on the overlapping segments, and the Mantel correlogram, spectrum and scalogram
// on the worked series.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analyses/timeseries/autoassoc.h"
#include "analyses/timeseries/crosscorr.h"
#include "analyses/timeseries/mantelcorr.h"
#include "numerics/distances.h"
#include "numerics/types.h"

#include "timeseries/autoassoc.inc"
#include "timeseries/crosscorr.inc"

namespace {

TEST(Autoassociation, ChiSquareAndExhaustiveTest)
{
  for (const AutoassocCase& c : kAutoassoc) {
    const int cn = static_cast<int>(c.x.size()) / 2;
    autoassoc::Result r = autoassoc::associate(c.x, cn);
    ASSERT_EQ(static_cast<int>(r.pvec.size()), cn);
    EXPECT_EQ(r.cvec[0], 1);
    for (int l = 0; l < cn; ++l) EXPECT_NEAR(r.pvec[static_cast<std::size_t>(l)], c.chip[static_cast<std::size_t>(l)], 1e-7 + 1e-6 * c.chip[static_cast<std::size_t>(l)]) << l;
    ASSERT_TRUE(autoassoc::norep_perm(c.x, r));
    EXPECT_EQ(r.totperm, c.total);
    for (int l = 0; l < cn; ++l) EXPECT_NEAR(r.pvec[static_cast<std::size_t>(l)], c.exactp[static_cast<std::size_t>(l)], 1e-15) << l;
  }
  // The worked series: E and the associations.
  const autoassoc::Result w = autoassoc::associate(kAutoassoc[0].x, 5);
  EXPECT_NEAR(w.E, 0.28889, 1e-5);
  const double want[] = {1, 0.11111, 0.75, 0, 0.66667};
  for (int l = 0; l < 5; ++l) EXPECT_NEAR(w.cvec[static_cast<std::size_t>(l)], want[l], 1e-5);
  // All values differ: E = 0, so no chi-square; a cancelled enumeration reports so.
  const autoassoc::Result d = autoassoc::associate({1, 2, 3, 4, 5, 6}, 3);
  EXPECT_TRUE(ismissing(d.E));
  EXPECT_TRUE(ismissing(d.pvec[1]));
  autoassoc::Result c = autoassoc::associate(kAutoassoc[0].x, 5);
  EXPECT_FALSE(autoassoc::norep_perm(kAutoassoc[0].x, c, [](double) { return false; }));
  // One state fills the series: no arrangement without repetitions exists.
  autoassoc::Result one = autoassoc::associate({1, 1, 1, 2}, 2);
  ASSERT_TRUE(autoassoc::norep_perm({1, 1, 1, 2}, one));
  EXPECT_EQ(one.totperm, 0);
  EXPECT_TRUE(ismissing(one.pvec[0]));
  EXPECT_EQ(autoassoc::check({1, 2, 3}), "At least four values must be given");
  EXPECT_EQ(autoassoc::check({4, 4, 4, 4}), "All states are equal");
}

TEST(CrossCorrelation, LagsMatchRAndTheWorkedColumns)
{
  for (const CrossCase& c : kCross) {
    const crosscorr::Result r = crosscorr::compute(c.a, c.b, c.cn);
    for (std::size_t i = 0; i < c.r.size(); ++i) {
      EXPECT_NEAR(r.r[i], c.r[i], 1e-12) << "lag " << static_cast<int>(i) - c.cn;
      EXPECT_NEAR(r.p[i], c.p[i], 1e-8) << "lag " << static_cast<int>(i) - c.cn;
    }
  }
  const std::vector<double> a{3, 1, 4, 1, 5, 9, 2, 6, 5, 3}, b{2, 3, 1, 4, 1, 5, 9, 2, 6, 5};
  const crosscorr::Result w = crosscorr::compute(a, b, 5);
  EXPECT_NEAR(w.r[5 - 1], 1, 1e-12);
  EXPECT_NEAR(w.r[5], -0.11025, 1e-5);
  EXPECT_NEAR(w.p[5], 0.76173, 1e-5);
  EXPECT_NEAR(w.r[5 + 4], 0.15, 1e-12);
  EXPECT_NEAR(w.p[5 + 4], 0.77669, 1e-5);
  EXPECT_NEAR(w.r[0], -0.70156, 1e-5);
  EXPECT_NEAR(w.p[0], 0.1867, 1e-4);
  // A series without spread over the overlap has no coefficient (never r = 1 with p near 0).
  const crosscorr::Result flat = crosscorr::compute({1, 2, 3, 4, 5, 6}, {7, 7, 7, 7, 7, 7}, 3);
  for (double r : flat.r) EXPECT_TRUE(ismissing(r));
  // A gap removes only its own pairs.
  const crosscorr::Result gap = crosscorr::compute({1, 2, MISSING_VALUE, 4, 5, 7}, {2, 4, 6, 8, 10, 12}, 3);
  EXPECT_NEAR(gap.r[3], crosscorr::compute({1, 2, 4, 5, 7}, {2, 4, 8, 10, 12}, 2).r[2], 1e-15);
}

TarrayDD rowsof(const std::vector<double>& x)
{
  TarrayDD d = newmatrix(static_cast<int>(x.size()), 2);
  for (std::size_t i = 0; i < x.size(); ++i) d[i + 1][1] = x[i];
  return d;
}

TEST(MantelCorrelogram, WorkedSeries)
{
  TarrayDD c = newmatrix(4, 4);
  int err = 0;
  sim_euclidean(rowsof({0, 1, 2, 3}), c, 4, 2, err);
  const TarrayD r = mantelcorr::correlogram(c, 4);
  EXPECT_EQ(r, (TarrayD{0, 0, -1, -2}));
  const TarrayD s = mantelcorr::computespec(r);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_NEAR(s[1], 0, 1e-15);
  EXPECT_NEAR(s[2], 0.5, 1e-15);
  double lo = 0, hi = 0;
  const TarrayDD w = mantelcorr::computearch(c, 4, lo, hi);
  EXPECT_EQ(lo, -3);
  EXPECT_EQ(hi, 0);
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(w[1][p], -1);
  EXPECT_EQ(w[2][2], -2);
  EXPECT_EQ(w[2][3], -2);
  EXPECT_EQ(w[3][2], -3);
  EXPECT_TRUE(ismissing(w[1][4]) && ismissing(w[3][3]) && ismissing(w[4][2]));

  TarrayDD c9 = newmatrix(9, 9);
  sim_euclidean(rowsof({0, 1, 3, 4, 7, 8, 9, 12, 13}), c9, 9, 2, err);
  const TarrayD r9 = mantelcorr::correlogram(c9, 9);
  const double want[] = {0, -1.625, -3.4286, -5, -6.8};
  for (int k = 0; k <= 4; ++k) EXPECT_NEAR(r9[static_cast<std::size_t>(k) + 1], want[k], 1e-4) << k;
  const TarrayDD w9 = mantelcorr::computearch(c9, 9, lo, hi);
  const double smooth[] = {-7, -6.7881, -6.6358, -7.1522, -6.5379};
  for (int p = 3; p <= 7; ++p) EXPECT_NEAR(w9[4][static_cast<std::size_t>(p)], smooth[p - 3], 1e-4) << p;
}

// A long series: the correlogram read row by row sums each lag as its diagonal does, and every
// stage asks whether to go on; a stop at the first question leaves it with an empty result.
TEST(MantelCorrelogram, LongSeriesAskWhetherToGoOn)
{
  const int M = 300;
  std::vector<double> x(M);
  for (int i = 0; i < M; ++i) x[static_cast<std::size_t>(i)] = std::sin(0.05 * i) * 10 + std::cos(1.3 * i);
  TarrayDD c = newmatrix(M, M);
  int err = 0;
  sim_euclidean(rowsof(x), c, M, 2, err);
  TarrayD diagonal = newvector(M / 2 + 1);
  for (int k = 0; k <= M / 2; ++k) {
    double sum = 0;
    for (int j = 1; j <= M - k; ++j) sum += c[static_cast<std::size_t>(j + k)][static_cast<std::size_t>(j)];
    diagonal[static_cast<std::size_t>(k) + 1] = sum / (M - k);
  }
  int asked = 0;
  const auto go = [&](double) { return ++asked, true; };
  const auto stop = [&](double) { return ++asked, false; };
  const TarrayD r = mantelcorr::correlogram(c, M, go);
  EXPECT_EQ(r, diagonal);
  EXPECT_EQ(asked, M);
  asked = 0;
  EXPECT_TRUE(mantelcorr::correlogram(c, M, stop).empty());
  EXPECT_EQ(asked, 1);
  asked = 0;
  EXPECT_EQ(mantelcorr::computespec(r, go), mantelcorr::computespec(r));
  EXPECT_GE(asked, 3);
  asked = 0;
  EXPECT_TRUE(mantelcorr::computespec(r, stop).empty());
  EXPECT_EQ(asked, 1);
  double lo = 0, hi = 0;
  asked = 0;
  EXPECT_TRUE(mantelcorr::computearch(c, M, lo, hi, stop).empty());
  EXPECT_LE(asked, 4); // one question per thread at most
}

} // namespace
