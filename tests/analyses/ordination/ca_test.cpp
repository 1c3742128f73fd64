// Correspondence analysis against MASS::corresp (vegan::cca agrees) on the dune data, the
// symmetry of a table and its transpose, and the tables that are refused or carry no inertia.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ScriptedDialogs.h"
#include "analyses/ordination/ca.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "ordination/ca.inc"
#include "ordination/pco.inc"

namespace {

TarrayDD table(const std::vector<double>& data, int M, int N, bool transpose = false)
{
  TarrayDD x = transpose ? newmatrix(N, M) : newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) (transpose ? x[j][i] : x[i][j]) = data[static_cast<std::size_t>((i - 1) * N + j - 1)];
  return x;
}

// Equal up to the sign of each of the first three axes.
void expectcoords(const TarrayDD& got, const std::vector<double>& want, int n)
{
  for (int k = 1; k <= 3; ++k) {
    const double sign = got[1][k] * want[static_cast<std::size_t>(k - 1)] < 0 ? -1 : 1;
    for (int i = 1; i <= n; ++i)
      EXPECT_NEAR(sign * got[i][k], want[static_cast<std::size_t>((i - 1) * 3 + k - 1)], 1e-9) << "row " << i << " axis " << k;
  }
}

TEST(Correspondence, DuneAndItsTransposeAgreeWithThePeer)
{
  for (bool transpose : {false, true}) {
    SCOPED_TRACE(transpose ? "transposed" : "as it is");
    ca::Result r;
    const TarrayDD x = table(kDune, 20, 30, transpose);
    ASSERT_EQ(ca::compute(x, transpose ? 30 : 20, transpose ? 20 : 30, r), ca::Outcome::Ok);
    ASSERT_EQ(r.it, 20);
    double total = 0;
    for (int k = 1; k < r.it; ++k) {
      EXPECT_NEAR(r.w[k] * r.w[k], kCaEig[static_cast<std::size_t>(k - 1)], 1e-12);
      total += kCaEig[static_cast<std::size_t>(k - 1)];
    }
    EXPECT_NEAR(r.inertia, total, 1e-12);
    EXPECT_EQ(r.naxes, 19);
    expectcoords(transpose ? r.G : r.F, kCaRows, 20);
    expectcoords(transpose ? r.F : r.G, kCaCols, 30);
    // Standard coordinates in the other scaling: principal ones over the singular value.
    EXPECT_NEAR(ca::colscore(r, 2, 1, false) * r.w[1], ca::colscore(r, 2, 1, true), 1e-12);
    EXPECT_NEAR(ca::rowscore(r, 2, 1, true) * r.w[1], ca::rowscore(r, 2, 1, false), 1e-12);
  }
}

TEST(Correspondence, SummaryAndScoreTables)
{
  ca::Result r;
  ASSERT_EQ(ca::compute(table(kDune, 20, 30), 20, 30, r), ca::Outcome::Ok);
  Tmyarray sel;
  for (int i = 1; i <= 20; ++i) sel.rownames << QString::fromLatin1(kDuneSites[static_cast<std::size_t>(i - 1)]);
  for (int j = 1; j <= 30; ++j) sel.colnames << QString::fromLatin1(kDuneSpecies[static_cast<std::size_t>(j - 1)]);
  CellGrid sum;
  ca::fillsummary(sum, r);
  ASSERT_EQ(sum.rows(), 20);
  ASSERT_EQ(sum.cols(), 4);
  EXPECT_EQ(sum.cell(0, 2), "% of total");
  EXPECT_EQ(sum.cell(1, 1), "0.536005");
  EXPECT_EQ(sum.cell(19, 0), "19");
  EXPECT_EQ(sum.cell(19, 3), "100");
  CellGrid cols;
  ca::fillscores(cols, std::make_shared<const ca::Result>(r), sel, false, false);
  ASSERT_EQ(cols.rows(), 31);
  ASSERT_EQ(cols.cols(), 20);
  EXPECT_EQ(cols.cell(0, 19), "Axis 19");
  EXPECT_EQ(cols.cell(30, 0), "Callcusp");
  EXPECT_TRUE(cols.cell(0, 0).isEmpty());
}

