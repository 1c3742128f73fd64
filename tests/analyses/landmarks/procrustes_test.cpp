// Procrustes fitting against shapes::procGPA (rotation-only fit, reflections allowed), the fit's
// own invariants in two and three dimensions, the options and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/procrustes.h"
#include "numerics/linsolve.h"
#include "numerics/svd.h"
#include "workbench/selectionreaders.h"

#include "landmarks/procrustes.inc"

namespace {

Tmyarray makearray(const std::vector<double>& data, int M, int N)
{
  Tmyarray a;
  a.numrows = M;
  a.numcolumns = N;
  a.firstrow = 3;
  a.arr = newmatrix(M, N);
  a.datacolnums = newivector(N);
  for (int j = 1; j <= N; ++j) a.datacolnums[j] = 3 + j;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) a.arr[i][j] = data[static_cast<std::size_t>((i - 1) * N + j - 1)];
  return a;
}

double rowsize(const TarrayD& row, int N)
{
  double s = 0;
  for (int j = 1; j <= N; ++j) s += row[j] * row[j];
  return std::sqrt(s);
}

// The largest difference between our fitted rows (each brought to unit size) and the peer's,
// after one common orthogonal transform of the peer's landmarks onto ours: the two fits may
// differ by such a transform as a whole.
double peerdistance(const TarrayDD& ours, const std::vector<double>& peer, int M, int N, int d)
{
  const int k = N / d;
  TarrayDD a = newmatrix(d, d);
  TarrayDD u = newmatrix(M, N);
  for (int i = 1; i <= M; ++i) {
    const double s = rowsize(ours[i], N);
    for (int j = 1; j <= N; ++j) u[i][j] = ours[i][j] / s;
  }
  auto P = [&](int i, int j) { return peer[static_cast<std::size_t>((i - 1) * N + j - 1)]; };
  for (int i = 1; i <= M; ++i)
    for (int l = 0; l < k; ++l)
      for (int p = 1; p <= d; ++p)
        for (int q = 1; q <= d; ++q) a[p][q] += u[i][l * d + p] * P(i, l * d + q);
  TarrayD w = newvector(d);
  TarrayDD v = newmatrix(d, d);
  int err = 0;
  svd(a, d, d, w, v, err);
  double worst = 0;
  for (int i = 1; i <= M; ++i)
    for (int l = 0; l < k; ++l)
      for (int q = 1; q <= d; ++q) {
        double x = 0;
        for (int p = 1; p <= d; ++p) {
          double r = 0;
          for (int c = 1; c <= d; ++c) r += v[p][c] * a[q][c];
          x += P(i, l * d + p) * r;
        }
        worst = std::max(worst, std::fabs(x - u[i][l * d + q]));
      }
  return worst;
}

TEST(Procrustes, FitsAsThePeerInTwoAndThreeDimensions)
{
  struct Case {
    int d, M, N;
    const std::vector<double>& raw;
    const std::vector<double>& peer;
  } cases[] = {{2, 6, 10, kProcrustes2dRaw, kProcrustes2dPeer}, {3, 5, 15, kProcrustes3dRaw, kProcrustes3dPeer}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    Tmyarray sel = makearray(c.raw, c.M, c.N);
    procrustes::Options o;
    o.dims = c.d;
    o.rescale = true;
    TarrayDD fitted;
    TarrayD S;
    ASSERT_TRUE(procrustes::fit(sel, o, fitted, S));
    for (int i = 1; i <= c.M; ++i) {
      // "Keep size" gives each specimen its own centroid size back.
      EXPECT_NEAR(rowsize(fitted[i], c.N), S[i], 1e-9 * S[i]);
      for (int p = 1; p <= c.d; ++p) {
        double mean = 0;
        for (int l = 0; l < c.N / c.d; ++l) mean += fitted[i][l * c.d + p];
        EXPECT_NEAR(mean, 0, 1e-9);
      }
    }
    // The mean shapes of the two fits are weighted a little differently; the noise is small.
    EXPECT_LT(peerdistance(fitted, c.peer, c.M, c.N, c.d), 3e-3);
  }
}

