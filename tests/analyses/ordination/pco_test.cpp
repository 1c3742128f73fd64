// Principal coordinates against R's cmdscale (ape::pcoa agrees) on the dune data for three
// measures and exponents and on Euclidean data of low rank at scales from 1e-6 to 1e6, the axes
// offered and listed, and the refusal of distances without a positive eigenvalue.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/ordination/pco.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "ordination/pco.inc"
#include "ordination/pco_scales.inc"

namespace {

Tmyarray makearray(const std::vector<double>& data, int M, int N)
{
  Tmyarray a;
  a.numrows = M;
  a.numcolumns = N;
  a.arr = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) a.arr[i][j] = data[static_cast<std::size_t>((i - 1) * N + j - 1)];
  for (int i = 1; i <= M; ++i) a.rownames << QStringLiteral("r%1").arg(i);
  for (int j = 1; j <= N; ++j) a.datatypes << QStringLiteral("-");
  a.group1nums = TarrayI(static_cast<std::size_t>(M) + 1, 1);
  a.numgroups1 = 1;
  return a;
}

Tmyarray dune() { return makearray(kDune, 20, 30); }

int position(const char* caption) { return measureCaptions(MeasureList::A).indexOf(QString::fromLatin1(caption)); }

struct PeerCase {
  const char* measure;
  int exponentposition;
  const std::vector<double>& eig;
  const std::vector<double>& points; // 20 rows x 3 axes
};

TEST(Pco, EigenvaluesPercentagesAndCoordinatesMatchCmdscale)
{
  const PeerCase cases[] = {{"Bray-Curtis", 0, kBrayC1Eig, kBrayC1Points},
                            {"Bray-Curtis", 1, kBrayC2Eig, kBrayC2Points},
                            {"Euclidean", 1, kEuclidC2Eig, kEuclidC2Points},
                            {"Manhattan", 2, kManhattanC4Eig, kManhattanC4Points},
                            {"Chord", 3, kChordC6Eig, kChordC6Points}};
  const Tmyarray a = dune();
  for (const PeerCase& c : cases) {
    SCOPED_TRACE(c.measure);
    ASSERT_GE(position(c.measure), 0);
    MixedMeasures mixed;
    pco::Result r;
    ASSERT_TRUE(pco::compute(a, position(c.measure), pco::exponentat(c.exponentposition), r, nullptr, mixed));
    EXPECT_EQ(r.p, 20);
    double total = 0;
    for (double e : c.eig) total += std::fabs(e);
    const double scale = c.eig[0];
    for (int k = 1; k <= 20; ++k) EXPECT_NEAR(r.d[k], c.eig[static_cast<std::size_t>(k - 1)], 1e-9 * scale) << k;
    EXPECT_NEAR(r.total, total, 1e-9 * total);
    for (int k = 1; k <= 3; ++k) {
      double dot = 0, size = 0;
      for (int i = 1; i <= 20; ++i) {
        const double peer = c.points[static_cast<std::size_t>((i - 1) * 3 + k - 1)];
        dot += pco::coordinate(r, i, k, true) * peer;
        size += peer * peer;
      }
      const double s = dot < 0 ? -1 : 1;
      for (int i = 1; i <= 20; ++i)
        EXPECT_NEAR(pco::coordinate(r, i, k, true), s * c.points[static_cast<std::size_t>((i - 1) * 3 + k - 1)],
                    1e-8 * std::sqrt(size))
            << "row " << i << " axis " << k;
      // Unscaled: unit-length eigenvectors.
      double unit = 0;
      for (int i = 1; i <= 20; ++i) unit += pco::coordinate(r, i, k, false) * pco::coordinate(r, i, k, false);
      EXPECT_NEAR(unit, 1, 1e-12);
    }
    // The axes offered stop at the first eigenvalue that is not positive.
    int positive = 0;
    while (positive < 20 && c.eig[static_cast<std::size_t>(positive)] > 1e-10 * scale) ++positive;
    EXPECT_EQ(r.ncoords, positive);

    CellGrid g;
    pco::fillsummarygrid(g, r);
    ASSERT_EQ(g.rows(), 21);
    ASSERT_EQ(g.cols(), 3);
    EXPECT_EQ(g.cell(0, 2), "Percent");
    for (int k = 1; k <= 20; ++k)
      EXPECT_NEAR(g.cell(k, 2).toDouble(), 100 * c.eig[static_cast<std::size_t>(k - 1)] / total,
                  1e-4 * std::fabs(100 * c.eig[static_cast<std::size_t>(k - 1)] / total) + 1e-12);
  }
}