struct Degenerate {
  const char* name;
  int M, N;
  std::vector<double> x;
  ca::Outcome outcome;
  const char* message; // "" for none
  int naxes;           // Ok only
};

TEST(Correspondence, DegenerateTables)
{
  const std::vector<Degenerate> cases = {
      {"all zero", 3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, ca::Outcome::Refused, "Matrix is all zero", 0},
      {"zero row", 3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 6}, ca::Outcome::Refused, "Matrix contains all-zero rows", 0},
      {"zero column", 3, 3, {1, 0, 3, 2, 0, 4, 4, 0, 6}, ca::Outcome::Refused, "Matrix contains all-zero columns", 0},
      // Proportional rows: independence, no inertia.
      {"rank one", 3, 4, {1, 2, 3, 4, 2, 4, 6, 8, 3, 6, 9, 12}, ca::Outcome::ZeroInertia, "", 0},
      // Two proportional rows leave one axis with inertia and one without.
      {"constant second axis", 3, 3, {1, 2, 3, 2, 4, 6, 5, 1, 1}, ca::Outcome::Ok, "", 1},
      {"three by three", 3, 3, {10, 2, 1, 3, 8, 2, 1, 3, 9}, ca::Outcome::Ok, "", 2},
  };
  for (const Degenerate& c : cases) {
    SCOPED_TRACE(c.name);
    scripted().clear();
    ca::Result r;
    EXPECT_EQ(ca::compute(table(c.x, c.M, c.N), c.M, c.N, r), c.outcome);
    EXPECT_EQ(scripted().messageTexts(), *c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
    if (c.outcome != ca::Outcome::Ok) continue;
    EXPECT_EQ(r.naxes, c.naxes);
    // The axis without inertia has no standard coordinates; its principal ones are zero.
    if (c.naxes < r.it - 1) {
      EXPECT_TRUE(ca::zeroaxis(r, 2));
      EXPECT_TRUE(std::isnan(ca::colscore(r, 1, 2, false)));
      EXPECT_NEAR(ca::rowscore(r, 1, 2, false), 0, 1e-12);
      // The table leaves those cells empty, and reads the scores after the caller let them go.
      CellGrid cols;
      Tmyarray sel;
      sel.colnames = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
      const QString first = QString::fromStdString(formatresult(ca::colscore(r, 1, 1, false), 6));
      ca::fillscores(cols, std::make_shared<const ca::Result>(std::move(r)), sel, false, false);
      EXPECT_EQ(cols.cell(1, 0), "a");
      EXPECT_EQ(cols.cell(1, 1), first);
      EXPECT_TRUE(cols.cell(1, 2).isEmpty());
    }
  }
}

TEST(Correspondence, PrepareRefusesNegativesAndEmptyColumnsAndFillsMeans)
{
  const double m = MISSING_VALUE;
  auto sel = [](std::vector<double> v) {
    Tmyarray a;
    a.numrows = 3;
    a.numcolumns = 3;
    a.arr = table(v, 3, 3);
    return a;
  };
  scripted().clear();
  Tmyarray neg = sel({1, 2, 3, 4, -1, 6, 7, 8, 9});
  EXPECT_FALSE(ca::prepare(neg));
  Tmyarray empty = sel({1, m, 3, 4, m, 6, 7, m, 9});
  EXPECT_FALSE(ca::prepare(empty));
  EXPECT_EQ(scripted().messageTexts(), (QStringList{"Matrix contains negative values", "A column holds no values"}));
  // A row whose only known cell is 0 is accepted: its missing cells take positive means.
  Tmyarray ok = sel({0, m, m, 4, 2, 6, 7, 8, 9});
  scripted().clear();
  ASSERT_TRUE(ca::prepare(ok));
  EXPECT_DOUBLE_EQ(ok.arr[1][2], 5);
  EXPECT_DOUBLE_EQ(ok.arr[1][3], 7.5);
  ca::Result r;
  EXPECT_EQ(ca::compute(ok.arr, 3, 3, r), ca::Outcome::Ok);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace
