// Multiple, multivariate and multivariate multiple regression against R's lm, manova, anova.mlm
// and car::Anova on mtcars; the generalized linear model against glm for every family and link;
// the statistics that are the program's own (MSE, overall R^2, the log likelihood) by hand; and
// the refusals and the degenerate fits (exact fits, singular matrices, Wilks' lambda 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ScriptedDialogs.h"
#include "analyses/regression/glim.h"
#include "analyses/regression/linmultimulti.h"
#include "analyses/regression/linmultiple.h"
#include "analyses/shared/linmultivar.h"
#include "analyses/shared/lsqcore.h"
#include "graphics/grcontext.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "onebased.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "regression/linmod_peer.h"
#include "regression/missing_peer.h"
#include "regression/multireg_peer.h"

namespace {

constexpr int kRows = 32;

// A selection record of the given columns (equal lengths), named as given.
Tmyarray selection(const std::vector<std::vector<double>>& cols, const QStringList& names)
{
  Tmyarray a;
  a.numcolumns = static_cast<int>(cols.size());
  a.numrows = static_cast<int>(cols[0].size());
  a.arr = newmatrix(a.numrows, a.numcolumns);
  for (int j = 1; j <= a.numcolumns; ++j)
    for (int i = 1; i <= a.numrows; ++i) a.arr[i][j] = cols[j - 1][i - 1];
  a.colnames = names;
  for (int i = 1; i <= a.numrows; ++i) {
    a.rownames << QString::number(i);
    a.rowsymbols << QStringLiteral("Dot");
  }
  a.rowcolors.assign(static_cast<std::size_t>(a.numrows) + 1, 0xFF000000u);
  return a;
}

std::vector<double> col(const double (&v)[kRows]) { return std::vector<double>(v, v + kRows); }

QString g(double x, int digits) { return QString::fromStdString(formatgeneral(x, digits)); }

// Relative agreement with a peer's value.
void near(double got, double want, double rel, const char* what)
{
  EXPECT_NEAR(got, want, rel * std::max(1e-300, std::abs(want))) << what;
}

class Multireg : public ::testing::Test {
protected:
  void SetUp() override { scripted().clear(); }
};

// --- Multiple regression -------------------------------------------------------------------------

TEST_F(Multireg, MultipleRegressionAgreesWithLm)
{
  const Tmyarray sel = selection({col(kMpg), col(kWt), col(kHp), col(kDisp)}, {"mpg", "wt", "hp", "disp"});
  linmultiple::Result r;
  ASSERT_TRUE(linmultiple::compute(sel, r));
  for (int m = 1; m <= 4; ++m) {
    const double* want = &kMultCoef[4 * (m - 1)];
    near(r.coef[m].b, want[0], 1e-10, "coefficient");
    near(r.coef[m].se, want[1], 1e-10, "standard error");
    near(r.coef[m].t, want[2], 1e-10, "t");
    near(r.coef[m].p, want[3], 1e-6, "p");
  }
  near(r.R2, kMultR2, 1e-12, "R2");
  near(r.adjR2, kMultAdjR2, 1e-12, "adjusted R2");
  near(r.F, kMultF, 1e-10, "F");
  near(r.pF, kMultP, 1e-6, "p of F");
  EXPECT_EQ(r.df1, 3);
  EXPECT_EQ(r.df2, 28);
  // The R^2 column is the squared simple correlation, not a partial statistic.
  for (int j = 1; j <= 3; ++j) near(r.r2[j + 1], kMultSimpleR2[j - 1], 1e-12, "simple r2");

  const QString rep = linmultiple::report(r);
  EXPECT_TRUE(rep.startsWith("<b>Dependent variable:</b><ind x=\"140\">mpg<br><b><i>N</i>:</b><ind x=\"140\">32<br>"));
  EXPECT_TRUE(rep.contains("<b><i>F</i></b>:<ind x=\"140\">" + g(kMultF, 5) + "<br><b>df1, df2</b>:<ind x=\"140\">3, 28<br>"));
  CellGrid grid;
  linmultiple::fillgrid(grid, r);
  ASSERT_EQ(grid.rows(), 5);
  ASSERT_EQ(grid.cols(), 6);
  EXPECT_EQ(grid.cell(0, 5), "R^2");
  EXPECT_EQ(grid.cell(1, 0), "Constant");
  EXPECT_EQ(grid.cell(1, 5), "");
  EXPECT_EQ(grid.cell(3, 0), "hp");
  EXPECT_EQ(grid.cell(3, 2), g(kMultCoef[9], 5));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Multireg, MultipleRegressionRefusals)
{
  struct Case {
    int rows, cols;
    const char* message;
  };
  const Case cases[] = {
      {4, 4, "Need more rows than columns"},   // n = p + 1
      {5, 4, ""},                              // n = p + 2: df2 = 1
      {1, 1, "Need more rows than columns"},
      {10, 1, "At least two columns required: the dependent and one independent"},
  };
  for (const Case& c : cases) EXPECT_EQ(linmultiple::refusal(c.rows, c.cols), QString::fromLatin1(c.message)) << c.rows << "x" << c.cols;

  // A constant independent duplicates the constant term.
  const std::vector<double> y{1, 3, 2, 5, 4}, x1{1, 2, 3, 4, 5}, x2{7, 7, 7, 7, 7};
  linmultiple::Result r;
  EXPECT_FALSE(linmultiple::compute(selection({y, x1, x2}, {"y", "a", "b"}), r));
  ASSERT_EQ(scripted().messageTexts().size(), 2);
  EXPECT_TRUE(scripted().messageTexts()[0].startsWith("Error in Gauss"));
  EXPECT_EQ(scripted().messageTexts()[1], "Matrix not invertible - multiple regression failed");
  scripted().clear();
  EXPECT_FALSE(linmultiple::compute(selection({x2, x1, y}, {"y", "a", "b"}), r));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"All dependent values equal - multiple regression failed"});
}

