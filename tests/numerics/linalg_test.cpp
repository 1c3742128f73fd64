#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#include "numerics/eigen.h"
#include "numerics/eigenleading.h"
#include "numerics/hooks.h"
#include "numerics/linsolve.h"
#include "numerics/svd.h"

#include "numerics/linalg.inc"

namespace {

TarrayDD fromRows(int m, int n, const std::vector<double>& flat)
{
  TarrayDD a = newmatrix(m, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) a[i][j] = flat[static_cast<size_t>((i - 1) * n + (j - 1))];
  return a;
}

TarrayDD identity(int n)
{
  TarrayDD a = newmatrix(n, n);
  for (int i = 1; i <= n; ++i) a[i][i] = 1;
  return a;
}

double scaleOf(const std::vector<double>& v)
{
  double s = 1e-300;
  for (double x : v) s = std::max(s, std::fabs(x));
  return s;
}

// Runs f and returns the library messages it produced.
std::vector<std::string> messagesOf(const std::function<void()>& f)
{
  MessageCollector c;
  f();
  return c.messages();
}

// A v_j = d_j v_j and V^T V = I for the columns of v.
void expectEigenpairs(const TarrayDD& a, int n, const TarrayD& d, const TarrayDD& v, double tol)
{
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      double av = 0;
      for (int k = 1; k <= n; ++k) av += a[i][k] * v[k][j];
      EXPECT_NEAR(av, d[j] * v[i][j], tol) << "pair " << j << " row " << i;
    }
    for (int k = 1; k <= n; ++k) {
      double dot = 0;
      for (int i = 1; i <= n; ++i) dot += v[i][j] * v[i][k];
      EXPECT_NEAR(dot, j == k ? 1.0 : 0.0, 1e-10);
    }
  }
}

TEST(Eigen, BothSolversMatchNumpyOnTheTable)
{
  for (const auto& c : kEigenCases) {
    const int n = c.n;
    const double tol = 1e-10 * scaleOf(c.values) * n;
    const TarrayDD a0 = fromRows(n, n, c.a);
    {
      TarrayDD a = a0, v = newmatrix(n, n);
      TarrayD d;
      auto msgs = messagesOf([&] { EXPECT_TRUE(eigensymmetric(a, n, d, v)); });
      EXPECT_TRUE(msgs.empty());
      expectEigenpairs(a0, n, d, v, tol);
      sorteigen(d, v, n);
      for (int j = 1; j <= n; ++j) EXPECT_NEAR(d[j], c.values[static_cast<size_t>(j - 1)], tol) << n;
    }
    {
      TarrayDD a = a0, v = newmatrix(n, n);
      TarrayD d = newvector(n);
      int nrot = -1;
      auto msgs = messagesOf([&] { EXPECT_TRUE(jacobieigen(a, n, d, v, nrot)); });
      EXPECT_TRUE(msgs.empty());
      expectEigenpairs(a0, n, d, v, tol);
      sorteigen(d, v, n);
      for (int j = 1; j <= n; ++j) EXPECT_NEAR(d[j], c.values[static_cast<size_t>(j - 1)], tol) << n;
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
          if (j > i) EXPECT_EQ(a[i][j], 0.0);
          else EXPECT_EQ(a[i][j], a0[i][j]) << "diagonal and lower triangle stay";
        }
    }
  }
}

TEST(Eigen, TriangleReadAndSmallCases)
{
  // eigensymmetric reads the lower triangle, jacobieigen the upper one.
  TarrayDD a = fromRows(2, 2, {2, 99, 1, 2}), v = newmatrix(2, 2);
  TarrayD d;
  eigensymmetric(a, 2, d, v);
  sorteigen(d, v, 2);
  EXPECT_NEAR(d[1], 3, 1e-14);
  EXPECT_NEAR(d[2], 1, 1e-14);
  EXPECT_NEAR(std::fabs(v[1][1]), std::sqrt(0.5), 1e-14);
  EXPECT_NEAR(v[1][1], v[2][1], 1e-14);
  EXPECT_NEAR(v[1][2], -v[2][2], 1e-14);

  a = fromRows(2, 2, {2, 1, 99, 2});
  d = newvector(2);
  int nrot = 0;
  jacobieigen(a, 2, d, v, nrot);
  sorteigen(d, v, 2);
  EXPECT_NEAR(d[1], 3, 1e-14);
  EXPECT_NEAR(d[2], 1, 1e-14);

  a = fromRows(1, 1, {-4.5});
  v = newmatrix(1, 1);
  eigensymmetric(a, 1, d, v);
  EXPECT_EQ(d[1], -4.5);
  EXPECT_EQ(v[1][1], 1);

  // A diagonal matrix converges at once.
  a = fromRows(3, 3, {5, 0, 0, 0, 1, 0, 0, 0, 3});
  v = newmatrix(3, 3);
  d = newvector(3);
  nrot = 7;
  EXPECT_TRUE(jacobieigen(a, 3, d, v, nrot));
  EXPECT_EQ(nrot, 0);
  EXPECT_EQ(d, TarrayD({0, 5, 1, 3}));
  EXPECT_EQ(v, identity(3));
}

