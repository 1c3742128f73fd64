// The chi-square test of a table and its residual grid against R's chisq.test (statistic, df, p,
// expected, Pearson and standardized residuals), the Monte Carlo p values against R's simulated
// ones, the goodness of fit, the checks of the counts, and the report texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "analyses/association/contingency.h"
#include "contingencycases.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "onebased.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace {

using namespace contingency;

Tmyarray makearray(int rows, int cols, const std::vector<double>& values)
{
  Tmyarray a;
  a.numrows = rows;
  a.numcolumns = cols;
  a.arr = newmatrix(rows, cols);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) a.arr[i][j] = values[static_cast<std::size_t>((i - 1) * cols + j - 1)];
  for (int j = 1; j <= cols; ++j) a.colnames << QStringLiteral("c%1").arg(j);
  for (int i = 1; i <= rows; ++i) a.rownames << QStringLiteral("r%1").arg(i);
  return a;
}

Tmyarray casearray(const ContingencyCase& c) { return makearray(c.rows, c.cols, std::vector<double>(c.counts.begin(), c.counts.end())); }

double cellvalue(const CellGrid& g, int r, int c)
{
  double v = 0;
  EXPECT_TRUE(parsenumber(g.cell(r, c).toStdString(), '.', v)) << g.cell(r, c).toStdString();
  return v;
}

class Contingency : public ::testing::Test {
protected:
  void SetUp() override { numberSettings().decimalSeparator = '.'; }
};

TEST_F(Contingency, ChiSquareAndResidualsMatchChisqTest)
{
  for (const ContingencyCase& c : kContingencyCases) {
    SCOPED_TRACE(c.name);
    const TarrayII t = casetable(c);
    const TableTest r = tabletest(t, c.rows, c.cols);
    EXPECT_NEAR(r.chisq, c.chisq, 1e-8 * c.chisq);
    EXPECT_EQ(r.df, c.df);
    EXPECT_NEAR(r.p, c.chisqp, 2e-7 * c.chisqp + 1e-14); // the library's GAMMQ stops at a relative 3e-7
    double n = 0;
    for (int v : c.counts) n += v;
    EXPECT_NEAR(r.cramrv, std::sqrt(c.chisq / (n * (std::min(c.rows, c.cols) - 1))), 1e-9);
    EXPECT_NEAR(r.ccc, std::sqrt(c.chisq / (c.chisq + n)), 1e-9);

    const Tmyarray a = casearray(c);
    CellGrid g;
    for (int kind = 0; kind < 4; ++kind) {
      filltable(g, a, t, false, kind);
      ASSERT_EQ(g.rows(), c.rows + 1);
      ASSERT_EQ(g.cols(), c.cols + 1);
      EXPECT_EQ(g.cell(0, c.cols), QStringLiteral("c%1").arg(c.cols));
      EXPECT_EQ(g.cell(c.rows, 0), QStringLiteral("r%1").arg(c.rows));
      for (int i = 1; i <= c.rows; ++i)
        for (int j = 1; j <= c.cols; ++j) {
          const std::size_t k = static_cast<std::size_t>((i - 1) * c.cols + j - 1);
          const double e = c.expected[k];
          const double want = kind == 0 ? c.counts[k] - e : kind == 1 ? c.pearson[k] : kind == 2 ? c.stdres[k] : e;
          EXPECT_NEAR(cellvalue(g, i, j), want, 5e-5 * std::max(1.0, std::fabs(want))) << kind << " " << i << "," << j;
        }
    }
  }
}

