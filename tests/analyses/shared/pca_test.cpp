// The principal components computation against R's prcomp (covariance and correlation), the
// within- and between-group structure against the same analysis of the group-centred data and
// of the group means, the iterative imputation against its fixed point, the bootstrap limits and
// the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include <QImage>

#include "ScriptedDialogs.h"
#include "analyses/shared/pca.h"
#include "analyses/shared/pcagraphs.h"
#include "analyses/shared/scatterplot.h"
#include "numerics/qr.h"
#include "graphics/grbasket.h"
#include "graphics/grcontext.h"
#include "graphics/grseries.h"
#include "numerics/eigen.h"
#include "numerics/hotloops.h"
#include "numerics/random.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "ordination/pca.inc"
#include "ordination/pca_swiss.inc"

namespace {

constexpr int kRows = 12, kCols = 4;

Tmyarray makearray(const std::vector<double>& data, int M, int N, const std::vector<double>& groups = {})
{
  Tmyarray a;
  a.numrows = M;
  a.numcolumns = N;
  a.arr = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) a.arr[i][j] = data[static_cast<std::size_t>((i - 1) * N + j - 1)];
  for (int j = 1; j <= N; ++j) a.colnames << QStringLiteral("c%1").arg(j);
  for (int i = 1; i <= M; ++i) a.rownames << QStringLiteral("r%1").arg(i);
  a.group1nums = newivector(M);
  a.numgroups1 = 1;
  a.group1names = QStringList{"All"};
  for (int i = 1; i <= M; ++i) a.group1nums[i] = groups.empty() ? 1 : static_cast<int>(groups[static_cast<std::size_t>(i - 1)]);
  if (!groups.empty()) {
    a.numgroups1 = 3;
    a.group1names = QStringList{"g1", "g2", "g3"};
  }
  return a;
}

Tmyarray fixture() { return makearray(kPcaData, kRows, kCols, kPcaGroups); }

pca::Result run(const Tmyarray& a, pca::Options o)
{
  pca::Result r;
  bool reset = false;
  EXPECT_TRUE(pca::compute(a, o, r, reset));
  return r;
}

// Column k of V against column k of a peer matrix (row-major, `comps` columns), up to sign.
void expectcolumns(const TarrayDD& V, const std::vector<double>& peer, int N, int comps, int upto, double tol)
{
  for (int k = 1; k <= upto; ++k) {
    double dot = 0;
    for (int j = 1; j <= N; ++j) dot += V[j][k] * peer[static_cast<std::size_t>((j - 1) * comps + k - 1)];
    const double s = dot < 0 ? -1 : 1;
    for (int j = 1; j <= N; ++j)
      EXPECT_NEAR(V[j][k], s * peer[static_cast<std::size_t>((j - 1) * comps + k - 1)], tol) << "row " << j << " component " << k;
  }
}

class Pca : public ::testing::Test {
protected:
  void SetUp() override { scripted().clear(); }
};

TEST_F(Pca, EigenvaluesLoadingsAndScoresMatchPrcomp)
{
  struct Case {
    int matrix;
    const std::vector<double>& eig;
    const std::vector<double>& load;
    const std::vector<double>& scores;
  };
  const Case cases[] = {{pca::VarCovar, kCovEig, kCovLoad, kCovScores}, {pca::Correlation, kCorEig, kCorLoad, kCorScores}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.matrix);
    pca::Options o;
    o.matrix = c.matrix;
    const pca::Result r = run(fixture(), o);
    ASSERT_EQ(r.numcomp, 4);
    EXPECT_EQ(r.ncombo, 4);
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(r.d[k], c.eig[static_cast<std::size_t>(k - 1)], 1e-12 * c.eig[0]);
    expectcolumns(r.V, c.load, kCols, 4, 4, 1e-9);
    // The scores are the rows' coordinates, with the same sign as their axis.
    for (int k = 1; k <= 4; ++k) {
      double sum = 0, dot = 0;
      for (int j = 1; j <= kCols; ++j) sum += r.V[j][k];
      EXPECT_GE(sum, 0) << "every axis has a non-negative sum";
      for (int i = 1; i <= kRows; ++i) dot += r.scores[i][k] * c.scores[static_cast<std::size_t>((i - 1) * 4 + k - 1)];
      const double s = dot < 0 ? -1 : 1;
      for (int i = 1; i <= kRows; ++i)
        EXPECT_NEAR(r.scores[i][k], s * c.scores[static_cast<std::size_t>((i - 1) * 4 + k - 1)], 1e-9);
    }
    double total = 0;
    for (double e : c.eig) total += e;
    EXPECT_NEAR(r.total, total, 1e-12);
  }
}