TEST(Eigen, JacobiDecomposesAllEqualMatrices)
{
  // Order 1, zero, and all elements equal: callers get d and v written instead of stale values.
  struct Case {
    int n;
    std::vector<double> a;
    std::vector<double> values;
  } cases[] = {{1, {7}, {7}}, {2, {0, 0, 0, 0}, {0, 0}}, {2, {1, 1, 1, 1}, {2, 0}}, {3, {2, 2, 2, 2, 2, 2, 2, 2, 2}, {6, 0, 0}}};
  for (const auto& c : cases) {
    TarrayDD a = fromRows(c.n, c.n, c.a), a0 = a;
    TarrayDD v(c.n + 1, TarrayD(c.n + 1, -1.0));
    TarrayD d(c.n + 1, -1.0);
    int nrot = -1;
    auto msgs = messagesOf([&] { EXPECT_TRUE(jacobieigen(a, c.n, d, v, nrot)); });
    EXPECT_TRUE(msgs.empty());
    expectEigenpairs(a0, c.n, d, v, 1e-12);
    if (c.a[0] == 0) {
      for (int i = 1; i <= c.n; ++i)
        for (int j = 1; j <= c.n; ++j) EXPECT_EQ(v[i][j], i == j ? 1 : 0) << "unit vectors";
    }
    sorteigen(d, v, c.n);
    for (int j = 1; j <= c.n; ++j) EXPECT_NEAR(d[j], c.values[static_cast<size_t>(j - 1)], 1e-12);
  }
  TarrayDD a, v;
  TarrayD d;
  int nrot = 0;
  auto msgs = messagesOf([&] { EXPECT_FALSE(jacobieigen(a, 0, d, v, nrot)); });
  EXPECT_EQ(msgs, std::vector<std::string>{"Degenerate input matrix for eigenanalysis - aborting"});
}

TEST(Eigen, SortEigenOrderOfTies)
{
  TarrayD d = {0, 1, 3, 3};
  TarrayDD v = identity(3);
  sorteigen(d, v, 3);
  EXPECT_EQ(d, TarrayD({0, 3, 3, 1}));
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(v[r][1], r == 3 ? 1 : 0);
    EXPECT_EQ(v[r][2], r == 2 ? 1 : 0);
    EXPECT_EQ(v[r][3], r == 1 ? 1 : 0);
  }
  d = {0, 2, 2, 2};
  v = identity(3);
  sorteigen(d, v, 3);
  EXPECT_EQ(v[3][1], 1);
  EXPECT_EQ(v[1][2], 1);
  EXPECT_EQ(v[2][3], 1);
  TarrayD one = {9, 4};
  TarrayDD v1 = {{9, 9}, {9, 2}};
  sorteigen(one, v1, 1);
  sorteigen(one, v1, 0);
  EXPECT_EQ(one, TarrayD({9, 4}));
}

TEST(Eigen, TridiagonalQlReportsNonConvergence)
{
  // A NaN coupling never becomes negligible.
  TarrayD d = {0, 1, 2}, e = {0, 0, std::nan("")};
  TarrayDD z = identity(2);
  bool ok = true;
  auto msgs = messagesOf([&] { ok = tridiagonalql(d, e, 2, z); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(msgs, std::vector<std::string>{"Eigenanalysis did not converge"});

  // eigensymmetric passes the failure on and still fills v.
  TarrayDD a = fromRows(2, 2, {1, 0, std::nan(""), 2}), v(3, TarrayD(3, -5.0));
  TarrayD dd;
  msgs = messagesOf([&] { ok = eigensymmetric(a, 2, dd, v); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(msgs, std::vector<std::string>{"Eigenanalysis did not converge"});
  EXPECT_NE(v[1][1], -5.0);

  // Jacobi refuses an element that is no finite number at once, off the diagonal too: an
  // infinite one came back as the eigenvalues -inf and inf, a success.
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {std::nan(""), inf, -inf}) {
    for (const int at : {1, 2}) {
      a = fromRows(2, 2, {1, 0, 0, 2});
      (at == 1 ? a[1][2] : a[2][2]) = bad;
      dd = newvector(2);
      int nrot = 0;
      msgs = messagesOf([&] { ok = jacobieigen(a, 2, dd, v, nrot); });
      EXPECT_FALSE(ok) << bad << " at " << at;
      EXPECT_EQ(msgs, std::vector<std::string>{"Degenerate input matrix for eigenanalysis - aborting"});
    }
    // Householder and QL refuse it too, and so do the leading eigenvectors and the SVD.
    a = fromRows(2, 2, {1, 0, bad, 2});
    msgs = messagesOf([&] { ok = eigensymmetric(a, 2, dd, v); });
    EXPECT_FALSE(ok) << bad;
    a = fromRows(2, 2, {1, bad, bad, 2});
    TarrayD dl;
    TarrayDD vl;
    msgs = messagesOf([&] { ok = eigenleading(a, 2, 2, dl, vl); });
    EXPECT_FALSE(ok) << bad;
    a = fromRows(2, 2, {1, bad, 0, 2});
    TarrayD w = newvector(2);
    TarrayDD sv = newmatrix(2, 2);
    int err = 0;
    msgs = messagesOf([&] { svd(a, 2, 2, w, sv, err); });
    EXPECT_NE(err, 0) << bad;
  }
}

// The Gower-centred matrix -0.5 d^2 of n points in p dimensions (coordinates a formula of whole
// numbers, times scale): rank p, the other n - p eigenvalues zero up to rounding.
TarrayDD lowrankgower(int n, int p, double scale)
{
  TarrayDD x = newmatrix(n, p), a = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= p; ++j) x[i][j] = scale * ((131 * i * i + 71 * j * j + 37 * i * j) % 1009) / 1009.0;
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) {
      double s = 0;
      for (int j = 1; j <= p; ++j) s += (x[i][j] - x[k][j]) * (x[i][j] - x[k][j]);
      a[i][k] = -0.5 * s;
    }
  TarrayD mean = newvector(n);
  double grand = 0;
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= n; ++k) mean[i] += a[i][k] / n;
    grand += mean[i] / n;
  }
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) a[i][k] += grand - mean[i] - mean[k];
  return a;
}