TEST_F(Multireg, AnExactFitShowsNoDivisionByZero)
{
  // y = 2 + 3 a - b exactly, at a scale where rounding leaves residuals of 1e-10 or so.
  std::vector<double> y, a, b;
  for (int i = 1; i <= 8; ++i) {
    a.push_back(1e5 * i);
    b.push_back(1e5 * ((i * i) % 7));
    y.push_back(2 + 3 * a.back() - b.back());
  }
  linmultiple::Result r;
  ASSERT_TRUE(linmultiple::compute(selection({y, a, b}, {"y", "a", "b"}), r));
  EXPECT_TRUE(r.exact);
  EXPECT_EQ(r.R2, 1);
  const QString rep = linmultiple::report(r);
  EXPECT_TRUE(rep.contains("<b><i>F</i></b>:<ind x=\"140\">not computable<br>"));
  EXPECT_TRUE(rep.contains("<b><i>p</i></b>:<ind x=\"140\">not computable<br>"));
  CellGrid grid;
  linmultiple::fillgrid(grid, r);
  EXPECT_EQ(grid.cell(2, 1), "3");
  EXPECT_EQ(grid.cell(2, 2), "0");
  EXPECT_EQ(grid.cell(2, 3), "not computable");
  EXPECT_EQ(grid.cell(2, 4), "not computable");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Multireg, ANegativeDiagonalOfTheInverseGivesNoStandardError)
{
  // Rounding can leave a diagonal entry of (X'X)^-1 below zero; its error, t and p are then not
  // computable instead of resting on the missing value.
  lsq::Fit f;
  f.n = 10;
  f.q = 2;
  f.k = 1;
  f.vfac = onebased({0.5, -1e-18});
  f.B = newmatrix(2, 1);
  f.B[1][1] = 4;
  f.B[2][1] = 2;
  f.Bs = f.B;
  f.xscale = onebased({1.0, 1.0});
  f.yscale = onebased({1.0});
  f.sse = onebased({3.0});
  f.rounding = onebased({0.0});
  const lsq::Coefficient c = lsq::coefficient(f, 2, 1, 8);
  EXPECT_EQ(c.b, 2);
  EXPECT_TRUE(ismissing(c.se) && ismissing(c.t) && ismissing(c.p));
  EXPECT_EQ(lsq::num(c.se, 5), "not computable");
  const lsq::Coefficient ok = lsq::coefficient(f, 1, 1, 8);
  EXPECT_DOUBLE_EQ(ok.se, std::sqrt(0.5 * 3 / 8));
  EXPECT_DOUBLE_EQ(ok.p, lsq::tprob(4 / ok.se, 8));
}

// --- Multivariate regression (1 independent) -----------------------------------------------------