TEST_F(Pca, WithinAndBetweenGroupStructure)
{
  pca::Options o;
  o.groups = pca::WithinGroup;
  const Tmyarray a = fixture();
  const pca::Result w = run(a, o);
  ASSERT_EQ(w.numcomp, 4);
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(w.d[k], kWithinEig[static_cast<std::size_t>(k - 1)], 1e-12);
  expectcolumns(w.V, kWithinLoad, kCols, 4, 4, 1e-9);
  // The scores project all rows, centred on the grand means, on the within-group axes.
  TarrayD mean = newvector(kCols);
  for (int i = 1; i <= kRows; ++i)
    for (int j = 1; j <= kCols; ++j) mean[j] += a.arr[i][j] / kRows;
  for (int i = 1; i <= kRows; ++i) {
    double s = 0;
    for (int j = 1; j <= kCols; ++j) s += (a.arr[i][j] - mean[j]) * w.V[j][1];
    EXPECT_NEAR(w.scores[i][1], s, 1e-12);
  }

  o.groups = pca::BetweenGroup;
  const pca::Result b = run(a, o);
  EXPECT_EQ(b.R, 3);
  ASSERT_EQ(b.numcomp, 2) << "three group means span two axes";
  for (int k = 1; k <= 2; ++k) EXPECT_NEAR(b.d[k], kBetweenEig[static_cast<std::size_t>(k - 1)], 1e-12);
  expectcolumns(b.V, kBetweenLoad, kCols, 3, 2, 1e-9);

  // Without a group column both act as "Disregard".
  const Tmyarray plain = makearray(kPcaData, kRows, kCols);
  const pca::Result d = run(plain, o);
  EXPECT_EQ(d.numcomp, 4);
  EXPECT_NEAR(d.d[1], kCovEig[0], 1e-12);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Pca, MoreColumnsThanRowsKeepsOnlyTheAxesTheRowsSpan)
{
  // 4 rows x 6 columns: three components; their eigenvalues add up to the total variance and
  // the scores of each have that variance.
  std::vector<double> data = {1, 4, 2, 8, 5, 7, 3, 1, 6, 2, 9, 4, 5, 5, 1, 7, 2, 8, 2, 9, 3, 3, 6, 1};
  const pca::Result r = run(makearray(data, 4, 6), pca::Options{});
  EXPECT_EQ(r.K, 4);
  ASSERT_EQ(r.numcomp, 3);
  double trace = 0;
  for (int j = 1; j <= 6; ++j) trace += r.colvar[j];
  EXPECT_NEAR(r.total, trace, 1e-10);
  for (int k = 1; k <= 3; ++k) {
    double ss = 0, norm = 0;
    for (int i = 1; i <= 4; ++i) ss += r.scores[i][k] * r.scores[i][k];
    for (int j = 1; j <= 6; ++j) norm += r.V[j][k] * r.V[j][k];
    EXPECT_NEAR(ss / 3, r.d[k], 1e-10);
    EXPECT_NEAR(norm, 1, 1e-12);
  }
  EXPECT_NEAR(r.d[4], 0, 1e-12);
}