// Rotations among the eigenvalues that are zero up to rounding are as small as the data's scale
// makes them; the iteration once abandoned every such chain below an absolute size and never
// ended. Every scale converges now, with the same eigenvalues relative to the scale.
TEST(Eigen, LowRankMatricesOfAnyScaleConverge)
{
  for (const int p : {2, 5})
    for (const double scale : {1e-6, 1e-3, 1.0, 1e3, 1e6}) {
      SCOPED_TRACE(testing::Message() << "rank " << p << " at scale " << scale);
      const int n = 60;
      const TarrayDD a0 = lowrankgower(n, p, scale);
      TarrayDD a = a0, v = newmatrix(n, n);
      TarrayD d;
      bool ok = false;
      EXPECT_TRUE(messagesOf([&] { ok = eigensymmetric(a, n, d, v); }).empty());
      ASSERT_TRUE(ok);
      sorteigen(d, v, n);
      const double s2 = scale * scale;
      expectEigenpairs(a0, n, d, v, 1e-12 * d[1]);
      EXPECT_LT(std::fabs(d[p + 1]), 1e-12 * d[1]);
      // The eigenvalues alone, through the tridiagonal matrix of the same reduction.
      a = a0;
      TarrayD dt = newvector(n), e = newvector(n);
      tridiagonalize(a, n, dt, e);
      EXPECT_TRUE(messagesOf([&] { ok = tridiagonalvalues(dt, e, n); }).empty());
      ASSERT_TRUE(ok);
      std::sort(dt.begin() + 1, dt.end(), std::greater<double>());
      for (int k = 1; k <= p; ++k) EXPECT_NEAR(dt[k], d[k], 1e-12 * d[1]);
      // Against the unit scale: the eigenvalues scale with its square.
      TarrayDD u = lowrankgower(n, p, 1), uv = newmatrix(n, n);
      TarrayD ud;
      ASSERT_TRUE(eigensymmetric(u, n, ud, uv));
      sorteigen(ud, uv, n);
      for (int k = 1; k <= p; ++k) EXPECT_NEAR(d[k] / s2, ud[k], 1e-10 * ud[1]);
    }
}

// Fixed symmetric matrices of order 45 with exactly representable entries: dense, and split
// into blocks of 20 and 25 rows (a row without a reflection, and the steps around it, take the
// reduction's other paths).
TarrayDD pinnedMatrix(bool split)
{
  const int n = 45;
  TarrayDD a = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j)
      a[i][j] = a[j][i] = split && i > 20 && j <= 20 ? 0 : ((i * 7 + j * j * 3) % 17) / 8.0 - 1 + (i == j ? 3 : 0);
  return a;
}

// FNV-1a over the bit patterns of the values: any change of a last bit changes it.
struct BitHash {
  std::uint64_t h = 14695981039346656037ull;
  void add(double x)
  {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    for (int k = 0; k < 8; ++k) h = (h ^ ((b >> (8 * k)) & 0xff)) * 1099511628211ull;
  }
};

// The outputs of the three entry points on the fixture, hashed: eigensymmetric's values and
// vectors; tridiagonalize's d, e and matrix followed by tridiagonalql's values and vectors; the
// values alone.
std::uint64_t pinnedHash(bool split)
{
  const int n = 45;
  BitHash h;
  TarrayDD a = pinnedMatrix(split), v = newmatrix(n, n);
  TarrayD d;
  h.add(eigensymmetric(a, n, d, v));
  for (int i = 1; i <= n; ++i) {
    h.add(d[i]);
    for (int j = 1; j <= n; ++j) h.add(v[i][j]);
  }
  a = pinnedMatrix(split);
  d = newvector(n);
  TarrayD e = newvector(n);
  tridiagonalize(a, n, d, e);
  for (int i = 1; i <= n; ++i) {
    h.add(d[i]);
    h.add(e[i]);
    for (int j = 1; j <= n; ++j) h.add(a[i][j]);
  }
  TarrayD d2 = d, e2 = e;
  h.add(tridiagonalql(d, e, n, a));
  for (int i = 1; i <= n; ++i) {
    h.add(d[i]);
    for (int j = 1; j <= n; ++j) h.add(a[i][j]);
  }
  h.add(tridiagonalvalues(d2, e2, n));
  for (int i = 1; i <= n; ++i) h.add(d2[i]);
  return h.h;
}

// The decomposition's loops are arranged for speed; these hashes were taken before they were,
// and pin every bit of the results.
TEST(Eigen, FixedMatricesDecomposeBitForBit)
{
  EXPECT_EQ(pinnedHash(false), 8461572307884183597ull);
  EXPECT_EQ(pinnedHash(true), 15146925930808086134ull);
}

// Every decomposition runs on its matrix brought near unit size by a power of two: the same
// matrix times 2^k gives the values times 2^k and the same vectors, to the bit, from about 1e-300
// to 1e300 (the squares of the radii once vanished or overflowed there, and the iteration then
// split chains that were not small and returned wrong values as a success).
const int kPowers[] = {-1000, -997, -700, -565, -530, -300, -60, -1, 1, 60, 300, 530, 565, 700, 990};