TEST_F(Multireg, MultivariateRegressionAgreesWithManova)
{
  const Tmyarray sel = selection({col(kWt), col(kMpg), col(kHp), col(kQsec)}, {"wt", "mpg", "hp", "qsec"});
  linmultivar::Result r;
  ASSERT_TRUE(linmultivar::compute(sel, r));
  for (int j = 1; j <= 3; ++j) {
    const double* want = &kVarLines[6 * (j - 1)];
    near(r.slopes[j], want[0], 1e-10, "slope");
    near(r.errslopes[j], want[1], 1e-9, "slope error");
    near(r.intercepts[j], want[2], 1e-10, "intercept");
    near(r.errintercepts[j], want[3], 1e-9, "intercept error");
    near(r.rs[j], want[4], 1e-10, "r");
    near(r.ps[j], want[5], 1e-5, "p of r");
  }
  ASSERT_TRUE(r.tested);
  near(r.lambda, kVarWilks[0], 1e-10, "Wilks");
  near(r.F, kVarWilks[1], 1e-9, "F");
  EXPECT_EQ(r.df1, kVarWilks[2]);
  EXPECT_EQ(r.df2, kVarWilks[3]);
  near(r.preg, kVarWilks[4], 1e-6, "p(regr)");

  // The overall R^2 and MSE are the window's own: traces of the regression and residual sums of
  // squares, by hand from R's lines.
  double ssr = 0, sse = 0;
  for (int j = 1; j <= 3; ++j) {
    const double* y = j == 1 ? kMpg : j == 2 ? kHp : kQsec;
    double mean = 0;
    for (int i = 0; i < kRows; ++i) mean += y[i] / kRows;
    for (int i = 0; i < kRows; ++i) {
      const double fit = kVarLines[6 * (j - 1) + 2] + kVarLines[6 * (j - 1)] * kWt[i];
      ssr += (fit - mean) * (fit - mean);
      sse += (y[i] - fit) * (y[i] - fit);
    }
  }
  near(r.R2, ssr / (ssr + sse), 1e-10, "R2");
  near(r.MSE, sse / (3 * 30), 1e-10, "MSE");

  const QString rep = linmultivar::report(r);
  EXPECT_TRUE(rep.startsWith("<b>Overall statistics</b><br><b><i>R</i><sup>2</sup>:</b><ind x=\"100\">" + g(r.R2, 4)));
  EXPECT_TRUE(rep.contains(QStringLiteral("<b>Wilks\u00b4 lambda:</b><ind x=\"100\">") + g(kVarWilks[0], 4) + "<br>"));
  EXPECT_TRUE(rep.contains("<b>df1:</b><ind x=\"100\">3<br><b>df2:</b><ind x=\"100\">28<br>"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  CellGrid grid;
  linmultivar::filltable(grid, sel, r, linmultivar::SlopesGrid);
  ASSERT_EQ(grid.rows(), 4);
  ASSERT_EQ(grid.cols(), 7);
  EXPECT_EQ(grid.cell(0, 3), "Intercept");
  EXPECT_EQ(grid.cell(2, 0), "hp");
  EXPECT_EQ(grid.cell(2, 1), g(kVarLines[6], 5));
  linmultivar::filltable(grid, sel, r, linmultivar::PredictionsGrid);
  ASSERT_EQ(grid.rows(), kRows + 1);
  EXPECT_EQ(grid.cell(1, 1), g(kVarLines[2] + kVarLines[0] * kWt[0], 5));
}

TEST_F(Multireg, MultivariateRegressionWithOneDependentIsTheCorrelationTest)
{
  const Tmyarray sel = selection({col(kWt), col(kMpg)}, {"wt", "mpg"});
  linmultivar::Result r;
  ASSERT_TRUE(linmultivar::compute(sel, r));
  const double r2 = kVarLines[4] * kVarLines[4];
  near(r.lambda, 1 - r2, 1e-10, "lambda");
  near(r.F, r2 / (1 - r2) * 30, 1e-9, "F");
  EXPECT_EQ(g(r.preg, 5), g(r.ps[1], 5));
}

TEST_F(Multireg, MultivariateRegressionDegenerateData)
{
  const std::vector<double> x{1, 2, 3, 4, 5, 6}, y{2, 1, 4, 3, 6, 4}, line{4, 7, 10, 13, 16, 19}, flat{3, 3, 3, 3, 3, 3};
  linmultivar::Result r;
  // No spread in x: nothing is computed.
  EXPECT_FALSE(linmultivar::compute(selection({flat, y}, {"x", "y"}), r));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero variance on X"});
  scripted().clear();

  // A constant dependent: r = 0, p = 1 for it; the MANOVA fails, the rest is shown.
  ASSERT_TRUE(linmultivar::compute(selection({x, y, flat}, {"x", "y", "c"}), r));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero variance on a dependent variable, can not run MANOVA"});
  EXPECT_EQ(r.rs[2], 0);
  EXPECT_EQ(r.ps[2], 1);
  EXPECT_TRUE(linmultivar::report(r).endsWith("<b>MANOVA</b><br><b>FAILED</b>"));
  scripted().clear();

  // M = N: the lines are fitted, the MANOVA needs two more cases.
  const std::vector<double> x3{1, 2, 3}, ya{1, 3, 2}, yb{2, 2, 5};
  ASSERT_TRUE(linmultivar::compute(selection({x3, ya, yb}, {"x", "a", "b"}), r));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Need two more cases than variables for MANOVA"});
  EXPECT_FALSE(r.tested);
  EXPECT_NEAR(r.slopes[1], 0.5, 1e-12);
  scripted().clear();

  // A dependent on the line exactly: |r| = 1 gives a finite t and p 0; E is singular, so Wilks'
  // lambda is 0 and F is not computable rather than infinite.
  ASSERT_TRUE(linmultivar::compute(selection({x, y, line}, {"x", "y", "line"}), r));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_DOUBLE_EQ(r.rs[2], 1);
  EXPECT_TRUE(std::isfinite(r.ps[2]));
  EXPECT_LT(r.ps[2], 1e-20);
  EXPECT_TRUE(r.tested && r.lambdazero);
  const QString rep = linmultivar::report(r);
  EXPECT_TRUE(rep.contains(QStringLiteral("<b>Wilks\u00b4 lambda:</b><ind x=\"100\">0<br><b><i>F</i>:</b><ind x=\"100\">not computable<br>")));
  EXPECT_TRUE(rep.contains("<b><i>p</i>(regr):</b><ind x=\"100\">not computable<br>"));
  EXPECT_FALSE(rep.contains("inf"));

  // A missing x is fitted at the column mean; the residual grid shows "?" and leaves the row empty.
  Tmyarray sel = selection({x, y}, {"x", "y"});
  sel.arr[2][1] = MISSING_VALUE;
  ASSERT_TRUE(linmultivar::compute(sel, r));
  EXPECT_DOUBLE_EQ(r.arr[2][1], (1 + 3 + 4 + 5 + 6) / 5.0);
  CellGrid grid;
  linmultivar::filltable(grid, sel, r, linmultivar::ResidualsGrid);
  EXPECT_EQ(grid.cell(2, 0), "?");
  EXPECT_EQ(grid.cell(2, 1), "");
  EXPECT_NE(grid.cell(3, 1), "");
}

// --- Missing values --------------------------------------------------------------------------------

// airquality's columns, -1 as the missing value.
std::vector<double> air(const double (&v)[153])
{
  std::vector<double> out(v, v + 153);
  for (double& x : out)
    if (x == -1) x = MISSING_VALUE;
  return out;
}

// Rows with a missing dependent are left out and count nowhere; a missing independent among the
// rows kept takes its column's mean over them. R is given the same rows (missing_peer.R).
TEST_F(Multireg, RowsWithAMissingDependentAreLeftOut)
{
  const QString line = QStringLiteral("<b>Missing values:</b><ind x=\"%1\">37 rows left out, 5 independent cells filled<br>");
  ASSERT_EQ(kAirKept, 116);
  ASSERT_EQ(kAirFilled, 5);

  // Multiple: Ozone on Solar.R, Wind and Temp. Filling Ozone instead gave N = 153 and R^2 0.48.
  Tmyarray sel = selection({air(kAirOzone), air(kAirSolar), air(kAirWind), air(kAirTemp)}, {"Ozone", "Solar.R", "Wind", "Temp"});
  linmultiple::Result m;
  ASSERT_TRUE(linmultiple::compute(sel, m));
  EXPECT_EQ(m.n, 116);
  EXPECT_EQ(m.df2, 112);
  near(m.R2, kAirMultR2, 1e-10, "R2");
  near(m.adjR2, kAirMultAdjR2, 1e-10, "adjusted R2");
  near(m.F, kAirMultF, 1e-9, "F");
  near(m.pF, kAirMultP, 1e-5, "p of F");
  for (int c = 1; c <= 4; ++c) {
    const double* want = &kAirMultCoef[4 * (c - 1)];
    near(m.coef[c].b, want[0], 1e-9, "coefficient");
    near(m.coef[c].se, want[1], 1e-9, "standard error");
    near(m.coef[c].p, want[3], 1e-5, "p");
  }
  QString rep = linmultiple::report(m);
  EXPECT_TRUE(rep.contains("<b><i>N</i>:</b><ind x=\"140\">116<br>" + line.arg(140))) << rep.toStdString();

  // Multivariate: Ozone and Temp on Solar.R.
  sel = selection({air(kAirSolar), air(kAirOzone), air(kAirTemp)}, {"Solar.R", "Ozone", "Temp"});
  linmultivar::Result v;
  ASSERT_TRUE(linmultivar::compute(sel, v));
  EXPECT_EQ(v.M, 116);
  for (int j = 1; j <= 2; ++j) {
    const double* want = &kAirVarLines[6 * (j - 1)];
    near(v.slopes[j], want[0], 1e-9, "slope");
    near(v.errslopes[j], want[1], 1e-9, "slope error");
    near(v.intercepts[j], want[2], 1e-9, "intercept");
    near(v.rs[j], want[4], 1e-9, "r");
    near(v.ps[j], want[5], 1e-5, "p of r");
  }
  ASSERT_TRUE(v.tested);
  near(v.lambda, kAirVarWilks[0], 1e-9, "Wilks");
  near(v.F, kAirVarWilks[1], 1e-9, "F");
  EXPECT_EQ(v.df2, kAirVarWilks[3]);
  EXPECT_TRUE(linmultivar::report(v).contains(line.arg(100)));
  // The residual grid lists every row: a row left out shows its x and nothing else.
  CellGrid grid;
  linmultivar::filltable(grid, sel, v, linmultivar::ResidualsGrid);
  ASSERT_EQ(grid.rows(), 154);
  int checked = 0;
  for (int i = 1; i <= 153; ++i) {
    const bool out = kAirOzone[i - 1] == -1;
    if (kAirSolar[i - 1] == -1) {
      EXPECT_EQ(grid.cell(i, 0), "?") << i;
      continue;
    }
    EXPECT_EQ(grid.cell(i, 0), g(kAirSolar[i - 1], 5)) << i;
    EXPECT_EQ(grid.cell(i, 1).isEmpty(), out) << i;
    checked += out;
  }
  EXPECT_EQ(checked, 35);

  // Multivariate multiple: Ozone and Temp on Solar.R and Wind.
  sel = selection({air(kAirOzone), air(kAirTemp), air(kAirSolar), air(kAirWind)}, {"Ozone", "Temp", "Solar.R", "Wind"});
  linmultimulti::Labels labels;
  QList<int> sections;
  ASSERT_TRUE(linmultimulti::compute(sel, 2, grid, labels, sections));
  EXPECT_EQ(labels.lambda, g(kAirMMOverall[0], 4));
  EXPECT_EQ(labels.F, g(kAirMMOverall[1], 4));
  EXPECT_EQ(labels.df2, g(kAirMMOverall[3], 4));
  EXPECT_EQ(labels.missing, "37 rows left out, 5 independent cells filled");
  const int p = 2, k = 2;
  for (int i = 1; i <= k; ++i) {
    EXPECT_EQ(grid.cell(p + 3 + i, 1), g(kAirMMTests[2 * (i - 1)], 4));
    EXPECT_EQ(grid.cell(p + 3 + i, 2), g(kAirMMTests[2 * (i - 1) + 1], 4));
    EXPECT_EQ(grid.cell(p + 3 + i, 4), "113");
    const int r0 = (i - 1) * (p + 1) + p + k + 6;
    for (int c = 1; c <= p + 1; ++c)
      for (int col = 0; col < 2; ++col)
        EXPECT_EQ(grid.cell(r0 + c - 1, 2 + col), g(kAirMMCoef[12 * (i - 1) + 4 * (c - 1) + col], 5)) << i << " " << c;
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  // Too few rows once they are left out: the size refusals count the rows kept.
  const double na = MISSING_VALUE;
  const std::vector<double> y{1, na, 3, na, 5}, x{1, 2, 3, 4, 6}, z{2, 1, 2, 1, 3}, two{1, na, 3, na, na};
  EXPECT_FALSE(linmultiple::compute(selection({y, x, z}, {"y", "x", "z"}), m));
  EXPECT_FALSE(linmultivar::compute(selection({x, two}, {"x", "two"}), v));
  EXPECT_EQ(scripted().messageTexts(), (QStringList{"Need more rows than columns", "At least 3 rows and 2 columns required"}));
}

// --- Multivariate multiple regression ------------------------------------------------------------

TEST_F(Multireg, MultivariateMultipleRegressionAgreesWithManovaAndCar)
{
  const Tmyarray sel = selection({col(kMpg), col(kQsec), col(kWt), col(kHp), col(kDisp)}, {"mpg", "qsec", "wt", "hp", "disp"});
  CellGrid grid;
  linmultimulti::Labels labels;
  QList<int> sections;
  ASSERT_TRUE(linmultimulti::compute(sel, 2, grid, labels, sections));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const int p = 3, k = 2;
  ASSERT_EQ(grid.rows(), p + k * (p + 2) + 6);
  ASSERT_EQ(grid.cols(), 7);
  EXPECT_EQ(sections, (QList<int>{0, p + 2, p + k + 4}));
  EXPECT_EQ(grid.cell(0, 0), "Tests on independent variables");
  EXPECT_EQ(grid.cell(p + 2, 0), "Tests on dependent variables");
  EXPECT_EQ(grid.cell(p + k + 4, 0), "Regression coefficients and statistics");
  EXPECT_EQ(grid.cell(p + k + 5, 6), "R^2");

  // Overall MANOVA: Rao's F as anova.mlm against the intercept-only model.
  EXPECT_EQ(labels.lambda, g(kMMOverall[0], 4));
  EXPECT_EQ(labels.F, g(kMMOverall[1], 4));
  EXPECT_EQ(labels.df1, "6");
  EXPECT_EQ(labels.df2, "54");
  EXPECT_EQ(labels.preg, g(kMMOverall[4], 4));
  // Drop-one tests: car's type III Wilks tests.
  for (int j = 1; j <= p; ++j) {
    const double* want = &kMMDrop[5 * (j - 1)];
    EXPECT_EQ(grid.cell(1 + j, 1), g(want[0], 4)) << j;
    EXPECT_EQ(grid.cell(1 + j, 2), g(want[1], 4)) << j;
    EXPECT_EQ(grid.cell(1 + j, 3), "2");
    EXPECT_EQ(grid.cell(1 + j, 4), "27");
    EXPECT_EQ(grid.cell(1 + j, 5), g(want[4], 4)) << j;
  }
  // Each dependent's regression: lm's R^2 and F.
  for (int i = 1; i <= k; ++i) {
    EXPECT_EQ(grid.cell(p + 3 + i, 1), g(kMMDeps[3 * (i - 1)], 4));
    EXPECT_EQ(grid.cell(p + 3 + i, 2), g(kMMDeps[3 * (i - 1) + 1], 4));
    EXPECT_EQ(grid.cell(p + 3 + i, 3), "3");
    EXPECT_EQ(grid.cell(p + 3 + i, 4), "28");
    EXPECT_EQ(grid.cell(p + 3 + i, 5), g(kMMDeps[3 * (i - 1) + 2], 4));
  }
  // Coefficients: p + 1 rows per dependent, the constant first with an empty R^2.
  for (int i = 1; i <= k; ++i) {
    const int r0 = (i - 1) * (p + 1) + p + k + 6;
    EXPECT_EQ(grid.cell(r0, 0), i == 1 ? "mpg" : "qsec");
    EXPECT_EQ(grid.cell(r0, 1), "Constant");
    EXPECT_EQ(grid.cell(r0, 6), "");
    for (int m = 1; m <= p + 1; ++m)
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(grid.cell(r0 + m - 1, 2 + c), g(kMMCoef[16 * (i - 1) + 4 * (m - 1) + c], 5)) << i << " " << m << " " << c;
  }
  EXPECT_EQ(grid.cell(p + k + 7, 6), g(kMultSimpleR2[0], 5));
}

TEST_F(Multireg, MultivariateMultipleWithOneDependentIsMultipleRegression)
{
  const Tmyarray sel = selection({col(kMpg), col(kWt), col(kHp), col(kDisp)}, {"mpg", "wt", "hp", "disp"});
  CellGrid grid;
  linmultimulti::Labels labels;
  QList<int> sections;
  ASSERT_TRUE(linmultimulti::compute(sel, 1, grid, labels, sections));
  // The drop-one F of an independent is the square of its t; the overall F the regression's F.
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(grid.cell(1 + j, 2), g(kMultCoef[4 * j + 2] * kMultCoef[4 * j + 2], 4));
  EXPECT_EQ(labels.F, g(kMultF, 4));
  EXPECT_EQ(grid.cell(3 + 3 + 1, 2), g(kMultF, 4));
}

TEST_F(Multireg, MultivariateMultipleRefusesAnswersThatLeaveNoVariables)
{
  struct Case {
    int rows, cols, k;
    QString message;
  };
  const QString range = QStringLiteral("The number of dependent variables must be from 1 to 3");
  const Case cases[] = {
      {10, 4, 0, range},  {10, 4, -2, range}, {10, 4, 4, range}, {10, 4, 7, range},
      {3, 4, 1, "Need more rows than independent variables"}, {4, 4, 1, ""}, {10, 4, 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(linmultimulti::refusal(c.rows, c.cols, c.k), c.message) << c.k;
  // compute itself sizes nothing from a count below 1.
  const Tmyarray sel = selection({{1, 2, 3, 4}, {2, 1, 4, 3}}, {"a", "b"});
  CellGrid grid;
  linmultimulti::Labels labels;
  QList<int> sections;
  EXPECT_FALSE(linmultimulti::compute(sel, 0, grid, labels, sections));
  EXPECT_FALSE(linmultimulti::compute(sel, 2, grid, labels, sections));
  EXPECT_EQ(grid.rows(), 0);
}

TEST_F(Multireg, MultivariateMultipleWithAnExactDependent)
{
  // The second dependent is a linear function of the independents: its F and the overall F are
  // not computable (lambda 0), never infinite.
  std::vector<double> y1, y2, a, b;
  for (int i = 1; i <= 9; ++i) {
    a.push_back(i);
    b.push_back((i * i) % 5);
    y1.push_back(std::sin(i) * 3 + i);
    y2.push_back(1 + 2 * a.back() - b.back());
  }
  CellGrid grid;
  linmultimulti::Labels labels;
  QList<int> sections;
  ASSERT_TRUE(linmultimulti::compute(selection({y1, y2, a, b}, {"y1", "y2", "a", "b"}), 2, grid, labels, sections));
  EXPECT_EQ(labels.lambda, "0");
  EXPECT_EQ(labels.F, "not computable");
  EXPECT_EQ(labels.preg, "not computable");
  EXPECT_EQ(grid.cell(2 + 3 + 2, 2), "not computable");   // y2's F
  EXPECT_EQ(grid.cell(2 + 3 + 1, 2).isEmpty(), false);
  EXPECT_NE(grid.cell(2 + 3 + 1, 2), "not computable");   // y1's F is ordinary
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// The drop-one fits are solves of the whole design's cross products: each must be the fit of the
// design without that column to the last digit, a singular one too (a column twice).
TEST_F(Multireg, AFitLessOneColumnIsTheFitOfTheDesignWithoutIt)
{
  const int n = kRows, q = 5, k = 2;
  TarrayDD X = newmatrix(n, q), Y = newmatrix(n, k);
  for (int r = 1; r <= n; ++r) {
    const double row[q] = {1, kWt[r - 1], kHp[r - 1], kDisp[r - 1], kWt[r - 1]};
    for (int j = 1; j <= q; ++j) X[r][j] = row[j - 1];
    Y[r][1] = kMpg[r - 1];
    Y[r][2] = kQsec[r - 1] * 1e6 + 3e9;
  }
  lsq::Design design;
  ASSERT_EQ(lsq::prepare(X, n, q, Y, k, design), lsq::Outcome::fitted);
  for (int leftout = 0; leftout <= q; ++leftout) {
    if (leftout == 1) continue; // the constant term
    const int qj = leftout > 0 ? q - 1 : q;
    TarrayDD Xj = newmatrix(n, qj);
    for (int r = 1; r <= n; ++r)
      for (int j = 1, c = 0; j <= q; ++j)
        if (j != leftout) Xj[r][++c] = X[r][j];
    lsq::Fit whole, solved;
    const bool fitted = lsq::fit(Xj, n, qj, Y, k, whole);
    const lsq::Outcome outcome = lsq::fit(design, solved, leftout);
    EXPECT_EQ(outcome, fitted ? lsq::Outcome::fitted : lsq::Outcome::singular) << leftout;
    EXPECT_EQ(fitted, leftout == 2 || leftout == 5) << leftout;
    if (!fitted) continue;
    EXPECT_EQ(solved.constant, whole.constant);
    EXPECT_EQ(solved.B, whole.B) << leftout;
    EXPECT_EQ(solved.vfac, whole.vfac) << leftout;
    EXPECT_EQ(solved.xscale, whole.xscale) << leftout;
    EXPECT_EQ(solved.residual.toarray(), whole.residual.toarray()) << leftout;
    EXPECT_EQ(solved.explained.toarray(), whole.explained.toarray()) << leftout;
    EXPECT_EQ(solved.sse, whole.sse) << leftout;
    EXPECT_EQ(solved.rounding, whole.rounding) << leftout;
  }
}

// The computation asks whether to go on from its reading to its last table, the share done never
// falling; stopped at any of its questions it answers false without a message.
TEST_F(Multireg, MultivariateMultipleStopsAtEveryQuestion)
{
  const Tmyarray sel = selection({col(kMpg), col(kQsec), col(kWt), col(kHp), col(kDisp)}, {"mpg", "qsec", "wt", "hp", "disp"});
  std::vector<double> shares;
  {
    CellGrid grid;
    linmultimulti::Labels labels;
    QList<int> sections;
    ASSERT_TRUE(linmultimulti::compute(sel, 2, grid, labels, sections, [&](double f) {
      shares.push_back(f);
      return true;
    }));
  }
  ASSERT_GT(shares.size(), 10u);
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  EXPECT_GE(shares.front(), 0);
  EXPECT_NEAR(shares.back(), 1, 1e-12);
  for (std::size_t stop = 0; stop < shares.size(); ++stop) {
    CellGrid grid;
    linmultimulti::Labels labels;
    QList<int> sections;
    std::size_t asked = 0;
    EXPECT_FALSE(linmultimulti::compute(sel, 2, grid, labels, sections, [&](double) { return asked++ < stop; })) << stop;
    EXPECT_EQ(asked, stop + 1) << "no question after the stop";
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// Wilks' lambda of cross-product matrices of data near the ends of the range: the determinants of
// 3 x 3 matrices of 1e-200 vanished (refused as singular) and of 1e200 overflowed.
TEST_F(Multireg, WilksLambdaAtAnyScale)
{
  const double t[3][3] = {{4, 1, 0.5}, {1, 3, 0.2}, {0.5, 0.2, 2}};
  TarrayDD T = newmatrix(3, 3), E = newmatrix(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      T[i][j] = t[i - 1][j - 1];
      E[i][j] = 0.5 * t[i - 1][j - 1] + (i == j ? 0.1 : 0);
    }
  double unit = 0;
  bool zero = false;
  ASSERT_TRUE(lsq::wilks(E, T, 3, unit, zero));
  EXPECT_FALSE(zero);
  for (const double s : {1e-200, 1e-120, 1e120, 1e200}) {
    TarrayDD Es = E, Ts = T;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        Es[i][j] *= s;
        Ts[i][j] *= s;
      }
    double lambda = 0;
    ASSERT_TRUE(lsq::wilks(Es, Ts, 3, lambda, zero)) << s;
    EXPECT_FALSE(zero);
    near(lambda, unit, 1e-12, "lambda");
  }
}

// --- Generalized linear model --------------------------------------------------------------------

TEST_F(Multireg, GlmAgreesWithRForEveryFamilyAndLink)
{
  const TarrayD x = onebased(kGlimX);
  const TarrayD ys[] = {onebased(kGlimYpos), onebased(kGlimYcount), onebased(kGlimYprop), onebased(kGlimYcount2)};
  const int N = highindex(x);
  const int ncases = static_cast<int>(std::size(kGlimCases)) / 10;
  ASSERT_EQ(ncases, 9);
  for (int c = 0; c < ncases; ++c) {
    const double* row = &kGlimCases[10 * c];
    const int family = static_cast<int>(row[0]), link = static_cast<int>(row[1]);
    const TarrayD& y = ys[static_cast<int>(row[2])];
    SCOPED_TRACE(testing::Message() << "family " << family << " link " << link);
    ASSERT_TRUE(glim::check(y, N, family, link).isEmpty());
    glim::Fit f;
    ASSERT_TRUE(glim::fit(x, y, N, family, link, f));
    // The iteration stops once the deviance changes by 1e-6 of itself, R's at 1e-12 here: the
    // deviance agrees closely, the coefficients to the few digits that this leaves.
    near(f.a, row[3], 2e-4, "slope");
    near(f.b, row[4], 2e-4, "intercept");
    near(f.sea, row[5], 5e-4, "slope error");
    near(f.seb, row[6], 5e-4, "intercept error");
    near(f.D, row[7], 1e-6, "deviance");
    near(f.D0, row[8], 1e-6, "null deviance");
    near(f.phi, row[9], 2e-4, "dispersion");
    // The program's own: log likelihood -D/(2 phi), phi the Pearson X^2 / (N - 2) where estimated.
    double X2 = 0;
    for (int i = 1; i <= N; ++i) X2 += glim::sqresidfun(family, glim::linkinvfun(link, f.b + f.a * x[i]), y[i]);
    EXPECT_NEAR(f.phi, family >= 2 ? 1 : X2 / (N - 2), 1e-9 * f.phi);
    EXPECT_DOUBLE_EQ(f.loglik, -f.D / (2 * f.phi));
    EXPECT_NEAR(f.G, std::max(0.0, (f.D0 - f.D) / f.phi), 1e-12 * f.D0);
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Multireg, GlmNormalIdentityIsOrdinaryLeastSquares)
{
  const TarrayD x = onebased(kGlimX), y = onebased(kGlimYpos);
  const int N = highindex(x);
  glim::Fit f;
  ASSERT_TRUE(glim::fit(x, y, N, glim::Normal, glim::Identity, f));
  EXPECT_LE(f.iterations, 2);
  double mx = 0, my = 0;
  for (int i = 1; i <= N; ++i) {
    mx += x[i] / N;
    my += y[i] / N;
  }
  double sxx = 0, sxy = 0, sst = 0;
  for (int i = 1; i <= N; ++i) {
    sxx += (x[i] - mx) * (x[i] - mx);
    sxy += (x[i] - mx) * (y[i] - my);
    sst += (y[i] - my) * (y[i] - my);
  }
  const double slope = sxy / sxx, rss = sst - slope * sxy, phi = rss / (N - 2);
  EXPECT_NEAR(f.a, slope, 1e-12);
  EXPECT_NEAR(f.b, my - slope * mx, 1e-12);
  EXPECT_NEAR(f.phi, phi, 1e-12);
  EXPECT_NEAR(f.sea, std::sqrt(phi / sxx), 1e-12);
  EXPECT_NEAR(f.G, (sst - rss) / phi, 1e-9);
  const QString rep = glim::report(f, glim::Normal, glim::Identity);
  EXPECT_TRUE(rep.startsWith("<b>Generalized linear model</b><br>Normal distribution, identity link<br><br>"
                             "<b>Dispersion <i>phi</i>:</b><ind x=\"100\">" + g(phi, 5) + " (estimated)<br><br>"));
  EXPECT_TRUE(glim::report(f, glim::Poisson, glim::Log).contains(" (assumed)<br><br>"));
}

TEST_F(Multireg, GlmRefusesDataTheFamilyOrLinkCannotTake)
{
  struct Case {
    std::vector<double> y;
    int family, link;
    const char* message;
  };
  const Case cases[] = {
      {{1, 2, 0, 3}, glim::Gamma, glim::Reciprocal, "Gamma distribution requires positive, non-zero y values"},
      {{1, 2, -1, 3}, glim::Gamma, glim::Log, "Gamma distribution requires positive, non-zero y values"},
      {{0, 0.5, 1.2, 1}, glim::Binomial, glim::Logit, "Binomial distribution requires values between 0 and 1 inclusive"},
      {{1, 0, 2, 3}, glim::Normal, glim::Reciprocal, "Reciprocal link requires non-zero values"},
      {{1, 0, -2, 3}, glim::Poisson, glim::Identity, "Poisson distribution requires non-negative y values"},
      {{1, 0.5, -2, 3}, glim::Normal, glim::Log, "Log link requires non-negative y values"},
      {{0, 0, 2, 3}, glim::Poisson, glim::Log, ""},   // zero counts are fine
      {{-1, 0.5, -2, 3}, glim::Normal, glim::Identity, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(glim::check(onebased(c.y), 4, c.family, c.link), QString::fromLatin1(c.message));
  // A zero count's deviance term.
  EXPECT_NEAR(glim::devfun(glim::Poisson, 2.5, 0), 2 * (1e-9 * std::log(1e-9 / 2.5) - 1e-9 + 2.5), 1e-15);
}

TEST_F(Multireg, GlmConvergesAtAnyScaleAndStopsOnSingularOrNonFiniteFits)
{
  // Responses in the millions: the deviance is ~1e12, so only a tolerance relative to it is met;
  // responses in millionths: a deviance of ~1e-12 met a fixed tolerance at once, unconverged.
  const TarrayD x = onebased(kGlimX);
  glim::Fit f;
  for (const double scale : {1e6, 1e-6, 1e-12}) {
    TarrayD y = onebased(kGlimYpos);
    for (double& v : y) v *= scale;
    ASSERT_TRUE(glim::fit(x, y, highindex(x), glim::Normal, glim::Log, f));
    const double* gausslog = &kGlimCases[20];
    near(f.a, gausslog[3], 1e-6, "slope at scale");
    near(f.b, gausslog[4] + std::log(scale), 1e-6, "intercept at scale");
    EXPECT_TRUE(scripted().messageTexts().isEmpty());
  }

  // A constant x makes X'WX singular: the solver's message ends the fit.
  const TarrayD flat = onebased({2.0, 2.0, 2.0, 2.0});
  EXPECT_FALSE(glim::fit(flat, onebased({1.0, 2.0, 3.0, 4.0}), 4, glim::Poisson, glim::Log, f));
  ASSERT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_TRUE(scripted().messageTexts()[0].startsWith("Error in Gauss"));
  scripted().clear();

  // A log-link fit whose mean overflows stops with a message instead of showing inf or nan: counts,
  // which are fitted in their own unit (normal responses are fitted in a unit near their size,
  // where these give a fit, its deviance in squared units beyond the doubles).
  const TarrayD big = onebased({0.0, 400.0, 800.0, 1200.0});
  EXPECT_FALSE(glim::fit(big, onebased({1.0, 1e300, 1.0, 1e300}), 4, glim::Poisson, glim::Log, f));
  ASSERT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_EQ(scripted().messageTexts()[0], "IRLS failed: the fitted mean is not finite");
}

// Normal and gamma responses in any unit: the fit of unit scale, its line in the link's units (the
// identity's times the unit, the reciprocal's divided by it, the log's intercept moved by its
// logarithm) and the normal deviances times its square. Times 2^600 the log and reciprocal links
// failed ("the fitted mean is not finite"), the gamma family's identity link was ill conditioned,
// and at 1e-6 the log link's intercept moved by 1.4e-3 beyond ln 1e-6 (the iteration stopped at
// another step).
TEST_F(Multireg, GlmNormalAndGammaFollowTheUnitOfTheResponses)
{
  const TarrayD x = onebased(kGlimX);
  const int N = highindex(x);
  const int ncases = static_cast<int>(std::size(kGlimCases)) / 10;
  int run = 0;
  for (int c = 0; c < ncases; ++c) {
    const double* row = &kGlimCases[10 * c];
    const int family = static_cast<int>(row[0]), link = static_cast<int>(row[1]);
    if ((family != glim::Normal && family != glim::Gamma) || row[2] != 0) continue;
    ++run;
    glim::Fit f0;
    ASSERT_TRUE(glim::fit(x, onebased(kGlimYpos), N, family, link, f0));
    for (const double scale : {0x1p-600, 0x1p600, 1e-6, 1e6}) {
      SCOPED_TRACE(testing::Message() << "family " << family << " link " << link << ", times " << scale);
      TarrayD y = onebased(kGlimYpos);
      for (double& v : y) v *= scale;
      glim::Fit f;
      ASSERT_TRUE(glim::fit(x, y, N, family, link, f)) << scripted().messageTexts().join(" ").toStdString();
      const double line = link == glim::Identity ? scale : link == glim::Reciprocal ? 1 / scale : 1;
      const double tol = std::ldexp(1.0, std::ilogb(scale)) == scale ? 1e-12 : 1e-9;
      near(f.a / line, f0.a, tol, "slope");
      if (link == glim::Log) EXPECT_NEAR(f.b - std::log(scale), f0.b, tol * 10) << "intercept";
      else near(f.b / line, f0.b, tol, "intercept");
      near(f.sea / line, f0.sea, tol, "slope error");
      near(f.seb / line, f0.seb, tol, "intercept error");
      const double deviance = family == glim::Normal ? scale * scale : 1;
      if (std::isfinite(deviance) && deviance > 0) {
        near(f.D / deviance, f0.D, tol, "deviance");
        near(f.phi / deviance, f0.phi, tol, "dispersion");
      }
      near(f.G, f0.G, tol, "G");
      EXPECT_EQ(f.iterations, f0.iterations);
    }
  }
  EXPECT_EQ(run, 6);
  // x and y both times 2^600: the reciprocal link's slope (of 1/y per x, times 2^-1200) lies beyond
  // the doubles and is not computable, while the fitted curve is that of unit scale times 2^600.
  {
    TarrayD xb = x, yb = onebased(kGlimYpos), y0 = onebased(kGlimYpos);
    for (int i = 1; i <= N; ++i) {
      xb[i] *= 0x1p600;
      yb[i] *= 0x1p600;
    }
    glim::Fit f0, f;
    ASSERT_TRUE(glim::fit(x, y0, N, glim::Normal, glim::Reciprocal, f0));
    ASSERT_TRUE(glim::fit(xb, yb, N, glim::Normal, glim::Reciprocal, f));
    EXPECT_TRUE(std::isnan(f.a));
    for (int i = 1; i <= N; ++i)
      near(glim::linkinvfun(glim::Reciprocal, f.eta(xb[i])) / 0x1p600, glim::linkinvfun(glim::Reciprocal, f0.eta(x[i])), 1e-12, "curve");
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// R's lm(dist ~ speed, cars), with the speeds far from zero (+ 1e7 read a slope of 3.93151, + 1e8
// was refused as singular) and the data times powers of two near the ends of the range.
TEST_F(Multireg, GlmNormalAtAnyOriginAndScale)
{
  const TarrayD speed = onebased(std::vector<double>(std::begin(kCarsSpeed), std::end(kCarsSpeed)));
  const TarrayD dist = onebased(std::vector<double>(std::begin(kCarsDist), std::end(kCarsDist)));
  const int N = highindex(speed);
  double G = 0;
  for (const auto& [offset, scale] : {std::pair{0.0, 1.0}, std::pair{1e7, 1.0}, std::pair{1e8, 1.0}, std::pair{1e12, 1.0},
                                      std::pair{0.0, 0x1p-900}, std::pair{0.0, 0x1p900}}) {
    SCOPED_TRACE(testing::Message() << "speed + " << offset << ", times " << scale);
    TarrayD x = speed, y = dist;
    for (int i = 1; i <= N; ++i) {
      x[i] = (x[i] + offset) * scale;
      y[i] *= scale;
    }
    glim::Fit f;
    ASSERT_TRUE(glim::fit(x, y, N, glim::Normal, glim::Identity, f)) << scripted().messageTexts().join(" ").toStdString();
    near(f.a, kOlsSlope, 1e-12, "slope");
    near(f.sea, kOlsSeSlope, 1e-10, "error of the slope");
    // The intercept far from the data: to the rounding that the offset leaves.
    EXPECT_NEAR(f.b, (kOlsIntercept - kOlsSlope * offset) * scale, (1e-11 * -kOlsIntercept + 1e-14 * kOlsSlope * offset) * scale);
    if (offset == 0) near(f.seb, kOlsSeIntercept * scale, 1e-10, "error of the intercept");
    if (G == 0) G = f.G;
    near(f.G, G, 1e-9, "G");
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Multireg, GlmOfAnExactLineHasNoLikelihoodToShow)
{
  const TarrayD x = onebased({1.0, 2.0, 3.0, 4.0, 5.0}), y = onebased({3e6, 5e6, 7e6, 9e6, 11e6});
  for (int family : {glim::Normal, glim::Gamma}) {
    glim::Fit f;
    ASSERT_TRUE(glim::fit(x, y, 5, family, glim::Identity, f));
    EXPECT_NEAR(f.a, 2e6, 1e-3);
    EXPECT_EQ(f.phi, 0);
    const QString rep = glim::report(f, family, glim::Identity);
    EXPECT_TRUE(rep.contains("<b>Log likelihood:</b><ind x=\"100\">not computable<br>"));
    EXPECT_TRUE(rep.contains("<b><i>G</i>:</b><ind x=\"100\">not computable"));
    EXPECT_FALSE(rep.contains("inf") || rep.contains("nan"));
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Multireg, GlmTitleAndPlot)
{
  glim::Fit f;
  f.a = 1.5;
  f.b = -2;
  EXPECT_EQ(glim::title(f, glim::Identity), "y = 1.5x-2");
  f.b = 0;
  EXPECT_EQ(glim::title(f, glim::Log), "y = exp(1.5x)");
  f.b = 0.25;
  EXPECT_EQ(glim::title(f, glim::Logit), "y = exp(1.5x+0.25) / (1+exp(1.5x+0.25))");
  EXPECT_EQ(glim::title(f, glim::Reciprocal), "y = 1/(1.5x+0.25)");
  // The inverse logit never forms e^eta beyond the range of numbers.
  for (const double eta : {-800.0, -30.0, 0.0, 30.0, 800.0, 2000.0}) {
    const double mu = glim::linkinvfun(glim::Logit, eta);
    EXPECT_NEAR(mu, 1 / (1 + std::exp(-eta)), 1e-15) << eta;
  }
}

} // namespace