// The filled cells reproduce themselves: standardise the filled matrix, predict the missing
// cells from two components, and they come back (within the stopping tolerance).
TEST_F(Pca, IterativeImputationReachesItsFixedPoint)
{
  for (bool correlation : {false, true}) {
    SCOPED_TRACE(correlation);
    Tmyarray a = fixture();
    const std::vector<std::pair<int, int>> holes = {{2, 1}, {5, 3}, {9, 4}, {11, 2}};
    TarrayDD original = a.arr;
    for (auto [i, j] : holes) a.arr[i][j] = MISSING_VALUE;
    TarrayDD filled = a.arr;
    ASSERT_TRUE(pca::iterate_missing(filled, kRows, kCols, correlation));
    for (int i = 1; i <= kRows; ++i)
      for (int j = 1; j <= kCols; ++j)
        if (!ismissing(a.arr[i][j])) {
          EXPECT_NEAR(filled[i][j], a.arr[i][j], 1e-12) << "known cells stay";
        }
    TarrayD m = newvector(kCols), s = newvector(kCols);
    TarrayDD z = newmatrix(kRows, kCols);
    for (int j = 1; j <= kCols; ++j) {
      for (int i = 1; i <= kRows; ++i) m[j] += filled[i][j] / kRows;
      double ss = 0;
      for (int i = 1; i <= kRows; ++i) ss += (filled[i][j] - m[j]) * (filled[i][j] - m[j]);
      s[j] = correlation ? std::sqrt(ss / (kRows - 1)) : 1;
      for (int i = 1; i <= kRows; ++i) z[i][j] = (filled[i][j] - m[j]) / s[j];
    }
    TarrayD w2;
    TarrayDD v;
    ASSERT_TRUE(rightsingular(z, kRows, kCols, w2, v));
    for (auto [i, j] : holes) {
      double pred = 0;
      for (int k = 1; k <= 2; ++k) {
        double score = 0;
        for (int l = 1; l <= kCols; ++l) score += z[i][l] * v[l][k];
        pred += score * v[j][k];
      }
      EXPECT_NEAR(pred * s[j] + m[j], filled[i][j], 2e-4);
      EXPECT_GT(std::fabs(filled[i][j] - original[i][j]), 0) << "a prediction, not the value removed";
    }
  }

  // With two columns the reconstruction is exact: the fills are the means of the known cells.
  Tmyarray two = makearray({1, 2, 3, MISSING_VALUE, 5, 7, MISSING_VALUE, 1, 4, 4}, 5, 2);
  TarrayDD filled = two.arr;
  ASSERT_TRUE(pca::iterate_missing(filled, 5, 2, true));
  EXPECT_NEAR(filled[2][2], (2.0 + 7 + 1 + 4) / 4, 1e-9);
  EXPECT_NEAR(filled[4][1], (1.0 + 3 + 5 + 4) / 4, 1e-9);

  // The window's path: mean imputation by default, the iteration on request.
  pca::Options o;
  const pca::Result mean = run(two, o);
  EXPECT_NEAR(mean.arr[2][2], 0, 1e-12) << "a mean-filled cell is centred to 0";
  o.missing = pca::IterativeImputation;
  const pca::Result iter = run(two, o);
  EXPECT_NEAR(iter.arr[2][2], 0, 1e-8);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// R's swiss with one cell missing, in its own units and in units a thousand and a million times
// larger and at the ends of the range: the imputation settles on the same value, scaled (its
// stopping test was a change of 1e-4 in the data's units, so the fill depended on the units), and
// with the correlation matrix, where nothing shown has units, the standardised fill, eigenvalues
// and loadings are those of the data as they are.
TEST_F(Pca, ImputationDoesNotDependOnTheDataUnits)
{
  constexpr int M = 47, N = 6, hole = 5, column = 2;
  const auto data = [&](double scale) {
    Tmyarray a = makearray(kSwiss, M, N);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j) a.arr[i][j] *= scale;
    a.arr[hole][column] = MISSING_VALUE;
    return a;
  };
  for (bool correlation : {false, true}) {
    SCOPED_TRACE(correlation);
    TarrayDD unit = data(1).arr;
    ASSERT_TRUE(pca::iterate_missing(unit, M, N, correlation));
    pca::Options o;
    o.matrix = correlation ? pca::Correlation : pca::VarCovar;
    o.missing = pca::IterativeImputation;
    const pca::Result base = run(data(1), o);
    for (const double s : {1e-3, 1e-6, 1e-160, 1e160}) {
      SCOPED_TRACE(s);
      TarrayDD filled = data(s).arr;
      ASSERT_TRUE(pca::iterate_missing(filled, M, N, correlation));
      EXPECT_NEAR(filled[hole][column] / s, unit[hole][column], 1e-9 * std::fabs(unit[hole][column]));
      if (!correlation) continue;
      const pca::Result r = run(data(s), o);
      ASSERT_EQ(r.numcomp, base.numcomp);
      EXPECT_NEAR(r.arr[hole][column], base.arr[hole][column], 1e-9);
      for (int k = 1; k <= r.numcomp; ++k) {
        EXPECT_NEAR(r.d[k], base.d[k], 1e-9 * base.d[1]) << k;
        for (int j = 1; j <= N; ++j) EXPECT_NEAR(r.V[j][k], base.V[j][k], 1e-8) << j << " on " << k;
      }
    }
  }
  // Without the hole the eigenvalues are prcomp's.
  pca::Options o;
  o.matrix = pca::Correlation;
  const pca::Result whole = run(makearray(kSwiss, M, N), o);
  for (int k = 1; k <= N; ++k) EXPECT_NEAR(whole.d[k], kSwissCorEig[static_cast<std::size_t>(k - 1)], 1e-12 * kSwissCorEig[0]);
}