TarrayDD times(const TarrayDD& a, int k)
{
  TarrayDD b = a;
  for (auto& row : b)
    for (double& x : row) x = std::ldexp(x, k);
  return b;
}

TEST(Eigen, EveryScaleGivesTheSameBitsScaled)
{
  for (const bool split : {false, true}) {
    const int n = 45;
    const TarrayDD a0 = pinnedMatrix(split);
    TarrayDD a = a0, v0 = newmatrix(n, n), j0 = newmatrix(n, n);
    TarrayD d0, jd0 = newvector(n), t0 = newvector(n), e0 = newvector(n);
    ASSERT_TRUE(eigensymmetric(a, n, d0, v0));
    a = a0;
    int nrot = 0;
    ASSERT_TRUE(jacobieigen(a, n, jd0, j0, nrot));
    a = a0;
    tridiagonalize(a, n, t0, e0);
    TarrayD tv0 = t0, te0 = e0;
    ASSERT_TRUE(tridiagonalvalues(tv0, te0, n));
    for (const int k : kPowers) {
      SCOPED_TRACE(testing::Message() << (split ? "split" : "dense") << " times 2^" << k);
      TarrayDD b = times(a0, k), v = newmatrix(n, n);
      TarrayD d;
      ASSERT_TRUE(messagesOf([&] { EXPECT_TRUE(eigensymmetric(b, n, d, v)); }).empty());
      for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(d[i], std::ldexp(d0[i], k)) << i;
        for (int j = 1; j <= n; ++j) ASSERT_EQ(v[i][j], v0[i][j]);
      }
      b = times(a0, k);
      TarrayD jd = newvector(n);
      TarrayDD jv = newmatrix(n, n);
      ASSERT_TRUE(jacobieigen(b, n, jd, jv, nrot));
      for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(jd[i], std::ldexp(jd0[i], k)) << i;
        ASSERT_EQ(b[i][i], std::ldexp(a0[i][i], k)) << "the diagonal is left as it was";
        for (int j = 1; j <= n; ++j) ASSERT_EQ(jv[i][j], j0[i][j]);
      }
      b = times(a0, k);
      TarrayD t = newvector(n), e = newvector(n);
      tridiagonalize(b, n, t, e);
      TarrayD tv = t, te = e;
      ASSERT_TRUE(tridiagonalvalues(tv, te, n));
      for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(t[i], std::ldexp(t0[i], k));
        ASSERT_EQ(e[i], std::ldexp(e0[i], k));
        ASSERT_EQ(tv[i], std::ldexp(tv0[i], k));
      }
    }
  }
}

// The matrices of the fault reports, at decimal scales: the eigenvalues scale with the matrix,
// none is left on the diagonal, and the eigenvalues alone agree.
TEST(Eigen, SmallAndLargeScalesGiveTheScaledEigenvalues)
{
  for (const double scale : {1e-300, 1e-250, 1e-170, 1e-155, 1e-80, 1.0, 1e80, 1e155, 1e170, 1e250, 1e300}) {
    SCOPED_TRACE(scale);
    const double phi = (1 + std::sqrt(5.0)) / 2;
    TarrayDD a = fromRows(2, 2, {scale, scale, scale, 2 * scale}), v = newmatrix(2, 2);
    TarrayD d;
    ASSERT_TRUE(messagesOf([&] { EXPECT_TRUE(eigensymmetric(a, 2, d, v)); }).empty());
    sorteigen(d, v, 2);
    EXPECT_NEAR(d[1] / scale, phi + 1, 1e-14);
    EXPECT_NEAR(d[2] / scale, 2 - phi, 1e-14);
    EXPECT_NEAR(std::fabs(v[2][1] / v[1][1]), phi, 1e-14);
    // The low-rank Gower matrix of points at the scale's square root (it squares them).
    const int n = 60, p = 3;
    const TarrayDD g0 = lowrankgower(n, p, std::sqrt(scale));
    TarrayDD g = g0, gv = newmatrix(n, n);
    ASSERT_TRUE(eigensymmetric(g, n, d, gv));
    sorteigen(d, gv, n);
    TarrayDD u = lowrankgower(n, p, 1), uv = newmatrix(n, n);
    TarrayD ud;
    ASSERT_TRUE(eigensymmetric(u, n, ud, uv));
    sorteigen(ud, uv, n);
    for (int k = 1; k <= p; ++k) EXPECT_NEAR(d[k] / scale, ud[k], 1e-10 * ud[1]) << k;
    // The vectors span the same axes: the coordinates are not lost at the scale's ends.
    for (int k = 1; k <= p; ++k) {
      double dot = 0;
      for (int i = 1; i <= n; ++i) dot += gv[i][k] * uv[i][k];
      EXPECT_NEAR(std::fabs(dot), 1, 1e-8) << k;
    }
    g = g0;
    TarrayD t = newvector(n), e = newvector(n);
    tridiagonalize(g, n, t, e);
    ASSERT_TRUE(tridiagonalvalues(t, e, n));
    std::sort(t.begin() + 1, t.end(), std::greater<double>());
    for (int k = 1; k <= p; ++k) EXPECT_NEAR(t[k] / scale, ud[k], 1e-10 * ud[1]) << k;
  }
}