// One shape turned, mirrored, scaled and moved: every fitted row is the same configuration.
TEST(Procrustes, CopiesOfOneShapeComeOutIdentical)
{
  for (int d : {2, 3}) {
    SCOPED_TRACE(d);
    const int k = 5, N = d * k, M = 4;
    const double base[5][3] = {{0, 0, 0}, {3, 0, 1}, {2, 2, 0}, {0, 1.5, 0.5}, {1, 4, 2}};
    std::vector<double> data;
    const double angles[M] = {0, 0.7, 2.5, -1.2};
    const double sizes[M] = {1, 2.5, 0.3, 7};
    for (int i = 0; i < M; ++i) {
      const double c = std::cos(angles[i]), s = std::sin(angles[i]);
      for (int l = 0; l < k; ++l) {
        const double x = base[l][0], y = i == 2 ? -base[l][1] : base[l][1], z = base[l][2];
        const double p[3] = {c * x - s * y, s * x + c * y, z};
        for (int q = 0; q < d; ++q) data.push_back(sizes[i] * p[q] + 10 * (q + 1) + i);
      }
    }
    Tmyarray sel = makearray(data, M, N);
    for (bool keep : {false, true}) {
      procrustes::Options o;
      o.dims = d;
      o.rescale = keep;
      TarrayDD fitted;
      TarrayD S;
      ASSERT_TRUE(procrustes::fit(sel, o, fitted, S));
      for (int i = 1; i <= M; ++i) {
        EXPECT_NEAR(S[i] / S[1], sizes[i - 1], 1e-9);
        EXPECT_NEAR(rowsize(fitted[i], N), keep ? S[i] : 1.0, 1e-6 * S[i]);
        for (int j = 1; j <= N; ++j)
          // The three-dimensional sweeps stop at an absolute change of 0.1 in the pair sum.
          EXPECT_NEAR(fitted[i][j] / rowsize(fitted[i], N), fitted[1][j] / rowsize(fitted[1], N), d == 2 ? 1e-6 : 1e-4);
      }
    }
  }
}

TEST(Procrustes, MajorAxisAndTheSizesOfTheThreeDimensionalFit)
{
  for (int d : {2, 3}) {
    SCOPED_TRACE(d);
    const auto& raw = d == 2 ? kProcrustes2dRaw : kProcrustes3dRaw;
    const int M = d == 2 ? 6 : 5, N = d == 2 ? 10 : 15, k = N / d;
    Tmyarray sel = makearray(raw, M, N);
    procrustes::Options o;
    o.dims = d;
    TarrayDD fitted;
    TarrayD S;
    ASSERT_TRUE(procrustes::fit(sel, o, fitted, S));
    // The pooled landmarks: variances in descending order along the axes, no covariance.
    double var[4] = {0, 0, 0, 0}, cov = 0;
    double total = 0;
    for (int i = 1; i <= M; ++i) {
      total += rowsize(fitted[i], N) * rowsize(fitted[i], N);
      for (int l = 0; l < k; ++l) {
        for (int p = 1; p <= d; ++p) var[p] += fitted[i][l * d + p] * fitted[i][l * d + p];
        cov += fitted[i][l * d + 1] * fitted[i][l * d + 2];
      }
    }
    EXPECT_GT(var[1], var[2]);
    if (d == 3) {
      EXPECT_GT(var[2], var[3]);
    }
    EXPECT_NEAR(cov, 0, 1e-9);
    // Ten Berge's scale keeps the summed squared sizes at M.
    if (d == 3) {
      EXPECT_NEAR(total, M, 1e-9);
    }
  }
}

// The fit does not depend on the units: coordinates a power of two apart, out to the largest and
// smallest numbers, fit to the same bits (or, keeping their sizes, to the scaled bits) without a
// message.
TEST(Procrustes, HugeAndTinyCoordinatesFitAsTheirScaledCopies)
{
  struct Case {
    int d, M, N;
    const std::vector<double>& raw;
  } cases[] = {{2, 6, 10, kProcrustes2dRaw}, {3, 5, 15, kProcrustes3dRaw}};
  for (const Case& c : cases)
    for (bool keep : {false, true}) {
      procrustes::Options o;
      o.dims = c.d;
      o.rescale = keep;
      TarrayDD home, fitted;
      TarrayD S0, S;
      ASSERT_TRUE(procrustes::fit(makearray(c.raw, c.M, c.N), o, home, S0));
      for (int e : {1000, 990, -1000}) {
        SCOPED_TRACE(testing::Message() << c.d << "D, 2^" << e << (keep ? ", sizes kept" : ""));
        std::vector<double> scaled = c.raw;
        for (double& x : scaled) x = std::ldexp(x, e);
        scripted().clear();
        ASSERT_TRUE(procrustes::fit(makearray(scaled, c.M, c.N), o, fitted, S));
        EXPECT_TRUE(scripted().messageTexts().isEmpty());
        for (int i = 1; i <= c.M; ++i) {
          EXPECT_EQ(S[i], std::ldexp(S0[i], e));
          for (int j = 1; j <= c.N; ++j) EXPECT_EQ(fitted[i][j], keep ? std::ldexp(home[i][j], e) : home[i][j]);
        }
      }
    }
}