// A correlation matrix does not depend on the columns' units: one column times 1e160 (whose
// squares once overflowed, and the column was taken for zeros) or 1e-160 gives the eigenvalues
// and loadings of the data as they are.
TEST_F(Pca, CorrelationsOfColumnsOfAnyScale)
{
  constexpr int M = 47, N = 6;
  pca::Options o;
  o.matrix = pca::Correlation;
  const pca::Result base = run(makearray(kSwiss, M, N), o);
  for (const double s : {1e160, 1e-160, 0x1p-1000}) {
    SCOPED_TRACE(s);
    Tmyarray a = makearray(kSwiss, M, N);
    for (int i = 1; i <= M; ++i) a.arr[i][2] *= s;
    const pca::Result r = run(a, o);
    for (int k = 1; k <= N; ++k) {
      EXPECT_NEAR(r.d[k], kSwissCorEig[static_cast<std::size_t>(k - 1)], 1e-12 * kSwissCorEig[0]) << k;
      for (int j = 1; j <= N; ++j) EXPECT_NEAR(r.V[j][k], base.V[j][k], 1e-10) << j << " on " << k;
    }
  }
}

TEST_F(Pca, RefusalsShowOneMessageAndLeaveTheResultsAlone)
{
  struct Case {
    std::vector<double> data;
    int matrix, missing;
    const char* message;
  };
  const double X = MISSING_VALUE;
  const Case cases[] = {
      {{1, 2, 1, 2, 1, 2}, pca::VarCovar, 0, "Total variance is zero"},
      {{1, 2, 1, 5, 1, 3}, pca::Correlation, 0, "Zero variance in column"},
      {{1, 2, 1, 5, 1, X}, pca::Correlation, 1, "Zero variance in column"},
      {{1, X, 2, X, 3, X}, pca::VarCovar, 0, "No values for variable c2"},
      {{1, X, 2, X, 3, X}, pca::VarCovar, 1, "No values for variable c2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    scripted().clear();
    pca::Result r;
    r.numcomp = 99;
    bool reset = false;
    pca::Options o;
    o.matrix = c.matrix;
    o.missing = c.missing;
    EXPECT_FALSE(pca::compute(makearray(c.data, 3, 2), o, r, reset));
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
    EXPECT_EQ(r.numcomp, 99);
  }
}

TEST_F(Pca, BootstrapLimits)
{
  int lo = 0, hi = 0;
  const std::pair<int, std::pair<int, int>> positions[] = {{1000, {26, 975}}, {100, {3, 97}}, {99, {3, 96}}, {2, {1, 1}}, {1, {1, 1}}};
  for (const auto& [n, want] : positions) {
    pca::limitpositions(n, lo, hi);
    EXPECT_EQ(std::make_pair(lo, hi), want) << n;
  }

  seedPlatformRandom(7);
  pca::Options o;
  o.matrix = pca::Correlation;
  o.bootn = 400;
  int calls = 0;
  pca::Result r;
  bool reset = false;
  ASSERT_TRUE(pca::compute(fixture(), o, r, reset, [&](int percent) {
    EXPECT_EQ(percent, (100 * 100 * (calls + 1) - 100) / 400) << "trunc((100 r - 100) / B)";
    ++calls;
  }));
  EXPECT_EQ(calls, 4) << "progress every 100 replicates";
  ASSERT_TRUE(r.bootlimits);
  EXPECT_EQ(r.bootused + r.bootfailed, 400);
  for (int k = 1; k <= r.numcomp; ++k) {
    const double pct = 100 * r.d[k] / r.total;
    EXPECT_LE(r.booteiglo[k], r.booteighi[k]);
    if (k == 1) {
      EXPECT_LT(r.booteiglo[k], pct);
      EXPECT_GT(r.booteighi[k], pct);
    }
  }
  // The first axis is well defined: its loadings' limits hold the loadings, on the same side.
  for (int j = 1; j <= kCols; ++j) {
    EXPECT_LE(r.bootloadlo[j][1], r.V[j][1] + 1e-12);
    EXPECT_GE(r.bootloadhi[j][1], r.V[j][1] - 1e-12);
  }

  // One replicate: both limits are that replicate.
  o.bootn = 1;
  const pca::Result one = run(fixture(), o);
  ASSERT_TRUE(one.bootlimits);
  for (int k = 1; k <= one.numcomp; ++k) EXPECT_EQ(one.booteiglo[k], one.booteighi[k]);

  // Two rows: about half the replicates copy one row and have no variance. They are set aside
  // quietly; two perfectly correlated columns still find their axis and sign.
  for (int matrix : {pca::VarCovar, pca::Correlation}) {
    scripted().clear();
    o.matrix = matrix;
    o.bootn = 200;
    const pca::Result two = run(makearray({1, 2, 3, 5}, 2, 2), o);
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    EXPECT_GT(two.bootfailed, 50);
    EXPECT_GT(two.bootused, 50);
    ASSERT_TRUE(two.bootlimits);
    EXPECT_NEAR(two.booteiglo[1], 100, 1e-9);
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(two.bootloadlo[j][1], two.V[j][1], 1e-9);
      EXPECT_NEAR(two.bootloadhi[j][1], two.V[j][1], 1e-9);
    }
  }

  // Within-group analyses are not bootstrapped.
  scripted().clear();
  o.groups = pca::WithinGroup;
  o.bootn = 50;
  reset = false;
  ASSERT_TRUE(pca::compute(fixture(), o, r, reset));
  EXPECT_TRUE(reset);
  EXPECT_EQ(r.bootn, 0);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Bootstrapping not yet supported for within- or between-group PCA"});
}

// The options against R: loadings as correlations (cor of the columns with prcomp's scores) with
// either matrix, vegan's broken stick, and mean value imputation (prcomp of the data with each
// missing cell filled with its column's mean).
TEST_F(Pca, CorrelationLoadingsBrokenStickAndMeanFillMatchR)
{
  for (const auto& [matrix, peer] : {std::pair{pca::VarCovar, &kCovCorrLoad}, std::pair{pca::Correlation, &kCorCorrLoad}}) {
    SCOPED_TRACE(matrix);
    pca::Options o;
    o.matrix = matrix;
    const pca::Result r = run(fixture(), o);
    TarrayDD L = newmatrix(kCols, 4);
    for (int j = 1; j <= kCols; ++j)
      for (int k = 1; k <= 4; ++k) L[j][k] = pca::loading(r, j, k, true);
    expectcolumns(L, *peer, kCols, 4, 4, 1e-9);
  }
  const TarrayD b = pca::brokenstick(4);
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(b[k], kBrokenStick[static_cast<std::size_t>(k - 1)], 1e-12) << k;

  Tmyarray holed = fixture();
  for (auto [i, j] : {std::pair{2, 1}, std::pair{5, 3}, std::pair{9, 4}, std::pair{11, 2}}) holed.arr[i][j] = MISSING_VALUE;
  for (const auto& [matrix, eig] : {std::pair{pca::VarCovar, &kMeanFillCovEig}, std::pair{pca::Correlation, &kMeanFillCorEig}}) {
    SCOPED_TRACE(matrix);
    pca::Options o;
    o.matrix = matrix;
    o.missing = pca::MeanImputation;
    const pca::Result r = run(holed, o);
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(pca::eigenvalue(r, k), (*eig)[static_cast<std::size_t>(k - 1)], 1e-12 * (*eig)[0]) << k;
    if (matrix == pca::Correlation) expectcolumns(r.V, kMeanFillCorLoad, kCols, 4, 4, 1e-9);
  }
}