// U diag(w) V^T restores a; U's columns and V are orthonormal where w > 0.
void expectSvdRestores(const TarrayDD& a0, int m, int n, const TarrayDD& u, const TarrayD& w, const TarrayDD& v, double tol)
{
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0;
      for (int k = 1; k <= n; ++k) s += u[i][k] * w[k] * v[j][k];
      EXPECT_NEAR(s, a0[i][j], tol);
    }
  for (int j = 1; j <= n; ++j) {
    EXPECT_GE(w[j], 0.0);
    for (int k = 1; k <= n; ++k) {
      double dv = 0;
      for (int i = 1; i <= n; ++i) dv += v[i][j] * v[i][k];
      EXPECT_NEAR(dv, j == k ? 1.0 : 0.0, 1e-10);
    }
  }
}

TEST(Svd, MatchesNumpyOnTheTable)
{
  for (const auto& c : kSvdCases) {
    const double tol = 1e-10 * scaleOf(c.values) * c.n;
    const TarrayDD a0 = fromRows(c.m, c.n, c.a);
    for (int variant = 0; variant < 3; ++variant) {
      TarrayDD a = a0, v = newmatrix(c.n, c.n);
      TarrayD w = newvector(c.n);
      int err = 0;
      if (variant == 2) svdE(a, c.m, c.n, w, v, err);
      else svd(a, c.m, c.n, w, v, err);
      ASSERT_EQ(err, 0);
      expectSvdRestores(a0, c.m, c.n, a, w, v, tol);
      if (variant == 0) sortsingular(w, v, a, c.n, c.m);
      else sortsingularshell(a, v, w, c.m, c.n);
      expectSvdRestores(a0, c.m, c.n, a, w, v, tol);
      for (int j = 1; j <= c.n; ++j) EXPECT_NEAR(w[j], c.values[static_cast<size_t>(j - 1)], tol) << c.m << "x" << c.n;
    }
  }
}

// The shift of the iteration squares the elements: at every power of two from about 1e-300 to
// 1e300 the singular values come out scaled and the vectors the same, to the bit.
TEST(Svd, EveryScaleGivesTheSameBitsScaled)
{
  for (const auto& c : kSvdCases) {
    const TarrayDD a0 = fromRows(c.m, c.n, c.a);
    TarrayDD u0 = a0, v0 = newmatrix(c.n, c.n);
    TarrayD w0 = newvector(c.n);
    int err = 0;
    svd(u0, c.m, c.n, w0, v0, err);
    ASSERT_EQ(err, 0);
    for (const int k : kPowers) {
      SCOPED_TRACE(testing::Message() << c.m << "x" << c.n << " times 2^" << k);
      TarrayDD u = times(a0, k), v = newmatrix(c.n, c.n);
      TarrayD w = newvector(c.n);
      svd(u, c.m, c.n, w, v, err);
      ASSERT_EQ(err, 0);
      for (int j = 1; j <= c.n; ++j) {
        ASSERT_EQ(w[j], std::ldexp(w0[j], k));
        for (int i = 1; i <= c.m; ++i) ASSERT_EQ(u[i][j], u0[i][j]);
        for (int i = 1; i <= c.n; ++i) ASSERT_EQ(v[i][j], v0[i][j]);
      }
    }
  }
  // [[1, 1], [1, 2]] at decimal scales: squares of 1e-170 vanish, of 1e170 overflow.
  for (const double scale : {1e-300, 1e-170, 1e170, 1e300}) {
    TarrayDD a = fromRows(2, 2, {scale, scale, scale, 2 * scale}), v = newmatrix(2, 2);
    TarrayD w = newvector(2);
    int err = 0;
    svd(a, 2, 2, w, v, err);
    ASSERT_EQ(err, 0);
    sortsingular(w, v, a, 2, 2);
    EXPECT_NEAR(w[1] / scale, (3 + std::sqrt(5.0)) / 2, 1e-14) << scale;
    EXPECT_NEAR(w[2] / scale, (3 - std::sqrt(5.0)) / 2, 1e-14) << scale;
  }
}

TEST(Svd, ZeroAndSignedDiagonal)
{
  TarrayDD a = newmatrix(3, 2), v = newmatrix(2, 2);
  TarrayD w = newvector(2);
  int err = 1;
  svd(a, 3, 2, w, v, err);
  EXPECT_EQ(err, 1) << "success leaves the flag alone";
  EXPECT_EQ(w, TarrayD({0, 0, 0}));
  EXPECT_EQ(v, identity(2));
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(a[i][j], i == j ? 1 : 0);

  a = fromRows(2, 2, {3, 0, 0, -2});
  const TarrayDD a0 = a;
  err = 0;
  svd(a, 2, 2, w, v, err);
  sortsingular(w, v, a, 2, 2);
  EXPECT_EQ(w[1], 3);
  EXPECT_EQ(w[2], 2);
  expectSvdRestores(a0, 2, 2, a, w, v, 1e-15);
}

TEST(Svd, Hypotenuse)
{
  EXPECT_EQ(hypotenuse(3, 4), 5);
  EXPECT_EQ(hypotenuse(0, 0), 0);
  EXPECT_EQ(hypotenuse(-5, 0), 5);
  EXPECT_DOUBLE_EQ(hypotenuse(1e300, 1e300), std::sqrt(2.0) * 1e300);
}

