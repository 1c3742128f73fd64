// Size removal from distances against small numpy scripts of the three methods, the covariance
// helper, and the refusals that leave the data alone.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/remsizedist.h"

#include "landmarks/landsize.inc"

namespace {

constexpr int kM = 8, kN = 4;

TarrayDD distances()
{
  TarrayDD x = newmatrix(kM, kN);
  for (int i = 1; i <= kM; ++i)
    for (int j = 1; j <= kN; ++j) x[i][j] = kDistances[static_cast<std::size_t>((i - 1) * kN + j - 1)];
  return x;
}

TEST(Remsizedist, ThreeMethodsMatchNumpy)
{
  struct Case {
    remsizedist::Method method;
    const std::vector<double>* expected;
  } cases[] = {{remsizedist::IsoBurnaby, &kBurnabyIso}, {remsizedist::AlloBurnaby, &kBurnabyAllo},
               {remsizedist::AlloStandard, &kAlloStandard}};
  const TarrayDD x = distances();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    TarrayDD r;
    ASSERT_TRUE(remsizedist::burnaby(x, kM, kN, c.method, r));
    for (int i = 1; i <= kM; ++i)
      for (int j = 1; j <= kN; ++j) EXPECT_NEAR(r[i][j], (*c.expected)[static_cast<std::size_t>((i - 1) * kN + j - 1)], 1e-11);
  }
  // The standard becomes its own mean in every row.
  TarrayDD r;
  ASSERT_TRUE(remsizedist::burnaby(x, kM, kN, remsizedist::AlloStandard, r));
  for (int i = 2; i <= kM; ++i) EXPECT_NEAR(r[i][1], r[1][1], 1e-12);
}

TEST(Remsizedist, RowsAlongOneVectorProjectToZero)
{
  const double v[3] = {1, 2, 0.5}, f[5] = {1, 2, 3, 5, 8};
  TarrayDD x = newmatrix(5, 3), r;
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 3; ++j) x[i][j] = f[i - 1] * v[j - 1];
  ASSERT_TRUE(remsizedist::burnaby(x, 5, 3, remsizedist::IsoBurnaby, r));
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(r[i][j], 0, 1e-12 * 8);
  const TarrayDD c = remsizedist::covar(x, 5, 3);
  EXPECT_NEAR(c[1][2], 2 * c[1][1], 1e-12);
  EXPECT_NEAR(c[3][3], 0.25 * c[1][1], 1e-12);
}

TEST(Remsizedist, Refusals)
{
  TarrayDD x = distances(), r;
  x[3][2] = 0;
  struct Case {
    int M;
    remsizedist::Method method;
    const char* message;
  } cases[] = {{kM, remsizedist::AlloBurnaby, "Can not log-transform zero or negative values"},
               {kM, remsizedist::AlloStandard, "Can not log-transform zero or negative values"},
               {1, remsizedist::IsoBurnaby, "At least 2 rows required"},
               {kM, remsizedist::IsoBurnaby, nullptr}};
  for (const Case& c : cases) {
    scripted().clear();
    EXPECT_EQ(remsizedist::burnaby(x, c.M, kN, c.method, r), c.message == nullptr);
    EXPECT_EQ(scripted().messageTexts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
  }
}

// Measurements of which half are sums of the others: their covariance has several zero
// eigenvalues, and at small units the decomposition once stalled among them ("Eigenanalysis did
// not converge" at 1e-3). Every unit gives the same projection, scaled.
TEST(Remsizedist, RankDeficientMeasurementsOfAnyUnit)
{
  constexpr int M = 40, N = 8;
  auto measurements = [](double unit) {
    TarrayDD x = newmatrix(M, N);
    for (int i = 1; i <= M; ++i) {
      for (int j = 1; j <= 4; ++j) x[i][j] = unit * (1 + ((131 * i * i + 71 * j * j + 37 * i * j) % 1009) / 1009.0);
      for (int j = 5; j <= 8; ++j) x[i][j] = x[i][j - 4] + x[i][j % 4 + 1];
    }
    return x;
  };
  TarrayDD base;
  ASSERT_TRUE(remsizedist::burnaby(measurements(1), M, N, remsizedist::IsoBurnaby, base));
  for (const double unit : {1e-6, 1e-3, 1e3}) {
    SCOPED_TRACE(unit);
    scripted().clear();
    TarrayDD r;
    ASSERT_TRUE(remsizedist::burnaby(measurements(unit), M, N, remsizedist::IsoBurnaby, r));
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j) EXPECT_NEAR(r[i][j] / unit, base[i][j], 1e-9) << i << " " << j;
  }
}

} // namespace
