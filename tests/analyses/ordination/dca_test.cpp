// Detrended correspondence analysis against vegan::decorana on the dune data (detrended with 26,
// 10 and 46 segments, and plain reciprocal averaging), the limits of the segment box, and the
// routines' behaviour on degenerate input.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/ordination/dca.h"

#include "ordination/dca.inc"
#include "ordination/pco.inc"

namespace {

TarrayDD table(const std::vector<double>& data, int M, int N)
{
  TarrayDD x = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) x[i][j] = data[static_cast<std::size_t>((i - 1) * N + j - 1)];
  return x;
}

struct PeerCase {
  const char* name;
  bool detrend;
  int spin;
  const std::vector<double>&eig, &rows, &cols;
};

TEST(Decorana, DuneAgreesWithThePeer)
{
  const PeerCase cases[] = {
      {"26 segments", true, 26, kDca26Eig, kDca26Rows, kDca26Cols},
      {"segments 2 act as 10", true, 2, kDca10Eig, kDca10Rows, kDca10Cols},
      {"segments 99 act as 46", true, 99, kDca46Eig, kDca46Rows, kDca46Cols},
      {"reciprocal averaging", false, 26, kRaEig, kRaRows, kRaCols},
  };
  for (const PeerCase& c : cases) {
    SCOPED_TRACE(c.name);
    scripted().clear();
    const decorana::Result r = decorana::compute(table(kDune, 20, 30), 20, 30, c.detrend, c.spin);
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
    ASSERT_EQ(r.naxes, 4);
    for (int k = 1; k <= 4; ++k) EXPECT_NEAR(r.eig[k], c.eig[static_cast<std::size_t>(k - 1)], 1e-6) << "axis " << k;
    // Truncated hundredths: a peer's value next to an integer may fall on either side.
    for (int k = 1; k <= 3; ++k) {
      for (int i = 1; i <= 20; ++i) {
        ASSERT_TRUE(r.hasrow[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(r.rowscore[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)], c.rows[static_cast<std::size_t>((i - 1) * 3 + k - 1)], 1)
            << "row " << i << " axis " << k;
      }
      for (int j = 1; j <= 30; ++j)
        EXPECT_NEAR(r.colscore[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)], c.cols[static_cast<std::size_t>((j - 1) * 3 + k - 1)], 1)
            << "column " << j << " axis " << k;
    }
  }
}

TEST(Decorana, SegmentNumbersOfTheSpinBox)
{
  const int cases[][2] = {{2, 14}, {10, 14}, {26, 30}, {46, 50}, {99, 50}};
  for (const auto& c : cases) EXPECT_EQ(decorana::segmentnumbers(c[0]), c[1]) << c[0];
}

TEST(Decorana, ZeroRowsAndColumnsTakeNoPart)
{
  // The dune data with an empty sample inserted as row 3 and an empty taxon as column 31.
  std::vector<double> v;
  for (int i = 0; i < 21; ++i)
    for (int j = 0; j < 31; ++j) {
      const int si = i < 2 ? i : i - 1;
      v.push_back(i == 2 || j == 30 ? 0.0 : kDune[static_cast<std::size_t>(si * 30 + j)]);
    }
  const decorana::Result r = decorana::compute(table(v, 21, 31), 21, 31, true, 26);
  ASSERT_EQ(r.naxes, 4);
  EXPECT_FALSE(r.hasrow[3]);
  EXPECT_FALSE(r.hascol[31]);
  EXPECT_NEAR(r.eig[2], kDca26Eig[1], 1e-6);
  EXPECT_NEAR(r.rowscore[1][4], kDca26Rows[3 * 2], 1); // sample 3 of the data is row 4 now
  EXPECT_NEAR(r.colscore[2][30], kDca26Cols[29 * 3 + 1], 1);
}