TEST(Svd, SortOrdersOfTiesAndSignNormalisation)
{
  // Columns tagged by a marker row: u[1][j] = j.
  auto tagged = [](int rows) {
    TarrayDD t = newmatrix(rows, 3);
    for (int j = 1; j <= 3; ++j) t[1][j] = j;
    return t;
  };
  TarrayD w = {0, 1, 3, 3};
  TarrayDD u = tagged(2), v = tagged(3);
  sortsingular(w, v, u, 3, 2);
  EXPECT_EQ(w, TarrayD({0, 3, 3, 1}));
  EXPECT_EQ(u[1], TarrayD({0, 3, 2, 1}));
  EXPECT_EQ(v[1], TarrayD({0, 3, 2, 1}));

  w = {0, 1, 3, 3};
  u = tagged(2);
  v = tagged(3);
  sortsingularshell(u, v, w, 2, 3);
  EXPECT_EQ(w, TarrayD({0, 3, 3, 1}));
  EXPECT_EQ(u[1], TarrayD({0, 2, 3, 1}));
  EXPECT_EQ(v[1], TarrayD({0, 2, 3, 1}));

  // m + n = 4: three negative entries flip the pair, two (exactly half) do not.
  u = {{0, 0, 0}, {0, -1, -1}, {0, -1, 1}};
  v = {{0, 0, 0}, {0, -1, 1}, {0, 1, -1}};
  w = {0, 2, 1};
  sortsingularshell(u, v, w, 2, 2);
  EXPECT_EQ(u, TarrayDD({{0, 0, 0}, {0, 1, -1}, {0, 1, 1}}));
  EXPECT_EQ(v, TarrayDD({{0, 0, 0}, {0, 1, 1}, {0, -1, -1}}));
}

TEST(Svd, SolveSkipsZeroSingularValues)
{
  TarrayDD u = identity(2), v = identity(2);
  TarrayD w = {0, 2, 0}, b = {0, 4, 100}, x = {0, -1, -1};
  svdsolve(u, w, v, 2, 2, 2, 2, b, x);
  EXPECT_EQ(x, TarrayD({0, 2, 0}));
  svdsolveE(u, w, v, 2, 2, 2, 2, b, x);
  EXPECT_EQ(x, TarrayD({0, 2, 0}));
}

TEST(Svd, LeastSquaresSolveMatchesNormalEquations)
{
  // Overdetermined fit of y = 1 + 2x + noise through the decomposition.
  const int m = 6, n = 2;
  TarrayDD a = newmatrix(m, n), v = newmatrix(n, n);
  TarrayD b = newvector(m), w = newvector(n), x = newvector(n);
  const double noise[] = {0.1, -0.2, 0.05, 0.0, 0.15, -0.1};
  for (int i = 1; i <= m; ++i) {
    a[i][1] = 1;
    a[i][2] = i;
    b[i] = 1 + 2 * i + noise[i - 1];
  }
  int err = 0;
  svd(a, m, n, w, v, err);
  svdsolve(a, w, v, m, n, m, n, b, x);
  // Normal equations by hand: slope = Sxy / Sxx.
  double mx = 3.5, my = 0, sxy = 0, sxx = 0;
  for (int i = 1; i <= m; ++i) my += b[i] / m;
  for (int i = 1; i <= m; ++i) {
    sxy += (i - mx) * (b[i] - my);
    sxx += (i - mx) * (i - mx);
  }
  EXPECT_NEAR(x[2], sxy / sxx, 1e-12);
  EXPECT_NEAR(x[1], my - mx * sxy / sxx, 1e-12);
}

TEST(Svd, PseudoInverse)
{
  for (const auto& c : kInverseCases) {
    TarrayDD a = fromRows(c.n, c.n, c.a), ainv;
    int rank = -1;
    pseudoinverse(a, c.n, ainv, rank);
    EXPECT_EQ(rank, c.n);
    const double tol = 1e-9 * scaleOf(c.pinv);
    for (int i = 1; i <= c.n; ++i)
      for (int j = 1; j <= c.n; ++j) EXPECT_NEAR(ainv[i][j], c.pinv[static_cast<size_t>((i - 1) * c.n + j - 1)], tol);
  }
  struct Case {
    double small;
    int rank;
    double inverse;
  } cases[] = {{1e-21, 1, 0}, {2e-20, 2, 5e19}, {0, 1, 0}};
  for (const auto& c : cases) {
    TarrayDD a = fromRows(2, 2, {2, 0, 0, c.small}), ainv;
    int rank = -1;
    pseudoinverse(a, 2, ainv, rank);
    EXPECT_EQ(rank, c.rank);
    EXPECT_DOUBLE_EQ(ainv[1][1], 0.5);
    EXPECT_DOUBLE_EQ(ainv[2][2], c.inverse);
    EXPECT_EQ(ainv[1][2], 0);
  }
  TarrayDD z = newmatrix(3, 3), ainv;
  int rank = -1;
  pseudoinverse(z, 3, ainv, rank);
  EXPECT_EQ(rank, 0);
  EXPECT_EQ(ainv, newmatrix(3, 3));
  // A rank-deficient matrix with an exact zero singular value.
  TarrayDD r = fromRows(3, 3, {1, 0, 0, 0, 0, 0, 0, 0, 4});
  pseudoinverse(r, 3, ainv, rank);
  EXPECT_EQ(rank, 2);
  EXPECT_DOUBLE_EQ(ainv[3][3], 0.25);
  EXPECT_EQ(ainv[2][2], 0);
}

TEST(Gauss, InverseAndSolveMatchNumpy)
{
  for (const auto& c : kInverseCases) {
    TarrayDD a = fromRows(c.n, c.n, c.a), b = fromRows(c.n, 2, c.b);
    int err = 0;
    Gauss(a, c.n, b, 2, err);
    ASSERT_EQ(err, 0);
    const double tol = 1e-10 * scaleOf(c.inverse);
    for (int i = 1; i <= c.n; ++i) {
      for (int j = 1; j <= c.n; ++j) EXPECT_NEAR(a[i][j], c.inverse[static_cast<size_t>((i - 1) * c.n + j - 1)], tol);
      for (int j = 1; j <= 2; ++j) EXPECT_NEAR(b[i][j], c.solution[static_cast<size_t>((i - 1) * 2 + j - 1)], tol);
    }
  }
}