TEST_F(Pca, TablesAndBrokenStick)
{
  const TarrayD b = pca::brokenstick(4);
  const double want[] = {52.0833333, 27.0833333, 14.5833333, 6.25};
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(b[k], want[k - 1], 1e-6);

  pca::Options o;
  o.matrix = pca::Correlation;
  const Tmyarray a = fixture();
  const pca::Result r = run(a, o);
  CellGrid g;
  pca::fillsummarygrid(g, r);
  ASSERT_EQ(g.rows(), 5);
  ASSERT_EQ(g.cols(), 3);
  EXPECT_EQ(g.cell(0, 2), "% variance");
  EXPECT_EQ(g.cell(1, 0), "1");
  EXPECT_EQ(g.cell(1, 1), "2.82172");
  EXPECT_EQ(g.cell(1, 2), "70.543");
  pca::fillscoretable(g, r, a, false);
  EXPECT_EQ(g.rows(), 13);
  EXPECT_EQ(g.cell(0, 1), "PC 1");
  EXPECT_EQ(g.cell(12, 0), "r12");
  pca::filloadtable(g, r, a, true);
  EXPECT_EQ(g.rows(), 5);
  EXPECT_EQ(g.cell(3, 0), "c3");
  // With the correlation matrix a loading as correlation is the coefficient times sqrt(eigenvalue).
  for (int j = 1; j <= kCols; ++j)
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(pca::loading(r, j, k, true), r.V[j][k] * std::sqrt(r.d[k]), 1e-12);
  // Eigenvalue scale: unit variance scores.
  pca::fillscoretable(g, r, a, true);
  double ss = 0;
  for (int i = 1; i <= kRows; ++i) ss += g.cell(i, 1).toDouble() * g.cell(i, 1).toDouble();
  EXPECT_NEAR(ss / (kRows - 1), 1, 1e-3);
}