TEST(Decorana, CutupOfEqualScoresAndSmoothingOfEmptyProfiles)
{
  TarrayD x = newvector(4);
  for (int i = 1; i <= 4; ++i) x[i] = 0.37;
  TarrayI ix(5, 0);
  decorana::CUTUP(x, ix, 4, 30);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(ix[i], 15);
  // Spread scores use segment numbers 3..MK-2 only.
  x[1] = -2, x[2] = 0, x[3] = 1, x[4] = 5;
  decorana::CUTUP(x, ix, 4, 14);
  EXPECT_EQ(ix[1], 3);
  EXPECT_EQ(ix[4], 12);
  EXPECT_GE(ix[2], 3);
  EXPECT_LE(ix[3], 12);

  // A profile with a zero keeps being smoothed; a positive one stops after three passes.
  TarrayD z = newvector(5);
  const double start[] = {0, 4, 0, 0, 0, 4};
  for (int k = 1; k <= 5; ++k) z[k] = start[k];
  decorana::SMOOTH(z, 5);
  for (int k = 1; k <= 5; ++k) EXPECT_GT(z[k], 0);
  TarrayD flat = newvector(5);
  for (int k = 1; k <= 5; ++k) flat[k] = 2;
  decorana::SMOOTH(flat, 5);
  for (int k = 1; k <= 5; ++k) EXPECT_DOUBLE_EQ(flat[k], 2);
}

TEST(Decorana, DegenerateTablesFailAnAxisInsteadOfDividingByZero)
{
  // Two blocks without a shared taxon: the first axis separates them perfectly (eigenvalue 1,
  // normalised without rescaling); the second still works.
  const std::vector<double> blocks = {3, 2, 0, 0, 1, 4, 0, 0, 0, 0, 2, 5, 0, 0, 3, 1, 2, 2, 0, 0};
  scripted().clear();
  decorana::Result r = decorana::compute(table(blocks, 5, 4), 5, 4, true, 26);
  EXPECT_GE(r.naxes, 1);
  EXPECT_NEAR(r.eig[1], 1, 1e-6);

  // Every sample holds the same proportions: no axis at all.
  const std::vector<double> same = {1, 2, 3, 2, 4, 6, 3, 6, 9, 1, 2, 3};
  scripted().clear();
  r = decorana::compute(table(same, 4, 3), 4, 3, true, 26);
  EXPECT_EQ(r.naxes, 0);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Eigenanalysis failed for axis 1"});
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(r.rowscore[1][static_cast<std::size_t>(i)], 0);
}

} // namespace

namespace {

TEST(Decorana, QuikinKeepsPositiveCellsAndRefusesWhatDoesNotFit)
{
  // dcarr is taxa by samples: sample 2 has no positive cell, taxon 3 none at all.
  TarrayDD d = newmatrix(3, 3);
  d[1][1] = 2, d[2][1] = -1, d[1][3] = 1, d[2][3] = 4;
  decorana::Condensed c;
  scripted().clear();
  ASSERT_TRUE(decorana::QUIKIN(d, 3, 3, 3, c));
  EXPECT_EQ(c.MI, 2);
  EXPECT_EQ(c.N, 2);
  EXPECT_EQ(c.INFLAG[2], 3);
  EXPECT_EQ(c.IEND[2] - c.IX4[2] + 1, 2);
  EXPECT_FALSE(decorana::QUIKIN(d, 3, 3, 2, c));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No more space for data"});
}

} // namespace

namespace {

TEST(Decorana, TheScaleOfTheTableChangesNoScore)
{
  // Totals of values near 1e300 overflowed and values near 1e-300 or subnormal ones vanished:
  // the scores came out not-a-number and were shown as -2147483648. Scaled by powers of two (and
  // the smallest subnormal, whose multiples are exact) the table gives the very same result.
  const std::vector<double> base = {3, 2, 0, 1, 1, 4, 2, 0, 0, 1, 2, 5, 2, 0, 3, 1, 4, 2, 1, 3};
  scripted().clear();
  const decorana::Result want = decorana::compute(table(base, 5, 4), 5, 4, true, 26);
  ASSERT_EQ(want.naxes, 4);
  for (const double f : {std::ldexp(1.0, 997), std::ldexp(1.0, -1000), 5e-324}) {
    SCOPED_TRACE(f);
    std::vector<double> v;
    for (double b : base) v.push_back(b * f);
    const decorana::Result r = decorana::compute(table(v, 5, 4), 5, 4, true, 26);
    EXPECT_EQ(r.naxes, 4);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(r.eig[k], want.eig[k]) << k;
    EXPECT_EQ(r.rowscore, want.rowscore);
    EXPECT_EQ(r.colscore, want.colscore);
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace
