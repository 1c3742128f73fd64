// The leading eigenvectors with all eigenvalues: against the full decomposition on a matrix with
// distinct eigenvalues of both signs, and orthonormal residual-free vectors where an eigenvalue
// is repeated. The Lanczos iteration for the largest few against them, and its cancellation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "numerics/eigen.h"
#include "numerics/eigenleading.h"
#include "numerics/hooks.h"

namespace {

TarrayDD symmetric(int n, unsigned seed)
{
  std::mt19937 gen(seed);
  std::normal_distribution<double> z;
  TarrayDD a = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) a[i][j] = a[j][i] = z(gen);
  return a;
}

// Largest |A v - lambda v| over the k vectors and largest |v_i . v_j - delta_ij|.
void expecteigenpairs(const TarrayDD& A, int n, int k, const TarrayD& d, const TarrayDD& v, double tol)
{
  for (int j = 1; j <= k; ++j) {
    for (int i = 1; i <= n; ++i) {
      double s = 0;
      for (int q = 1; q <= n; ++q) s += A[i][q] * v[q][j];
      EXPECT_NEAR(s, d[j] * v[i][j], tol) << "vector " << j << " row " << i;
    }
    for (int l = 1; l <= j; ++l) {
      double s = 0;
      for (int i = 1; i <= n; ++i) s += v[i][j] * v[i][l];
      EXPECT_NEAR(s, l == j ? 1 : 0, tol) << j << " " << l;
    }
  }
}

TEST(EigenLeading, AgreesWithTheFullDecomposition)
{
  for (int n : {1, 2, 3, 40, 150}) {
    SCOPED_TRACE(n);
    const TarrayDD A = symmetric(n, 3 + static_cast<unsigned>(n));
    TarrayDD a = A, full = A, V = newmatrix(n, n), v;
    TarrayD d, dfull = newvector(n);
    const int k = std::min(n, 5);
    ASSERT_TRUE(eigenleading(a, n, k, d, v));
    eigensymmetric(full, n, dfull, V);
    sorteigen(dfull, V, n);
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(d[i], dfull[i], 1e-10) << i;
    if (n > 2) {
      EXPECT_LT(d[n], 0);
    }
    for (int j = 1; j <= k; ++j) {
      const double s = v[1][j] * V[1][j] < 0 ? -1 : 1;
      for (int i = 1; i <= n; ++i) EXPECT_NEAR(v[i][j], s * V[i][j], 1e-8);
    }
    expecteigenpairs(A, n, k, d, v, 1e-9);
  }
}

TEST(EigenLeading, RepeatedEigenvaluesGiveOrthonormalVectors)
{
  // Gower-centred equal distances: one zero eigenvalue and n - 1 equal ones.
  const int n = 30;
  TarrayDD A = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) A[i][j] = (i == j ? 1.0 : 0.0) - 1.0 / n;
  TarrayDD a = A, v;
  TarrayD d;
  ASSERT_TRUE(eigenleading(a, n, 6, d, v));
  for (int i = 1; i < n; ++i) EXPECT_NEAR(d[i], 1, 1e-12);
  EXPECT_NEAR(d[n], 0, 1e-12);
  expecteigenpairs(A, n, 6, d, v, 1e-9);
}

TEST(EigenTop, AgreesWithTheReductionAndStopsWhenAsked)
{
  // Matrices of both signs (the largest eigenvalues are not the largest in size); the largest of
  // 600 lie close together, so the iteration takes many steps.
  for (int n : {1, 2, 3, 40, 150, 600}) {
    for (int k : {1, 3}) {
      SCOPED_TRACE(testing::Message() << n << " rows, " << k << " vectors");
      const TarrayDD A = symmetric(n, 7 + static_cast<unsigned>(n));
      TarrayDD a = A, v, w;
      TarrayD d, e;
      ASSERT_TRUE(eigenleading(a, n, k, d, v));
      ASSERT_TRUE(eigentop(A, n, k, e, w));
      EXPECT_EQ(A, symmetric(n, 7 + static_cast<unsigned>(n))) << "the matrix is left as it was";
      for (int j = 1; j <= std::min(k, n); ++j) {
        EXPECT_NEAR(e[j], d[j], 1e-9 * std::fabs(d[1]));
        double dot = 0;
        for (int i = 1; i <= n; ++i) dot += w[i][j] * v[i][j];
        for (int i = 1; i <= n; ++i) EXPECT_NEAR(w[i][j], (dot < 0 ? -1 : 1) * v[i][j], 1e-6);
      }
      expecteigenpairs(A, n, std::min(k, n), e, w, 1e-8 * std::max(1.0, std::fabs(d[1])));
    }
  }
  // Repeated: the one eigenvalue of the Gower-centred equal distances, to any vector of its space.
  const int n = 200;
  TarrayDD A = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) A[i][j] = (i == j ? 1.0 : 0.0) - 1.0 / n;
  TarrayD d;
  TarrayDD v;
  ASSERT_TRUE(eigentop(A, n, 1, d, v));
  EXPECT_NEAR(d[1], 1, 1e-12);
  expecteigenpairs(A, n, 1, d, v, 1e-9);
  int asked = 0;
  EXPECT_FALSE(eigentop(symmetric(300, 1), 300, 2, d, v, [&] { return ++asked > 5; }));
  EXPECT_EQ(asked, 6) << "asked before each product";
}