TEST_F(Pca, ResultsWithoutTheWorkingDataAreTheSameToTheBit)
{
  // Left without the working data, a plain analysis decomposes their own block and remakes each
  // row from the selection for the scores: every value must come out as with the data kept.
  // Cases: the fixture; values near the end of the range (decomposed times a power of two); a
  // column whose centred values are zero in places (the projection skips those); rows enough for
  // the blocked factor; a hole (filled, so the data are kept inside); groups.
  const int M = 2500, N = 120;
  setrandomseed(-3);
  std::vector<double> wide(static_cast<std::size_t>(M) * N);
  for (std::size_t q = 0; q < wide.size(); ++q) wide[q] = randomnormal() * (1 + static_cast<double>(q % 7));
  std::vector<double> huge = kPcaData, zeros = kPcaData, holed = kPcaData;
  for (double& v : huge) v *= 1e300;
  for (int i = 0; i < kRows; ++i) zeros[static_cast<std::size_t>(i * kCols + 1)] = i % 3 == 0 ? 4 : i % 3 == 1 ? 2 : 6;
  holed[5] = MISSING_VALUE;
  struct Case {
    const char* name;
    Tmyarray data;
    int groups;
  };
  const Case cases[] = {{"fixture", fixture(), pca::Disregard},
                        {"near the largest numbers", makearray(huge, kRows, kCols), pca::Disregard},
                        {"zeros after centring", makearray(zeros, kRows, kCols), pca::Disregard},
                        {"blocked factor", makearray(wide, M, N), pca::Disregard},
                        {"hole", makearray(holed, kRows, kCols), pca::Disregard},
                        {"within groups", fixture(), pca::WithinGroup},
                        {"between groups", fixture(), pca::BetweenGroup}};
  for (const Case& c : cases)
    for (int matrix : {pca::VarCovar, pca::Correlation}) {
      SCOPED_TRACE(std::string(c.name) + (matrix == pca::Correlation ? ", correlation" : ", covariance"));
      pca::Options o;
      o.matrix = matrix;
      o.groups = c.groups;
      const pca::Result kept = run(c.data, o);
      o.keeparr = false;
      const pca::Result lean = run(c.data, o);
      EXPECT_EQ(kept.arr.rows(), c.data.numrows);
      EXPECT_EQ(lean.arr.rows(), 0);
      EXPECT_EQ(lean.f, kept.f);
      EXPECT_EQ(lean.d, kept.d);
      EXPECT_EQ(lean.V, kept.V);
      EXPECT_EQ(lean.colvar, kept.colvar);
      ASSERT_EQ(lean.numcomp, kept.numcomp);
      for (int i = 1; i <= c.data.numrows; ++i)
        for (int k = 1; k <= kept.numcomp; ++k) ASSERT_EQ(lean.scores[i][k], kept.scores[i][k]) << i << ", " << k;
    }
}

// The score plot of a selection large enough for runs lets its markers take the two score
// columns where no overlay reads them after (16 MB on a million rows): it must be the plot the
// copying helpers make of the same scores, arrows and labels included.
TEST_F(Pca, ScatterOfManyRowsIsThePlotOfItsCopies)
{
  const int M = static_cast<int>(grrunminimum) + 100, N = 3;
  setrandomseed(-4);
  std::vector<double> data(static_cast<std::size_t>(M) * N);
  for (double& v : data) v = randomnormal();
  Tmyarray a = makearray(data, M, N);
  a.rowcolors.assign(static_cast<std::size_t>(M) + 1, 0xFF000000u);
  for (int i = 1; i <= M; ++i) a.rowsymbols << QStringLiteral("Dot");
  const pca::Result r = run(a, pca::Options{});
  struct Case {
    const char* name;
    bool shared; // the labels at the markers' anchors, held once
    std::function<void(pca::ScatterOptions&, Tmyarray&)> shape;
  };
  const Case cases[] = {
      {"plain", true, [](pca::ScatterOptions&, Tmyarray&) {}},
      {"biplot, labels shown, eigenvalue scale, axes 3 and 2", true,
       [](pca::ScatterOptions& o, Tmyarray&) { o.biplot = o.labels = o.eigscale = true, o.a = 3, o.b = 2; }},
      {"hulls", true, [](pca::ScatterOptions& o, Tmyarray&) { o.hulls = true; }},
      {"ellipses and a biplot", true, [](pca::ScatterOptions& o, Tmyarray&) { o.ellipses = o.biplot = true; }},
      {"a row without a marker", false, [](pca::ScatterOptions&, Tmyarray& sel) { sel.rowsymbols[7] = "nonsense"; }},
  };
  const auto graph = [] {
    return std::unique_ptr<grcontext, void (*)(grcontextP)>(grcreate(QImage(640, 480, QImage::Format_ARGB32_Premultiplied), nullptr),
                                                           grfree);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pca::ScatterOptions o;
    Tmyarray sel = a;
    c.shape(o, sel);
    auto plot = graph(), copies = graph();
    pca::scatterplot(plot.get(), r, sel, o);
    // The same plot from copies of the columns, by the plain helpers.
    grcontextP g = copies.get();
    grclear(g);
    grsetscale(g);
    g->xlabeltext = QStringLiteral("Component %1").arg(o.a);
    g->ylabeltext = QStringLiteral("Component %1").arg(o.b);
    TarrayD x = newvector(M), y = newvector(M), dx = newvector(N), dy = newvector(N);
    for (int i = 1; i <= M; ++i) {
      x[i] = pca::score(r, i, o.a, o.eigscale);
      y[i] = pca::score(r, i, o.b, o.eigscale);
    }
    for (int j = 1; j <= N; ++j) {
      dx[j] = pca::scalefactor(r, o.a, o.eigscale) * r.V[j][o.a];
      dy[j] = pca::scalefactor(r, o.b, o.eigscale) * r.V[j][o.b];
    }
    ordination::scattermarkers(g, x, y, sel);
    if (o.biplot) ordination::scatterarrows(g, y, M, dx, dy, N, sel.colnames, 0xFF0000FFu);
    ordination::scatterlabels(g, x, y, sel, o);
    ordination::scattergroups(g, x, y, M, sel, o, ordination::OverlayOrder::HullsEllipsesTreeLabels);
    grautoscale(g, true, true);
    EXPECT_TRUE(grbasketbytes({plot.get()}) == grbasketbytes({g}));
    const grobject &markers = *plot->grobjects[0], &labels = *plot->grobjects[o.biplot ? 1 + 2 * N : 1];
    ASSERT_EQ(labels.otyp, otype::Run);
    EXPECT_EQ(labels.run.get().kind, otype::Txt);
    EXPECT_EQ(labels.pointlistx.shares(markers.pointlistx), c.shared);
  }
}