TEST_F(Contingency, TheTwoByTwoExampleAsReported)
{
  const TarrayII t = maketable(2, 2, {10, 20, 30, 40});
  const TableTest r = tabletest(t, 2, 2);
  MonteCarlo mc;
  mc.p = 0.38;
  ExactShown exact{ExactShown::Done, 0.504475769851628, {}};
  EXPECT_EQ(tablereport(2, 2, r, mc, exact),
            QStringLiteral("<p align=\"center\"><b>Chi squared</b></p><br><p align=\"left\"><b>Rows, columns:</b><ind x=\"110\">2, 2"
                           "<ind x=\"200\"><b>Degrees freedom:</b><ind x=\"310\">1<br>"
                           "<b>Chi<sup>2</sup>:</b><ind x=\"110\">0.79365<ind x=\"200\"><b><i>p</i> (no assoc.):</b><ind x=\"310\">0.373<br>"
                           "<b>Monte Carlo <i>p</i> :</b><ind x=\"110\">0.38</p><br><hr><br>"
                           "<p align=\"center\"><b>Fisher\u00b4s exact</b></p><br>"
                           "<p align=\"left\"><b><i>p</i> (no assoc.):</b><ind x=\"110\">0.50448</p><hr><br>"
                           "<p align=\"center\"><b>Other statistics</b></p><br>"
                           "<p align=\"left\"><b>Cramer\u00b4s <i>V</i> :</b><ind x=\"110\">0.089087"
                           "<ind x=\"200\"><b>Contingency <i>C</i> :</b><ind x=\"310\">0.088736</p>"));
  // A failed exact test and a Monte Carlo test that could not be made: never a number that is not
  // one.
  mc.fault = 3;
  exact.state = ExactShown::Failed;
  QString s = tablereport(2, 2, r, mc, exact);
  EXPECT_TRUE(s.contains("<b>Monte Carlo <i>p</i> :</b><ind x=\"110\">Not available</p>"));
  EXPECT_TRUE(s.contains("<p align=\"center\"><b>Fisher\u00b4s exact</b></p><br><p align=\"left\">Not available</p><hr><br>"));
  EXPECT_FALSE(s.contains("-1"));
  exact.reason = exactfailurereason(QStringLiteral("Fisher exact test timed out after 60 seconds"));
  EXPECT_TRUE(tablereport(2, 2, r, mc, exact).contains("<p align=\"left\">Not available: the test ran past its time limit</p>"));
  exact.reason = exactfailurereason(QStringLiteral("Exact: Table is too large"));
  EXPECT_TRUE(tablereport(2, 2, r, mc, exact).contains("Not available: the table is too large for the exact test</p>"));

  CellGrid g;
  const Tmyarray a = makearray(2, 2, {10, 20, 30, 40});
  const char* want[] = {"-2", "-0.57735", "-0.89087", "12"};
  for (int kind = 0; kind < 4; ++kind) {
    filltable(g, a, t, false, kind);
    EXPECT_EQ(g.cell(1, 1), QString::fromLatin1(want[kind]));
  }
}

TEST_F(Contingency, EmptyRowsSingleLinesAndEmptyTables)
{
  // An empty row counts as absent in df and adds nothing; its residuals have no expectation.
  const TarrayII zero = maketable(3, 2, {10, 20, 0, 0, 30, 40});
  const TableTest r = tabletest(zero, 3, 2);
  EXPECT_EQ(r.df, 1);
  EXPECT_NEAR(r.chisq, 0.793650793650794, 1e-8);
  EXPECT_EQ(montecarl(zero, 3, 2, r.chisq, 99).fault, 3);
  EXPECT_EQ(montecarlmessage(3), QStringLiteral("Error in Monte Carlo: zero row total"));
  EXPECT_EQ(montecarl(maketable(2, 3, {1, 0, 2, 3, 0, 4}), 2, 3, 0, 99).fault, 4);
  EXPECT_EQ(montecarlmessage(4), QStringLiteral("Error in Monte Carlo: zero column total"));
  EXPECT_EQ(montecarl(maketable(2, 2, {10000, 10000, 10000, 1}), 2, 2, 0, 99).fault, 5);
  EXPECT_EQ(montecarlmessage(5), QStringLiteral("Error in Monte Carlo: total count > 30000"));
  CellGrid g;
  const Tmyarray a = makearray(3, 2, {10, 20, 0, 0, 30, 40});
  filltable(g, a, zero, false, 0);
  EXPECT_EQ(g.cell(2, 1), QStringLiteral("0"));
  for (int kind : {1, 2}) {
    filltable(g, a, zero, false, kind);
    EXPECT_EQ(g.cell(2, 2), QStringLiteral("N/A"));
    EXPECT_NE(g.cell(1, 1), QStringLiteral("N/A"));
  }

  // One row or one column: df 0, p 1, V 0, and no Monte Carlo test, without a message.
  for (const auto& [rows, cols] : {std::pair{1, 3}, std::pair{3, 1}}) {
    const TarrayII t = maketable(rows, cols, {4, 5, 6});
    const TableTest s = tabletest(t, rows, cols);
    EXPECT_EQ(s.df, 0);
    EXPECT_EQ(s.p, 1);
    EXPECT_EQ(s.cramrv, 0);
    const MonteCarlo mc = montecarl(t, rows, cols, s.chisq, 99);
    EXPECT_TRUE(mc.fault == 1 || mc.fault == 2);
    EXPECT_TRUE(montecarlmessage(mc.fault).isEmpty());
  }
  // An empty table: nothing to test, and no division by zero anywhere.
  const TarrayII empty = maketable(2, 2, {0, 0, 0, 0});
  const TableTest e = tabletest(empty, 2, 2);
  EXPECT_EQ(e.chisq, 0);
  EXPECT_EQ(e.p, 1);
  filltable(g, makearray(2, 2, {0, 0, 0, 0}), empty, false, 3);
  EXPECT_EQ(g.cell(1, 1), QStringLiteral("N/A"));
}