// The reduction, the vectors' norms and the Lanczos products square the elements: every scale
// from about 1e-300 to 1e300 gives the eigenvalues scaled and the same vectors (by a power of two
// to the bit), never vectors of zeros or a split of a chain that is not small.
TEST(EigenLeading, EveryScaleGivesTheSameResultScaled)
{
  const int n = 40, k = 4;
  const TarrayDD A = symmetric(n, 5);
  TarrayDD a = A, v0, w0;
  TarrayD d0, e0;
  ASSERT_TRUE(eigenleading(a, n, k, d0, v0));
  ASSERT_TRUE(eigentop(A, n, k, e0, w0));
  for (const int p : {-1000, -565, -300, 300, 565, 990}) {
    SCOPED_TRACE(p);
    TarrayDD s = A, v;
    for (auto& row : s)
      for (double& x : row) x = std::ldexp(x, p);
    a = s;
    TarrayD d;
    ASSERT_TRUE(eigenleading(a, n, k, d, v));
    for (int i = 1; i <= n; ++i) ASSERT_EQ(d[i], std::ldexp(d0[i], p));
    for (int j = 1; j <= k; ++j)
      for (int i = 1; i <= n; ++i) ASSERT_EQ(v[i][j], v0[i][j]);
    TarrayD e;
    TarrayDD w;
    ASSERT_TRUE(eigentop(s, n, k, e, w));
    for (int j = 1; j <= k; ++j) {
      EXPECT_NEAR(std::ldexp(e[j], -p), e0[j], 1e-12 * std::fabs(e0[1]));
      for (int i = 1; i <= n; ++i) EXPECT_NEAR(w[i][j], w0[i][j], 1e-8);
    }
  }
  for (const double scale : {1e-300, 1e-170, 1e-80, 1e80, 1e170, 1e300}) {
    SCOPED_TRACE(scale);
    TarrayDD s = A, v;
    for (auto& row : s)
      for (double& x : row) x *= scale;
    a = s;
    TarrayD d;
    ASSERT_TRUE(eigenleading(a, n, k, d, v));
    for (int i = 1; i <= n; ++i) EXPECT_NEAR(d[i] / scale, d0[i], 1e-12 * std::fabs(d0[1]));
    expecteigenpairs(A, n, k, TarrayD(d0), v, 1e-9);
  }
}

// A failure is said, never returned as a result: a matrix with a value that is not a number.
TEST(EigenLeading, ReportsAFailedIteration)
{
  const int n = 6;
  TarrayDD a = symmetric(n, 2), v;
  a[4][2] = a[2][4] = std::nan("");
  TarrayD d;
  MessageCollector c;
  EXPECT_FALSE(eigenleading(a, n, 2, d, v));
  EXPECT_EQ(c.messages(), std::vector<std::string>{"Eigenanalysis did not converge"});
}

// The passes before and within each reduction step go over most of the matrix: a stop asked at
// the first question, or at the first within a step, ends the decomposition there, without a
// message.
TEST(EigenLeading, AStopEndsTheScalePassAndTheReductionStep)
{
  const int n = 2100;
  const TarrayDD A = symmetric(n, 5);
  for (int stopat : {1, 9, 10, 11}) {
    SCOPED_TRACE(stopat);
    TarrayDD a = A;
    TarrayD d;
    TarrayDD v;
    int asked = 0;
    MessageCollector c;
    EXPECT_FALSE(eigenleading(a, n, 2, d, v, [&](double) { return ++asked < stopat; }));
    EXPECT_EQ(asked, stopat);
    EXPECT_TRUE(c.messages().empty());
  }
}

} // namespace
