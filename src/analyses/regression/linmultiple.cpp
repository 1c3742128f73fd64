/*
 * Regresses the first selected column on the others by least squares and turns the outcome into an
 * HTML report and a coefficient table. compute reduces the selection to usable rows, sets up a
 * design matrix with a leading column of ones and passes it to the shared lsq code; report and
 * fillgrid only read the Result it leaves. Matrices and coefficients count from 1, so coefficient
 * 1 is the constant and independent j has coefficient j + 1. refusal judges the raw selection, and
 * compute repeats the row test because rows may have been left out since.
 */
#include "analyses/regression/linmultiple.h"

#include <cmath>

#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/reportmarkup.h"

namespace linmultiple {

namespace {
QString g5(double x) { return lsq::num(x, 5); }
} // namespace

QString refusal(int numrows, int numcolumns)
{
  // The constant and p slopes use up p + 1 rows, so p + 2 leave at least one residual degree of
  // freedom: two independents need four rows.
  const int p = numcolumns - 1;
  if (numrows < p + 2) return QStringLiteral("Need more rows than columns");
  // With the dependent alone there is nothing to regress on and F would be 0/0.
  if (p < 1) return QStringLiteral("At least two columns required: the dependent and one independent");
  return {};
}

bool compute(const Tmyarray& sel, Result& out)
{
  const int p = sel.numcolumns - 1, q = p + 1;
  const lsq::Completed kept = lsq::completerows(sel.arr, sel.numrows, sel.numcolumns, 1, 1);
  const int n = kept.m;
  if (n < p + 2) {
    dialogs().error(QStringLiteral("Need more rows than columns"));
    return false;
  }
  Result r;
  r.n = n;
  r.p = p;
  r.missing = lsq::missingtext(kept);
  r.dependent = sel.colnames.value(0);
  for (int j = 1; j <= p; ++j) r.independents << sel.colnames.value(j);
  TarrayDD X = newmatrix(n, q), Y = newmatrix(n, 1);
  for (int i = 1; i <= n; ++i) {
    X[i][1] = 1;
    for (int j = 1; j <= p; ++j) X[i][j + 1] = kept.arr[i][j + 1];
    Y[i][1] = kept.arr[i][1];
  }
  lsq::Fit f;
  if (!lsq::fit(X, n, q, Y, 1, f)) {
    dialogs().error(QStringLiteral("Matrix not invertible - multiple regression failed"));
    return false;
  }
  // Both sums of squares of the fit's scaled responses: R^2 and F do not depend on the scale.
  const double sst = f.sst[1];
  // Tested before R2 is formed, since that divides by sst.
  if (sst == 0) {
    dialogs().error(QStringLiteral("All dependent values equal - multiple regression failed"));
    return false;
  }
  const double sse = f.sse[1];
  const int nu = n - p - 1;
  r.exact = lsq::exactfit(f, 1);
  r.R2 = r.exact ? 1 : 1 - sse / sst;
  // With n = 12, p = 2 and R2 = 0.8, nu is 9 and the adjusted value 1 - 0.2 * 11 / 9 = 0.756.
  r.adjR2 = 1 - (1 - r.R2) * (n - 1) / nu;
  if (r.R2 >= 0) r.R = std::sqrt(r.R2);
  r.df1 = p;
  r.df2 = nu;
  // An exact fit has 1 - R2 = 0 as divisor here, so F and pF keep their MISSING_VALUE.
  if (!r.exact) {
    r.F = (r.R2 / p) / ((1 - r.R2) / nu);
    r.pF = lsq::fprob(r.F, p, nu);
  }
  r.coef.assign(static_cast<std::size_t>(q) + 1, {});
  for (int m = 1; m <= q; ++m) r.coef[m] = lsq::coefficient(f, m, 1, nu);
  r.r2 = newvector(q);
  TarrayD y = newvector(n), x = newvector(n);
  for (int i = 1; i <= n; ++i) y[i] = Y[i][1];
  for (int j = 1; j <= p; ++j) {
    for (int i = 1; i <= n; ++i) x[i] = X[i][j + 1];
    r.r2[j + 1] = lsq::simpler2(y, x, n);
  }
  // The caller's result is replaced only here, so a failed fit leaves it as it was.
  out = std::move(r);
  return true;
}

QString report(const Result& r)
{
  const QString ind = QStringLiteral("<ind x=\"140\">");
  QString s;
  s += "<b>Dependent variable:</b>" + ind + markuptext(r.dependent) + "<br>";
  s += "<b><i>N</i>:</b>" + ind + QString::number(r.n) + "<br>";
  if (!r.missing.isEmpty()) s += "<b>Missing values:</b>" + ind + r.missing + "<br>";
  s += "<b>Multiple <i>R</i>:</b>" + ind + (r.R2 < 0 ? QStringLiteral("NA") : g5(r.R)) + "<br>";
  s += "<b>Multiple <i>R</i><sup>2</sup>:</b>" + ind + g5(r.R2) + "<br>";
  s += "<b>Multiple <i>R</i><sup>2</sup> adj.:</b>" + ind + g5(r.adjR2) + "<br><br>";
  s += "<b>ANOVA</b><br>";
  s += "<b><i>F</i></b>:" + ind + g5(r.F) + "<br>";
  s += "<b>df1, df2</b>:" + ind + QString::number(r.df1) + ", " + QString::number(r.df2) + "<br>";
  s += "<b><i>p</i></b>:" + ind + g5(r.pF) + "<br>";
  if (r.exact) s += "<br>Exact fit: the residual sum of squares is zero<br>";
  return s;
}

void fillgrid(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  grid.setSize(r.p + 2, 6);
  grid.clear();
  const char* heads[] = {"Coeff.", "Std.err.", "t", "p", "R^2"};
  for (int c = 1; c <= 5; ++c) grid.setCell(0, c, QString::fromLatin1(heads[c - 1]));
  // Row m shows coefficient m. The names count from 0 and begin in row 2, hence m - 2; the
  // constant has no R^2 cell.
  for (int m = 1; m <= r.p + 1; ++m) {
    const lsq::Coefficient& c = r.coef[m];
    grid.setCell(m, 0, m == 1 ? QStringLiteral("Constant") : r.independents.value(m - 2));
    grid.setCell(m, 1, g5(c.b));
    grid.setCell(m, 2, g5(c.se));
    grid.setCell(m, 3, g5(c.t));
    grid.setCell(m, 4, g5(c.p));
    if (m > 1) grid.setCell(m, 5, g5(r.r2[m]));
  }
}

} // namespace linmultiple