TEST_F(Contingency, MonteCarloPValuesAgreeWithSimulatedOnes)
{
  seedPlatformRandom(11);
  const ContingencyCase* t33 = nullptr;
  for (const ContingencyCase& c : kContingencyCases)
    if (std::string(c.name) == "t33") t33 = &c;
  ASSERT_NE(t33, nullptr);
  const TarrayII t = casetable(*t33);
  const double chisq = tabletest(t, 3, 3).chisq;
  // Within 4 standard errors of 20000 replicates.
  const double p = montecarl(t, 3, 3, chisq, 20000).p;
  EXPECT_NEAR(p, kT33SimulatedP, 4 * std::sqrt(kT33SimulatedP * (1 - kT33SimulatedP) / 20000));
  // No replicates: p = 1; a negative count is read as 0 by the window.
  EXPECT_EQ(montecarl(t, 3, 3, chisq, 0).p, 1);

  const TarrayD obs = onebased(kFitObserved), ex = onebased(kFitExpected);
  const int n = static_cast<int>(kFitObserved.size());
  const Fit f = fittest(obs, ex, n);
  EXPECT_NEAR(f.chisq, kFitChisq, 1e-12);
  EXPECT_EQ(f.df, n - 1);
  EXPECT_NEAR(f.p, kFitP, 2e-7 * kFitP);
  const double q = montecarl_exp(obs, ex, n, f.chisq, 20000).p;
  EXPECT_NEAR(q, kFitSimulatedP, 4 * std::sqrt(kFitSimulatedP * (1 - kFitSimulatedP) / 20000));
  EXPECT_EQ(montecarl_exp(obs, ex, n, f.chisq, 0).p, 1);
}

// Both Monte Carlo tests stop when asked, before any table or later, and give no p then; asked and
// never stopped they give the p they give unasked.
TEST_F(Contingency, MonteCarloTestsStopWhenAsked)
{
  const TarrayII t = maketable(2, 3, {10, 20, 30, 40, 5, 12});
  const TarrayD obs = onebased(kFitObserved), ex = onebased(kFitExpected);
  const int n = static_cast<int>(kFitObserved.size());
  const std::function<MonteCarlo(const std::function<bool(double)>&)> tests[] = {
      [&](const std::function<bool(double)>& k) { return montecarl(t, 2, 3, 3.5, 999, k); },
      [&](const std::function<bool(double)>& k) { return montecarl_exp(obs, ex, n, kFitChisq, 999, k); },
  };
  for (const auto& test : tests) {
    seedPlatformRandom(11);
    const MonteCarlo unasked = test({});
    int questions = 0;
    seedPlatformRandom(11);
    const MonteCarlo asked = test([&](double f) {
      ++questions;
      return f >= 0 && f < 1;
    });
    EXPECT_FALSE(asked.stopped);
    EXPECT_EQ(asked.p, unasked.p);
    EXPECT_EQ(questions, 999);
    for (const int stopat : {0, 500}) {
      int k = 0;
      EXPECT_TRUE(test([&](double) { return k++ < stopat; }).stopped) << stopat;
    }
  }
}