TEST(Gauss, SmallCasesAndFailures)
{
  TarrayDD a = fromRows(2, 2, {2, 1, 1, 3}), b = fromRows(2, 1, {1, 2});
  int err = 0;
  Gauss(a, 2, b, 1, err);
  EXPECT_NEAR(a[1][1], 0.6, 1e-15);
  EXPECT_NEAR(a[1][2], -0.2, 1e-15);
  EXPECT_NEAR(a[2][2], 0.4, 1e-15);
  EXPECT_NEAR(b[1][1], 0.2, 1e-15);
  EXPECT_NEAR(b[2][1], 0.6, 1e-15);

  a = fromRows(2, 2, {0, 1, 1, 0});
  TarrayDD none;
  err = 1;
  Gauss(a, 2, none, 0, err);
  EXPECT_EQ(a, fromRows(2, 2, {0, 1, 1, 0}));
  EXPECT_EQ(err, 1);

  // diag(1e-31, 1) is solved: equilibrated, it is the identity (no pivot is judged against a fixed
  // size or against the largest element).
  struct Failure {
    std::vector<double> a;
    bool fails;
  } cases[] = {{{1, 2, 2, 4}, true}, {{1e-31, 0, 0, 1}, false}, {{1e-30, 0, 0, 1}, false},
               {{std::nan(""), 1, 1, 1}, true}, {{HUGE_VAL, 1, 1, 1}, true}};
  for (const auto& c : cases) {
    TarrayDD m = fromRows(2, 2, c.a), nb;
    int e = 0;
    auto msgs = messagesOf([&] { Gauss(m, 2, nb, 0, e); });
    EXPECT_EQ(e, c.fails ? 1 : 0);
    if (c.fails) EXPECT_EQ(msgs, std::vector<std::string>{"Error in Gauss - ill conditioned matrix"});
    else EXPECT_TRUE(msgs.empty());
  }
}

double determinant(TarrayDD a, int n, bool& ok)
{
  TarrayI indx = newivector(n);
  double d = 0;
  ok = ludecompose(a, n, indx, d);
  for (int j = 1; j <= n; ++j) d *= a[j][j];
  return d;
}

// A matrix is singular, or not, whatever the scale of its elements: a regression on data of
// 1e-16 has normal equations of 1e-32, once refused below a fixed pivot of 1e-30.
TEST(Gauss, EveryScaleInvertsOrRefusesAlike)
{
  // Powers of two (about 1e-271 to 1e298), so that the singular matrix stays exactly singular
  // and the smallest pivot of the table stays a normal number.
  for (const int k : {-900, -332, -106, -53, 0, 53, 332, 990}) {
    const double scale = std::ldexp(1.0, k);
    SCOPED_TRACE(scale);
    TarrayDD a = fromRows(2, 2, {2 * scale, scale, scale, 3 * scale}), b = fromRows(2, 1, {scale, 2 * scale});
    int err = 0;
    EXPECT_TRUE(messagesOf([&] { Gauss(a, 2, b, 1, err); }).empty());
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(a[1][1] * scale, 0.6, 1e-15);
    EXPECT_NEAR(a[2][1] * scale, -0.2, 1e-15);
    EXPECT_NEAR(b[1][1], 0.2, 1e-15);
    EXPECT_NEAR(b[2][1], 0.6, 1e-15);
    for (const auto& [values, fails] : {std::pair{std::vector<double>{1, 2, 2, 4}, true},
                                        std::pair{std::vector<double>{1e-31, 0, 0, 1}, false},
                                        std::pair{std::vector<double>{1e-29, 0, 0, 1}, false}}) {
      TarrayDD m = fromRows(2, 2, values), none;
      for (auto& row : m)
        for (double& x : row) x *= scale;
      int e = 0;
      messagesOf([&] { Gauss(m, 2, none, 0, e); });
      EXPECT_EQ(e, fails ? 1 : 0) << values[0];
    }
    // The zero pivot of a singular matrix gives a determinant negligible beside the elements'.
    TarrayDD s = fromRows(2, 2, {scale, 2 * scale, 2 * scale, 4 * scale});
    TarrayI indx = newivector(2);
    double d = 0;
    ASSERT_TRUE(ludecompose(s, 2, indx, d));
    EXPECT_LE(std::fabs(d * s[1][1] * s[2][2]), 1e-19 * scale * scale);
  }
}

TEST(LuDecompose, DeterminantsAndZeroRows)
{
  for (const auto& c : kInverseCases) {
    bool ok = false;
    const double det = determinant(fromRows(c.n, c.n, c.a), c.n, ok);
    EXPECT_TRUE(ok);
    // det(A) * det(A^-1) = 1.
    const double detinv = determinant(fromRows(c.n, c.n, c.inverse), c.n, ok);
    EXPECT_NEAR(det * detinv, 1.0, 1e-9);
  }
  TarrayDD a = fromRows(2, 2, {0, 1, 1, 0});
  TarrayI indx = newivector(2);
  double d = 0;
  EXPECT_TRUE(ludecompose(a, 2, indx, d));
  EXPECT_EQ(d, -1);
  EXPECT_EQ(indx[1], 2);

  a = fromRows(3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 6});
  EXPECT_FALSE(ludecompose(a, 3, indx, d));

  a = fromRows(2, 2, {1, 2, 2, 4});
  EXPECT_TRUE(ludecompose(a, 2, indx, d));
  EXPECT_EQ(a[2][2], 1e-20);

  // An empty permutation vector is sized, not written past its end.
  TarrayI none;
  a = fromRows(3, 3, {0, 1, 0, 1, 0, 0, 0, 0, 2});
  EXPECT_TRUE(ludecompose(a, 3, none, d));
  ASSERT_EQ(none.size(), 4u);
  EXPECT_EQ(none[1], 2);
  EXPECT_EQ(d * a[1][1] * a[2][2] * a[3][3], -2);
}