TEST(Procrustes, RefusesUnusableSelections)
{
  const std::vector<double> many(2 * 6, 1.0);
  struct Case {
    int d, M, N;
    const char* message; // empty: accepted
  } cases[] = {
      {2, 2, 4, ""},
      {2, 2, 3, "At least 2 rows and 4 columns required"},
      {3, 2, 3, "At least 2 rows and 4 columns required"},
      {2, 1, 6, "At least 2 rows and 4 columns required"},
      {2, 2, 5, "Wrong number of columns"},
      {3, 2, 4, "Wrong number of columns"},
      {2, 2, 6, ""},
      {3, 2, 6, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << "D " << c.M << "x" << c.N);
    std::vector<double> data;
    for (int i = 0; i < c.M * c.N; ++i) data.push_back(std::sin(1.0 + i * i));
    Tmyarray sel = makearray(data, c.M, c.N);
    scripted().clear();
    procrustes::Options o;
    o.dims = c.d;
    TarrayDD fitted;
    TarrayD S;
    const bool ok = procrustes::fit(sel, o, fitted, S);
    EXPECT_EQ(ok, *c.message == 0);
    if (*c.message)
      EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    else
      EXPECT_TRUE(scripted().messageTexts().isEmpty());
  }
  // A missing coordinate and a specimen of one point are refused, in both dimensionalities.
  for (int d : {2, 3}) {
    std::vector<double> data = {0, 0, 1, 0, 1, 0, 1, 1, 2, 3, 1, 0};
    Tmyarray sel = makearray(data, 2, 6);
    sel.arr[2][3] = MISSING_VALUE;
    procrustes::Options o;
    o.dims = d;
    TarrayDD fitted;
    TarrayD S;
    scripted().clear();
    EXPECT_FALSE(procrustes::fit(sel, o, fitted, S));
    EXPECT_EQ(scripted().messageTexts(), QStringList{"Missing values are not allowed in Procrustes fitting"});
    for (int j = 1; j <= 6; ++j) sel.arr[2][j] = 1e6 + 0.5;
    scripted().clear();
    EXPECT_FALSE(procrustes::fit(sel, o, fitted, S));
    EXPECT_EQ(scripted().messageTexts(), QStringList{"Specimen 2 has all its landmarks at one point (centroid size 0)"});
  }
}

TEST(Procrustes, TwoDimensionalFitStopsWhenTheResidualSettles)
{
  Tmyarray sel = makearray(kProcrustes2dRaw, 6, 10);
  procrustes::Options o;
  o.major = false;
  TarrayDD fitted;
  TarrayD S;
  ASSERT_TRUE(procrustes::fit(sel, o, fitted, S));
  // Already fitted rows settle in the first iteration.
  TarrayDD again = fitted;
  EXPECT_EQ(procrustes::RohlfSliceLs2D(again, 6, 5), 1);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 10; ++j) EXPECT_NEAR(again[i][j], fitted[i][j], 1e-4);
}

// The fit asks keepgoing as it goes, its share rising to the end: one that never stops gives the
// same bits as none, and a stop at any of its asks ends the fit without a message.
TEST(Procrustes, KeepgoingStopsTheFitAtEveryAsk)
{
  struct Case {
    int d, M, N;
    const std::vector<double>& raw;
  } cases[] = {{2, 6, 10, kProcrustes2dRaw}, {3, 5, 15, kProcrustes3dRaw}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    const Tmyarray sel = makearray(c.raw, c.M, c.N);
    procrustes::Options o;
    o.dims = c.d;
    TarrayDD plain, fitted;
    TarrayD S0, S;
    ASSERT_TRUE(procrustes::fit(sel, o, plain, S0));
    std::vector<double> shares;
    ASSERT_TRUE(procrustes::fit(sel, o, fitted, S, [&shares](double f) {
      shares.push_back(f);
      return true;
    }));
    EXPECT_EQ(fitted, plain);
    EXPECT_EQ(S, S0);
    ASSERT_GE(shares.size(), 3u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GE(shares.front(), 0);
    EXPECT_LE(shares.back(), 1);
    for (std::size_t stop = 0; stop < shares.size(); ++stop) {
      scripted().clear();
      std::size_t asked = 0;
      EXPECT_FALSE(procrustes::fit(sel, o, fitted, S, [&](double) { return asked++ < stop; })) << stop;
      EXPECT_EQ(asked, stop + 1);
      EXPECT_TRUE(scripted().messageTexts().isEmpty());
    }
  }
}

} // namespace