TEST_F(Contingency, GoodnessOfFitRowsThatExpectNothing)
{
  // A row expecting nothing and observing nothing is left out; one that observes a count makes
  // the fit impossible: an infinite statistic, p = 0, and no simulated sample reaches it.
  const TarrayD obs = onebased({5, 0, 7, 8}), ex = onebased({6, 0, 7, 7});
  const Fit left = fittest(obs, ex, 4);
  EXPECT_NEAR(left.chisq, 1.0 / 6 + 1.0 / 7, 1e-12);
  EXPECT_EQ(left.df, 3);
  const TarrayD seen = onebased({5, 2, 7, 6});
  const Fit impossible = fittest(seen, ex, 4);
  EXPECT_TRUE(std::isinf(impossible.chisq));
  EXPECT_EQ(impossible.p, 0);
  seedPlatformRandom(3);
  EXPECT_EQ(montecarl_exp(seen, ex, 4, impossible.chisq, 99).p, 0.01);
  const QString report = fitreport(4, 2, impossible, MonteCarlo{0.01, 0});
  EXPECT_TRUE(report.contains("<b>Chi<sup>2</sup>:</b><ind x=\"110\">not computable<ind x=\"200\"><b><i>p</i> (no assoc.):</b><ind x=\"310\">0<br>"));
  EXPECT_FALSE(report.contains("Fisher"));
  EXPECT_FALSE(report.contains("Other statistics"));
  // Nothing expected at all, or more counts than the table test allows: no Monte Carlo test.
  EXPECT_EQ(montecarl_exp(seen, onebased({0, 0, 0, 0}), 4, HUGE_VAL, 99).fault, 1);
  EXPECT_EQ(montecarl_exp(onebased({20000, 10001}), onebased({15000, 15001}), 2, 0, 99).fault, 5);
  EXPECT_EQ(montecarl_exp(onebased({20000, 10000}), onebased({15000, 15000}), 2, 0, 9).fault, 0);

  // Untruncated observed values in the statistic, their truncations as the simulated size.
  const Fit frac = fittest(onebased({3.7, 0.2}), onebased({2, 2}), 2);
  EXPECT_NEAR(frac.chisq, (1.7 * 1.7 + 1.8 * 1.8) / 2, 1e-12);
  // One category: df 0, p 1.
  EXPECT_EQ(fittest(onebased({4}), onebased({3}), 1).p, 1);

  CellGrid g;
  const Tmyarray a = makearray(2, 2, {5, 4, 3, 0});
  filltable(g, a, counttable(a), true, 0);
  EXPECT_EQ(g.cell(1, 1), QStringLiteral("1"));
  EXPECT_EQ(g.cell(1, 2), QStringLiteral("0"));
  filltable(g, a, counttable(a), true, 1);
  EXPECT_EQ(g.cell(1, 1), QStringLiteral("0.5"));
  EXPECT_EQ(g.cell(2, 1), QStringLiteral("N/A"));
  for (int kind : {2, 3}) {
    filltable(g, a, counttable(a), true, kind);
    EXPECT_EQ(g.cell(1, 1), QStringLiteral("N/A"));
    EXPECT_EQ(g.cell(1, 2), QStringLiteral("N/A"));
  }
}

TEST_F(Contingency, CountsMustBeWholeAndNotNegative)
{
  struct Case {
    std::vector<double> values; // 2 x 2: rows (observed, expected) in fit mode
    bool fit;
    const char* message; // empty: usable
  };
  const std::vector<Case> cases = {
      {{3, 1, 4, 0}, false, ""},
      {{3.7, 1, 4, 0}, false, "Counts must be non-negative integers"},
      {{3, 1, -4, 0}, false, "Counts must be non-negative integers"},
      {{3, 1, 4, 3e12}, false, "Count too large"},
      {{3, 1.5, 4, 2.5}, true, ""},
      {{3.5, 1.5, 4, 2.5}, true, "Counts must be non-negative integers"},
      {{-3, 1.5, 4, 2.5}, true, "Counts must be non-negative integers"},
      {{3, 1.5, 4, -2.5}, true, "Expected values must not be negative"},
  };
  for (const Case& c : cases) {
    const Tmyarray a = makearray(2, 2, c.values);
    EXPECT_EQ(checkcounts(a, c.fit), QString::fromLatin1(c.message)) << c.values[0] << " " << c.fit;
  }
  // Truncation toward zero for the table.
  const TarrayII t = counttable(makearray(1, 2, {2.9, 0.2}));
  EXPECT_EQ(t[1][1], 2);
  EXPECT_EQ(t[1][2], 0);
}

} // namespace