// The data of pco_scales.R: whole-number arithmetic, so R and the test build the same values.
Tmyarray formuladata(int n, int p, double scale)
{
  std::vector<double> x;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= p; ++j)
      x.push_back(scale * static_cast<double>((131 * i * i + 71 * j * j + 37 * i * j + 11 * i + 5 * j) % 1009) / 1009);
  return makearray(x, n, p);
}

// Euclidean distances of many rows in few columns: all but p eigenvalues are zero up to rounding,
// and at some scales of the data the iteration among them used to stall ("Eigenanalysis did not
// converge" with the unconverged values shown). Every scale gives cmdscale's values, scaled; at
// 1e-80 and 1e80 the squared distances' squares once vanished or overflowed in the iteration
// (wrong eigenvalues, or every coordinate 0, without a message).
TEST(Pco, LowRankEuclideanDataOfAnyScaleMatchCmdscale)
{
  struct ScaleCase {
    const char* name;
    int n, p, rows; // rows: how many rows of coordinates the fixture holds
    const std::vector<double>& eig;
    double total;
    const std::vector<double>& points;
    std::vector<double> scales;
  };
  const ScaleCase cases[] = {
      {"30 x 2", 30, 2, 30, kSmallEig, kSmallTotal, kSmallPoints, {1e-80, 1e-6, 1e-3, 1, 1e3, 1e6, 1e80}},
      {"120 x 5", 120, 5, 120, kMiddleEig, kMiddleTotal, kMiddlePoints, {1e-80, 1e-6, 1e-3, 1, 1e3, 1e6, 1e80}},
      {"1000 x 30", 1000, 30, 40, kLargeEig, kLargeTotal, kLargePoints, {1e-6, 1, 1e6}},
  };
  for (const ScaleCase& c : cases)
    for (double s : c.scales) {
      SCOPED_TRACE(testing::Message() << c.name << " at scale " << s);
      scripted().clear();
      MixedMeasures mixed;
      pco::Result r;
      ASSERT_TRUE(pco::compute(formuladata(c.n, c.p, s), position("Euclidean"), 2, r, nullptr, mixed));
      EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join('\n').toStdString();
      EXPECT_EQ(r.p, c.p);
      EXPECT_EQ(r.ncoords, c.p);
      const double s2 = s * s, largest = c.eig[0] * s2;
      for (int k = 1; k <= c.p; ++k) EXPECT_NEAR(r.d[k], c.eig[static_cast<std::size_t>(k - 1)] * s2, 1e-9 * largest) << k;
      for (int k = c.p + 1; k <= r.M; k += 97) EXPECT_LT(std::fabs(r.d[k]), 1e-10 * largest) << k;
      EXPECT_NEAR(r.total, c.total * s2, 1e-9 * c.total * s2);
      const int axes = std::min(3, c.p);
      for (int k = 1; k <= axes; ++k) {
        double dot = 0, size = 0;
        for (int i = 1; i <= c.rows; ++i) {
          const double peer = c.points[static_cast<std::size_t>((i - 1) * axes + k - 1)] * s;
          dot += pco::coordinate(r, i, k, true) * peer;
          size += peer * peer;
        }
        const double sign = dot < 0 ? -1 : 1;
        for (int i = 1; i <= c.rows; ++i)
          EXPECT_NEAR(pco::coordinate(r, i, k, true), sign * s * c.points[static_cast<std::size_t>((i - 1) * axes + k - 1)],
                      1e-8 * std::sqrt(size))
              << "row " << i << " axis " << k;
      }
    }
}

TEST(Pco, NegativeEigenvaluesAreListedButNeverOffered)
{
  // Bray-Curtis with c = 2 is not Euclidean: the summary lists negative eigenvalues with negative
  // percentages, the axis list stops before them.
  MixedMeasures mixed;
  pco::Result r;
  ASSERT_TRUE(pco::compute(dune(), position("Bray-Curtis"), 2, r, nullptr, mixed));
  ASSERT_LT(r.d[20], -1e-3);
  CellGrid g;
  pco::fillsummarygrid(g, r);
  EXPECT_TRUE(g.cell(20, 2).startsWith('-'));
  EXPECT_TRUE(g.cell(20, 1).startsWith('-'));
  EXPECT_LT(r.ncoords, 20);
  EXPECT_GT(r.d[r.ncoords], 0);
  // Eigenvalue scale gives 0, not a square root of a negative number, on such an axis.
  EXPECT_EQ(pco::coordinate(r, 1, 20, true), 0);
}

TEST(Pco, AxesOfAFewRowsInManyColumnsStopAtTheRank)
{
  // Five rows span four dimensions: the fifth eigenvalue is rounding noise, listed in the
  // summary (p = min(M, N) = 5) but not offered as an axis.
  const std::vector<double> data(kDune.begin(), kDune.begin() + 5 * 30);
  MixedMeasures mixed;
  pco::Result r;
  ASSERT_TRUE(pco::compute(makearray(data, 5, 30), position("Euclidean"), 2, r, nullptr, mixed));
  EXPECT_EQ(r.p, 5);
  EXPECT_EQ(r.ncoords, 4);
  EXPECT_LT(std::fabs(r.d[5]), 1e-10 * r.d[1]);
  // The squared distances over the four axes give back the squared Euclidean distances.
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) {
      double s = 0;
      for (int k = 1; k <= 4; ++k) s += std::pow(pco::coordinate(r, i, k, true) - pco::coordinate(r, j, k, true), 2);
      EXPECT_NEAR(s, r.carr[i][j] * r.carr[i][j], 1e-9);
    }
  CellGrid g;
  pco::fillscores(g, r, makearray(data, 5, 30), r.ncoords, true);
  EXPECT_EQ(g.cols(), 5);
  EXPECT_EQ(g.cell(0, 4), "Coord 4");
  EXPECT_EQ(g.cell(3, 0), "r3");
}

TEST(Pco, DistancesWithoutAPositiveEigenvalueAreRefused)
{
  scripted().clear();
  const std::vector<double> same = {1, 2, 3, 1, 2, 3, 1, 2, 3};
  MixedMeasures mixed;
  pco::Result r;
  r.M = 99;
  EXPECT_FALSE(pco::compute(makearray(same, 3, 3), position("Euclidean"), 2, r, nullptr, mixed));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No positive eigenvalues: the distances give no axes"});
  EXPECT_EQ(r.M, 99) << "the results are untouched";
  // A failing measure shows its own message only.
  scripted().clear();
  const std::vector<double> gaps = {1, MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, 3, 4};
  EXPECT_FALSE(pco::compute(makearray(gaps, 2, 3), position("Euclidean"), 2, r, nullptr, mixed));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Matrix contains pairs of rows with no common known values"});
  EXPECT_EQ(r.M, 99);
}

// The passes that build and centre the matrix before the decomposition take seconds on thousands
// of rows: each asks to stop, and a stop asked at its first question ends it there, nothing kept.
TEST(Pco, AStopAskedAtOnceEndsTheMatrixPasses)
{
  const int M = 300;
  TarrayDD carr = newmatrix(M, M);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) carr[i][j] = std::abs(i - j) + 0.5 * ((i * j) % 7) * (i != j);
  {
    int asked = 0;
    pco::Result r;
    bool failed = true;
    EXPECT_FALSE(pco::decompose(carr, 2, 2, r, [&](double) { return ++asked, false; }, &failed));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(failed);
    EXPECT_EQ(r.M, 0);
  }
  {
    int asked = 0;
    TarrayDD A = carr;
    EXPECT_FALSE(pco::transform(A, M, [&] { return ++asked, false; }));
    EXPECT_EQ(asked, 1);
    // Going on, the same centring as without asking.
    TarrayDD B = carr, C = carr;
    EXPECT_TRUE(pco::transform(B, M, [] { return true; }));
    EXPECT_TRUE(pco::transform(C, M));
    EXPECT_EQ(B, C);
  }
}

} // namespace
