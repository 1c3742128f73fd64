// The weighted wavelet Z transform: cells against numpy weighted least squares, the grids and the
// cone of influence, the peak of a sinusoid, the trend removal and the 3 x 3 inversion.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "analyses/spectral/waveletunequal.h"
#include "numerics/twosampletests.h"

#include "spectral/wwz.inc"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

void fixtureseries(TarrayD& t, TarrayD& x, double trend = 0)
{
  t = newvector(0);
  x = newvector(0);
  t.insert(t.end(), std::begin(wwzfixture::times), std::end(wwzfixture::times));
  x.insert(x.end(), std::begin(wwzfixture::values), std::end(wwzfixture::values));
  for (int i = 1; i <= highindex(x); ++i) x[at(i)] += trend * t[at(i)];
  residualsxy(t, x, highindex(t));
}

TEST(Wwz, CellsAgainstNumpyWeightedLeastSquares)
{
  TarrayD t, x;
  fixtureseries(t, x);
  wwzwin::Result r;
  ASSERT_TRUE(wwzwin::wwt(t, x, r));
  EXPECT_EQ(r.singular, 0);
  for (const auto& c : wwzfixture::cells)
    EXPECT_NEAR(r.all[at(c.k)][at(c.j)], c.wwz, 1e-9 * std::max(1.0, c.wwz)) << c.k << " " << c.j;

  // The sinusoid of period 10 peaks near frequency 0.1 away from the ends.
  for (int k : {100, 200, 300}) {
    int best = 1;
    for (int j = 1; j <= highindex(r.grid.freq); ++j)
      if (r.all[at(k)][at(j)] > r.all[at(k)][at(best)]) best = j;
    EXPECT_NEAR(r.grid.freq[at(best)], 0.1, 0.005) << k;
  }
  // A linear trend is removed before the transform.
  TarrayD t2, x2;
  fixtureseries(t2, x2, 0.7);
  wwzwin::Result r2;
  ASSERT_TRUE(wwzwin::wwt(t2, x2, r2));
  for (const auto& c : wwzfixture::cells)
    EXPECT_NEAR(r2.all[at(c.k)][at(c.j)], c.wwz, 1e-8 * std::max(1.0, c.wwz));
}

// The transform does not depend on the values' origin or scale: values 1e6 and 1e7 from zero (a
// weighted variance of the raw values once lost the cells' digits, and gave infinities at 1e7) and
// times 1e-160 or 1e160 give the cells of the series as it is.
TEST(Wwz, CellsDoNotDependOnTheValuesOriginOrScale)
{
  TarrayD t, x;
  fixtureseries(t, x);
  wwzwin::Result base;
  ASSERT_TRUE(wwzwin::wwt(t, x, base));
  double top = 0;
  for (int k = 1; k <= highindex(base.grid.tau); ++k)
    for (int j = 1; j <= highindex(base.grid.freq); ++j) top = std::max(top, base.all[at(k)][at(j)]);
  struct Case {
    double offset, scale, tol;
  };
  for (const Case c : {Case{1e6, 1, 1e-6}, Case{1e7, 1, 1e-5}, Case{0, 1e-160, 1e-9}, Case{0, 1e160, 1e-9}}) {
    SCOPED_TRACE(testing::Message() << c.offset << " " << c.scale);
    TarrayD t2 = newvector(0), x2 = newvector(0);
    t2.insert(t2.end(), std::begin(wwzfixture::times), std::end(wwzfixture::times));
    x2.insert(x2.end(), std::begin(wwzfixture::values), std::end(wwzfixture::values));
    for (int i = 1; i <= highindex(x2); ++i) x2[at(i)] = (x2[at(i)] + c.offset) * c.scale;
    residualsxy(t2, x2, highindex(t2));
    wwzwin::Result r;
    ASSERT_TRUE(wwzwin::wwt(t2, x2, r));
    EXPECT_EQ(r.singular, base.singular);
    double worst = 0;
    for (int k = 1; k <= highindex(r.grid.tau); ++k)
      for (int j = 1; j <= highindex(r.grid.freq); ++j) {
        const double a = r.all[at(k)][at(j)], b = base.all[at(k)][at(j)];
        worst = std::max(worst, std::isfinite(a) ? std::fabs(a - b) : HUGE_VAL);
      }
    EXPECT_LE(worst, c.tol * top);
  }
}

TEST(Wwz, GridsAndCone)
{
  TarrayD t = newvector(101);
  for (int i = 1; i <= 101; ++i) t[at(i)] = i - 1;
  wwzwin::Grid g;
  wwzwin::maketau(t, g);
  wwzwin::makefreq(t, g);
  wwzwin::getcon(g);
  wwzwin::makecoi(g);
  EXPECT_EQ(g.dtstep, 0.25);
  EXPECT_EQ(highindex(g.tau), 401);
  EXPECT_EQ(g.tau[401], 100.0);
  EXPECT_EQ(highindex(g.freq), 1001);
  EXPECT_NEAR(g.freq[1], 0.01, 1e-15);
  EXPECT_NEAR(g.freq[1001], 1.0, 1e-12);
  EXPECT_NEAR(g.freq[2] - g.freq[1], 0.00099, 1e-15);
  EXPECT_EQ(g.dcon, 1.0 / 72);
  EXPECT_NEAR(g.coi[41], 1 / (0.73047 * 10), 1e-5);
  EXPECT_NEAR(g.coi[361], 1 / (0.73047 * 10), 1e-5);
  EXPECT_NEAR(g.coi[1], 1e5, 1e-6);
}

TEST(Wwz, Matinv)
{
  double a[3][3] = {{4, 1, 2}, {1, 3, 0.5}, {2, 0.5, 5}};
  double inv[3][3];
  std::copy(&a[0][0], &a[0][0] + 9, &inv[0][0]);
  ASSERT_TRUE(wwzwin::matinv(inv));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double s = 0;
      for (int q = 0; q < 3; ++q) s += a[r][q] * inv[q][c];
      EXPECT_NEAR(s, r == c ? 1.0 : 0.0, 1e-14);
    }
  // A zero pivot borrows the following rows.
  double p[3][3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 2}};
  ASSERT_TRUE(wwzwin::matinv(p));
  EXPECT_EQ(p[0][1], 1.0);
  EXPECT_EQ(p[1][0], 1.0);
  EXPECT_EQ(p[2][2], 0.5);
  double s[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 0, 1}};
  EXPECT_FALSE(wwzwin::matinv(s));
}

TEST(Wwz, SingularFitsLeftMissingAndCounted)
{
  // All times but the ends coincide: near the middle cos z and sin z are constant over the
  // weighted points, so the constant and the sinusoid cannot be told apart.
  TarrayD t = newvector(40), x = newvector(40);
  for (int i = 1; i <= 40; ++i) {
    t[at(i)] = i == 1 ? 0 : i == 40 ? 1000 : 500;
    x[at(i)] = std::sin(i * 1.3);
  }
  residualsxy(t, x, 40);
  wwzwin::Result r;
  ASSERT_TRUE(wwzwin::wwt(t, x, r));
  EXPECT_GT(r.singular, 0);
  int missing = 0;
  for (int k = 1; k <= highindex(r.grid.tau); ++k)
    for (int j = 1; j <= highindex(r.grid.freq); ++j) missing += ismissing(r.all[at(k)][at(j)]);
  EXPECT_EQ(missing, r.singular);
}

} // namespace
