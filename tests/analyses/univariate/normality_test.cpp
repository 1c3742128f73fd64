// The normality table: values against R and scipy, the colouring of p cells, samples that cannot
// be tested, and the Monte Carlo p values on the library stream.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/univariate/normality.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "samplecolumns.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "univariate/univariate.inc"

namespace {

double number(const QString& text)
{
  double v = 0;
  EXPECT_TRUE(parsenumber(text.toStdString(), '.', v)) << text.toStdString();
  return v;
}

// Four significant digits.
void expectnear4(const QString& cell, double want, const char* what)
{
  EXPECT_NEAR(number(cell), want, 6e-4 * std::fabs(want) + 1e-300) << what << ": " << cell.toStdString();
}

const QColor antiquewhite = QColor::fromRgba(0xFFFAEBD7), white = QColor::fromRgba(0xFFFFFFFF);

TEST(NormalityTable, AgreesWithRAndScipyAndColoursSignificantP)
{
  Tcolumns cols;
  for (const NormalCase& c : kNormal) addsample(cols, QString::fromLatin1(c.name), c.x);
  CellGrid grid;
  setrandomseed(-2);
  normality::fillnormalitygrid(grid, cols, 999);
  ASSERT_EQ(grid.rows(), 13);
  ASSERT_EQ(grid.cols(), 3);
  const QStringList labels = {"N", "Shapiro-Wilk W", "  p(normal)", "Anderson-Darling A", "  p(normal)",
                              "  p(Monte Carlo)", "Lilliefors L", "  p(normal)", "  p(Monte Carlo)",
                              "Jarque-Bera JB", "  p(normal)", "  p(Monte Carlo)"};
  for (int r = 1; r <= 12; ++r) EXPECT_EQ(grid.cell(r, 0), labels[r - 1]);
  for (int i = 1; i <= 2; ++i) {
    const NormalCase& c = kNormal[i - 1];
    EXPECT_EQ(grid.cell(0, i), QString::fromLatin1(c.name));
    EXPECT_EQ(grid.cell(1, i), QString::number(c.x.size()));
    expectnear4(grid.cell(2, i), c.w, "W");
    expectnear4(grid.cell(3, i), c.pw, "p of W");
    expectnear4(grid.cell(4, i), c.a2, "A2");
    expectnear4(grid.cell(5, i), c.pa, "p of A2");
    expectnear4(grid.cell(7, i), c.lillieD, "Lilliefors D");
    expectnear4(grid.cell(10, i), c.jb, "JB");
    expectnear4(grid.cell(11, i), c.pjb, "p of JB");
    for (int r : {6, 9, 12}) {
      const double p = number(grid.cell(r, i));
      EXPECT_GE(p, 1.0 / 1000);
      EXPECT_LE(p, 1.0);
    }
  }
  // N1 looks normal, N2 (skewed) does not: every p cell of N2 is marked, none of N1.
  for (int r : {3, 5, 6, 8, 9, 11, 12}) {
    EXPECT_EQ(grid.background(r, 1), white) << r;
    EXPECT_EQ(grid.background(r, 2), antiquewhite) << r;
  }
  EXPECT_FALSE(grid.background(2, 2).isValid()) << "statistics are not coloured";
}

TEST(NormalityTable, SamplesThatCannotBeTestedShowOnlyTheirName)
{
  // Two distinct values are not reported as W = 1 and p = 1; equal values and no values neither.
  Tcolumns cols;
  addsample(cols, "two", {1.5, 2.5});
  addsample(cols, "equal", {4, 4, 4, 4});
  addsample(cols, "empty", {MISSING_VALUE, MISSING_VALUE});
  addsample(cols, "three", {1, 2, 4});
  CellGrid grid;
  normality::fillnormalitygrid(grid, cols, 99);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FALSE(grid.cell(0, i).isEmpty());
    for (int r = 1; r <= 12; ++r) EXPECT_TRUE(grid.cell(r, i).isEmpty()) << i << " " << r;
  }
  EXPECT_EQ(grid.cell(1, 4), "3");
  EXPECT_FALSE(grid.cell(2, 4).isEmpty());
}

TEST(NormalityTable, MonteCarloFollowsTheStreamAndZeroReplicatesGivePOne)
{
  Tcolumns cols;
  addsample(cols, "N1", kNormal[0].x);
  addsample(cols, "N2", kNormal[1].x);
  CellGrid first, again, recomputed;
  setrandomseed(-2);
  normality::fillnormalitygrid(first, cols, 199);
  setrandomseed(-2);
  normality::fillnormalitygrid(again, cols, 199);
  normality::fillnormalitygrid(recomputed, cols, 199);
  bool moved = false;
  for (int r = 1; r <= 12; ++r) {
    EXPECT_EQ(first.cell(r, 1), again.cell(r, 1));
    if (r == 6 || r == 9 || r == 12) moved = moved || first.cell(r, 1) != recomputed.cell(r, 1);
    else EXPECT_EQ(first.cell(r, 1), recomputed.cell(r, 1)) << "only Monte Carlo p values change";
  }
  EXPECT_TRUE(moved);

  CellGrid none;
  normality::fillnormalitygrid(none, cols, 0);
  for (int i = 1; i <= 2; ++i)
    for (int r : {6, 9, 12}) EXPECT_EQ(none.cell(r, i), "1");
}

