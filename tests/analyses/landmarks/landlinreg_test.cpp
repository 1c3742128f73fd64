// Landmark regression on one variable against R (lm, cor.test, anova(lm(Y ~ x), test = "Wilks"))
// after the same mean imputation, and the cases where the multivariate test cannot be run.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/landlinreg.h"
#include "workbench/selectionreaders.h"

#include "landmarks/landlinreg.inc"

namespace {

constexpr int kM = 14, kN = 9;

Tmyarray selection(const std::vector<double>& v, int M, int N)
{
  Tmyarray a;
  a.numrows = M;
  a.numcolumns = N;
  a.arr = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      const double x = v[static_cast<std::size_t>((i - 1) * N + j - 1)];
      a.arr[i][j] = std::isnan(x) ? MISSING_VALUE : x;
    }
  for (int j = 1; j <= N; ++j) a.colnames << QStringLiteral("c%1").arg(j);
  return a;
}

bool run(const TarrayDD& arr, int M, int N, landlinreg::Result& r) { return landlinreg::compute(arr, M, N, r); }

TEST(Landlinreg, MatchesRAfterMeanImputation)
{
  scripted().clear();
  const Tmyarray sel = selection(kLinregData, kM, kN);
  TarrayDD arr;
  ASSERT_TRUE(landlinreg::fillmeans(sel, arr));
  landlinreg::Result r;
  ASSERT_TRUE(run(arr, kM, kN, r));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  ASSERT_EQ(r.p, 8);
  for (int j = 1; j <= r.p; ++j) {
    const double* e = &kLinregCoef[static_cast<std::size_t>(6 * (j - 1))];
    SCOPED_TRACE(j);
    EXPECT_NEAR(r.slopes[j], e[0], 1e-10);
    EXPECT_NEAR(r.errslopes[j], e[1], 1e-10);
    EXPECT_NEAR(r.intercepts[j], e[2], 1e-10);
    EXPECT_NEAR(r.errintercepts[j], e[3], 1e-10);
    EXPECT_NEAR(r.rs[j], e[4], 1e-10);
    EXPECT_NEAR(r.ps[j], e[5], 1e-8 + 1e-6 * e[5]);
  }
  const landlinreg::Manova& mv = r.manova;
  ASSERT_TRUE(mv.ok);
  EXPECT_NEAR(mv.lambda, kLinregWilks[0], 1e-10);
  EXPECT_NEAR(mv.F, kLinregWilks[1], 1e-8);
  EXPECT_EQ(mv.df1, kLinregWilks[2]);
  EXPECT_EQ(mv.df2, kLinregWilks[3]);
  EXPECT_NEAR(mv.p, kLinregWilks[4], 1e-9);
  EXPECT_NEAR(r.R2, kLinregR2MSE[0], 1e-12);
  EXPECT_NEAR(r.MSE, kLinregR2MSE[1], 1e-14);
  // The reference shape is the prediction at the middle of x; the value range two ranges on
  // either side of it.
  double lo, hi, m, step;
  int decimals;
  landlinreg::scorerange(r, lo, hi, m, step, decimals);
  EXPECT_DOUBLE_EQ(m, (r.minsco + r.maxsco) / 2);
  EXPECT_DOUBLE_EQ(hi - m, 4 * (m - r.minsco));
  EXPECT_DOUBLE_EQ(r.meanshape[3], r.intercepts[3] + r.slopes[3] * m);
  const QString report = landlinreg::report(r);
  EXPECT_TRUE(report.contains(QStringLiteral("Wilks\u00b4 lambda:")));
  EXPECT_FALSE(report.contains(QStringLiteral("FAILED")));
}

TEST(Landlinreg, StepOfTheValueControlFollowsTheRange)
{
  // The rows of ordinary ranges, then x in small and large units: the same steps a power of ten
  // apart, with the decimals that show them (never fewer than 3).
  struct Case {
    double range, step;
    int decimals;
  } cases[] = {{3000, 500, 3},   {300, 50, 3},     {30, 5, 3},      {3, 0.5, 3},      {0.3, 0.1, 3},
               {0.02, 0.005, 3}, {0.003, 0.001, 3}, {0.001, 1e-4, 4}, {3e-6, 1e-6, 6}, {3e-300, 1e-300, 300},
               {3e5, 5e4, 3},    {3e6, 5e5, 3},     {3e300, 5e299, 3}};
  for (const Case& c : cases) {
    landlinreg::Result r;
    r.minsco = 1;
    r.maxsco = 1 + c.range;
    if (c.range < 1e-3 || c.range > 1e4) {
      r.minsco = c.range;
      r.maxsco = 2 * c.range;
    }
    double lo, hi, m, step;
    int decimals;
    landlinreg::scorerange(r, lo, hi, m, step, decimals);
    EXPECT_NEAR(step, c.step, 1e-9 * c.step) << c.range;
    EXPECT_EQ(decimals, c.decimals) << c.range;
  }
}

// The test fails (with or without a message) but every per-coordinate result stays; F = 0 is a
// result, not a failure.
TEST(Landlinreg, MultivariateTestEdgeCases)
{
  // x, then two landmarks.
  const int N = 5;
  auto matrix = [&](int M, auto f) {
    TarrayDD a = newmatrix(M, N);
    for (int i = 1; i <= M; ++i) {
      a[i][1] = i;
      for (int j = 2; j <= N; ++j) a[i][j] = f(i, j);
    }
    return a;
  };
  auto noise = [](int i, int j) { return std::sin(1.7 * i * j + j) + 0.1 * i * (j - 3); };
  struct Case {
    const char* name;
    int M;
    std::function<double(int, int)> f;
    const char* message; // or null
    bool ok;
  } cases[] = {
      {"constant coordinate", 7, [&](int i, int j) { return j == 2 ? 0.7 : noise(i, j); },
       "Zero variance on a dependent variable, can not run MANOVA", false},
      {"M = p + 1", 5, noise, "Need two more cases than variables for MANOVA", false},
      {"M = p + 2", 6, noise, nullptr, true},
      {"every coordinate constant", 6, [](int, int j) { return 0.7 * j; },
       "Zero variance on a dependent variable, can not run MANOVA", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted().clear();
    landlinreg::Result r;
    ASSERT_TRUE(run(matrix(c.M, c.f), c.M, N, r));
    EXPECT_EQ(scripted().messageTexts(), c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
    EXPECT_EQ(r.manova.ok, c.ok);
    EXPECT_EQ(landlinreg::report(r).contains(QStringLiteral("FAILED")), !c.ok);
    if (c.M == 6 && c.ok) {
      EXPECT_EQ(r.manova.df2, 1);
    }
    // No variation at all: R2 is undefined, not a number to print.
    EXPECT_EQ(landlinreg::report(r).contains(QStringLiteral("not computable")), c.f(1, 3) == c.f(2, 3));
    if (c.f(1, 2) == 0.7) {
      EXPECT_EQ(r.rs[1], 0);
      EXPECT_EQ(r.ps[1], 1);
      EXPECT_NEAR(r.slopes[1], 0, 1e-14);
    }
  }

  // Coordinates uncorrelated with x in every direction (x = 1..4 twice; coordinate j differs
  // only between the two rows of one x): lambda 1 within rounding, F 0 (never a negative
  // rounding trace), p 1.
  scripted().clear();
  const int M = 8;
  TarrayDD a = newmatrix(M, N);
  for (int i = 1; i <= M; ++i) {
    const int x = (i - 1) % 4 + 1;
    a[i][1] = x;
    for (int j = 2; j <= N; ++j) a[i][j] = 0.3 + 0.7 * j + (x == j - 1 ? (i > 4 ? -0.1 : 0.1) : 0.0);
  }
  landlinreg::Result r;
  ASSERT_TRUE(run(a, M, N, r));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  ASSERT_TRUE(r.manova.ok);
  EXPECT_NEAR(r.manova.lambda, 1, 1e-12);
  EXPECT_EQ(r.manova.F, std::max(r.manova.F, 0.0));
  EXPECT_NEAR(r.manova.F, 0, 1e-12);
  EXPECT_NEAR(r.manova.p, 1, 1e-9);
}

TEST(Landlinreg, RefusedShapesAndConstantX)
{
  struct Case {
    int M, N, dims;
    const char* message;
  } cases[] = {
      {2, 9, 2, "At least 3 rows and 3 columns required"},
      {5, 2, 2, "At least 3 rows and 3 columns required"},
      {5, 4, 2, "Odd number of columns required (x variable plus x-y landmarks)"},
      {5, 5, 2, nullptr},
      {5, 3, 3, "At least 3 rows and 4 columns required"},
      {5, 6, 3, "Incorrect number of columns (require x variable plus x-y-z landmarks)"},
      {5, 7, 3, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(landlinreg::checkshape(c.M, c.N, c.dims), c.message ? QString::fromLatin1(c.message) : QString())
        << c.M << " " << c.N << " " << c.dims;

  scripted().clear();
  TarrayDD a = newmatrix(3, 3);
  for (int i = 1; i <= 3; ++i) {
    a[i][1] = 0.7; // the mean of three is not 0.7: rounding leaves a trace of spread
    a[i][2] = i;
    a[i][3] = i * i;
  }
  landlinreg::Result r;
  EXPECT_FALSE(run(a, 3, 3, r));
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("Zero variance on X")});
  scripted().clear();
}

} // namespace