TEST(PcaThreads, LargeDecompositionsDoNotDependOnTheThreadCount)
{
  // Large enough for the triangular factor to come from row blocks and for the projections on
  // the axes to be split between threads.
  const int M = 2500, N = 120;
  setrandomseed(-2);
  std::vector<double> data(static_cast<std::size_t>(M) * N);
  for (int i = 0; i < M; ++i) {
    const double f = randomnormal(), g = randomnormal();
    for (int j = 0; j < N; ++j) data[static_cast<std::size_t>(i) * N + j] = (j % 3 ? f : g) * (1 + j % 5) + randomnormal();
  }
  const Tmyarray a = makearray(data, M, N);
  const int before = workerthreads();
  for (int matrix : {pca::VarCovar, pca::Correlation}) {
    pca::Options o;
    o.matrix = matrix;
    setworkerthreads(1);
    const pca::Result one = run(a, o);
    setworkerthreads(8);
    const pca::Result many = run(a, o);
    EXPECT_EQ(one.d, many.d);
    EXPECT_EQ(one.V, many.V);
    for (int i = 1; i <= M; ++i)
      for (int k = 1; k <= one.numcomp; ++k) ASSERT_EQ(one.scores[i][k], many.scores[i][k]) << i << ", " << k;
    EXPECT_EQ(one.colvar, many.colvar);
    // The row blocks' factor has the eigenvalues of the covariance (or correlation) matrix.
    TarrayDD c = newmatrix(N, N), vec = newmatrix(N, N);
    for (int j = 1; j <= N; ++j)
      for (int l = 1; l <= N; ++l) {
        double s = 0;
        for (int i = 1; i <= M; ++i) s += one.arr[i][j] * one.arr[i][l];
        c[j][l] = s / (M - 1);
      }
    TarrayD e;
    ASSERT_TRUE(eigensymmetric(c, N, e, vec));
    sorteigen(e, vec, N);
    for (int k = 1; k <= N; ++k) EXPECT_NEAR(one.d[k], e[k], 1e-11 * e[1]) << k;
  }
  setworkerthreads(before);
}

} // namespace