TEST(RotatePrincipal, TwoDimensions)
{
  TarrayD x = {0, 0, 0, 0.5, -0.5}, y = {0, 1, -1, 0, 0};
  rotateprincipal2d(x, y, 4);
  EXPECT_NEAR(x[1], 1, 1e-15);
  EXPECT_NEAR(y[1], 0, 1e-15);
  EXPECT_NEAR(x[3], 0, 1e-15);
  EXPECT_NEAR(y[3], -0.5, 1e-15);

  // Already on the axes with the larger variance in x: unchanged.
  x = {0, 2, -2, 0, 0};
  y = {0, 0, 0, 1, -1};
  const TarrayD x0 = x, y0 = y;
  rotateprincipal2d(x, y, 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(x[i], x0[i], 1e-15);
    EXPECT_NEAR(y[i], y0[i], 1e-15);
  }

  // Points along (1, 1) end on the x axis; identical points stay where they are.
  x = {0, 1, 2, 3};
  y = {0, 1, 2, 3};
  auto msgs = messagesOf([&] { rotateprincipal2d(x, y, 3); });
  EXPECT_TRUE(msgs.empty());
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(std::fabs(x[i]), i * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(y[i], 0, 1e-12);
  }
  x = {0, 4, 4, 4};
  y = {0, 5, 5, 5};
  rotateprincipal2d(x, y, 3);
  EXPECT_EQ(x, TarrayD({0, 4, 4, 4}));
  EXPECT_EQ(y, TarrayD({0, 5, 5, 5}));
  TarrayD x1 = {0, 3}, y1 = {0, 7};
  rotateprincipal2d(x1, y1, 1);
  EXPECT_EQ(x1[1], 3);
  EXPECT_EQ(y1[1], 7);
}

TEST(RotatePrincipal, ThreeDimensions)
{
  // Variances 9 (z), 4 (x), 1 (y) become x, y, z; lengths are kept.
  TarrayD x = {0, 2, -2, 0, 0, 0, 0}, y = {0, 0, 0, 1, -1, 0, 0}, z = {0, 0, 0, 0, 0, 3, -3};
  rotateprincipal3d(x, y, z, 6);
  EXPECT_NEAR(std::fabs(x[5]), 3, 1e-14);
  EXPECT_NEAR(std::fabs(y[1]), 2, 1e-14);
  EXPECT_NEAR(std::fabs(z[3]), 1, 1e-14);
  EXPECT_NEAR(x[1], 0, 1e-14);

  // Identical points and points along (1, 1, 1) keep their distance from the origin.
  TarrayD a = {0, 1, 1}, b = {0, 2, 2}, c = {0, 3, 3};
  rotateprincipal3d(a, b, c, 2);
  EXPECT_NEAR(a[1] * a[1] + b[1] * b[1] + c[1] * c[1], 14, 1e-12);
  a = {0, 1, 2, 3};
  b = a;
  c = a;
  rotateprincipal3d(a, b, c, 3);
  EXPECT_NEAR(std::fabs(a[3]), 3 * std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(b[3], 0, 1e-12);
  EXPECT_NEAR(c[3], 0, 1e-12);
}

TEST(InsideConvex, SquareBothOrientations)
{
  const TarrayD x = {0, 0, 1, 1, 0}, y = {0, 0, 0, 1, 1};
  EXPECT_TRUE(insideconvex(0.5, 0.5, x, y));
  EXPECT_TRUE(insideconvex(1, 0.5, x, y));
  EXPECT_TRUE(insideconvex(0, 0, x, y));
  EXPECT_FALSE(insideconvex(2, 0.5, x, y));
  const TarrayD rx = {0, 0, 1, 1, 0}, ry = {0, 1, 1, 0, 0};
  EXPECT_FALSE(insideconvex(0.5, 0.5, rx, ry));
  EXPECT_TRUE(insideconvex(5, 5, TarrayD{}, TarrayD{}));
  EXPECT_TRUE(insideconvex(5, 5, TarrayD{0}, TarrayD{0}));
}

// The orientation of a point in any unit of the coordinates: at 2^+-600 the products of two
// differences leave the doubles, and a point outside was taken as inside.
TEST(InsideConvex, AnyUnitOfTheCoordinates)
{
  for (int k : {-600, 0, 600}) {
    const double u = std::ldexp(1.0, k);
    const TarrayD x = {0, 0, u, u, 0}, y = {0, 0, 0, u, u};
    EXPECT_TRUE(insideconvex(0.5 * u, 0.5 * u, x, y)) << k;
    EXPECT_FALSE(insideconvex(2 * u, 0.5 * u, x, y)) << k;
    EXPECT_FALSE(insideconvex(0.5 * u, -0.25 * u, x, y)) << k;
  }
}

} // namespace