// Asked after every Monte Carlo replicate, with the samples done in fractions, the tests stop at
// the replicate where they are told to: the samples done before keep their results, as they come
// from an uninterrupted run.
TEST(NormalityTable, AStopIsSeenAfterTheNextReplicate)
{
  std::vector<Tcolumn> samples(3);
  for (int i = 0; i < 3; ++i) {
    samples[static_cast<std::size_t>(i)].name = QStringLiteral("N%1").arg(i + 1);
    samples[static_cast<std::size_t>(i)].vec = TarrayD(1, 0.0);
    for (double v : kNormal[static_cast<std::size_t>(i % 2)].x) samples[static_cast<std::size_t>(i)].vec.push_back(v);
  }
  setrandomseed(-2);
  const std::vector<normality::Result> whole = normality::testsamples(samples, 199);
  ASSERT_EQ(whole.size(), 3u);
  for (const double stopat : {0.5, 1.2, 2.9}) {
    SCOPED_TRACE(stopat);
    int asked = 0;
    double last = 0;
    setrandomseed(-2);
    const std::vector<normality::Result> part = normality::testsamples(samples, 199, [&](double done) {
      ++asked;
      EXPECT_GE(done, last) << "never backwards";
      last = done;
      return done < stopat;
    });
    ASSERT_EQ(part.size(), static_cast<std::size_t>(stopat));
    EXPECT_LT(last - stopat, 1.0 / (3 * 199) + 1e-12) << "stopped at the next replicate";
    for (std::size_t i = 0; i < part.size(); ++i) EXPECT_EQ(part[i].pamc, whole[i].pamc);
    EXPECT_GT(asked, 100);
  }
}

} // namespace

namespace {

// The tests do not depend on the scale: a sample near the limit of the range gives the
// statistics of the same sample scaled down by a power of two, and Monte Carlo p values from
// finite comparisons.
TEST(NormalityTable, ValuesNearTheRangeLimitGiveTheStatisticsOfTheScaledSample)
{
  const std::vector<std::vector<double>> samples = {
      {1e308, -1e308, 1.5e308, -1.7e308, 0.3e308, 1.1e308, -0.2e308, 0.9e308},   // the range overflows
      {1.5e308, 1.6e308, 1.7e308, 1.65e308, 1.55e308, 1.52e308, 1.68e308},         // the sum overflows
      {-1.7e308, 1.7e308, 0, 1, 2, 3, 5, 8},                                        // huge and ordinary
      {1e-310, 2e-310, 3e-310, 5e-310, 8e-310, 1.3e-309, 2.1e-309},                  // squares vanish
  };
  for (const auto& values : samples) {
    SCOPED_TRACE(values[0]);
    const int shift = std::fabs(values[0]) > 1 ? -60 : 1060;
    std::vector<double> scaled;
    for (double v : values) scaled.push_back(std::ldexp(v, shift));
    Tcolumns big, small;
    addsample(big, QStringLiteral("big"), values);
    addsample(small, QStringLiteral("small"), scaled);
    setrandomseed(-2);
    const normality::Result r = normality::testsample(*big.columnlist[0], 99);
    setrandomseed(-2);
    const normality::Result s = normality::testsample(*small.columnlist[0], 99);
    ASSERT_TRUE(r.testable);
    ASSERT_TRUE(s.testable);
    const std::pair<double, double> pairs[] = {{r.w, s.w},   {r.pw, s.pw},     {r.a2, s.a2}, {r.pa, s.pa},
                                               {r.pamc, s.pamc}, {r.l, s.l},   {r.pl, s.pl}, {r.plmc, s.plmc},
                                               {r.jb, s.jb}, {r.pjb, s.pjb}, {r.pjbmc, s.pjbmc}};
    for (const auto& [got, want] : pairs) {
      EXPECT_TRUE(std::isfinite(got));
      EXPECT_NEAR(got, want, 1e-12 * std::fabs(want));
    }
    EXPECT_GT(r.w, 0);
    EXPECT_LE(r.w, 1);
    // The p of a Monte Carlo test lies above its floor of 1 / (nsim + 1) here.
    EXPECT_GT(r.pjbmc, 0.011);
  }
}

} // namespace
