#include "analyses/regression/linmultimulti.h"

#include <cmath>

#include "analyses/shared/lsqcore.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "workbench/readers.h"

namespace linmultimulti {

namespace {
QString g4(double x) { return lsq::num(x, 4); }
QString g5(double x) { return lsq::num(x, 5); }
const QString errortext = QStringLiteral("error");
} // namespace

QString refusal(int numrows, int numcolumns, int k)
{
  if (k < 1 || k >= numcolumns)
    return QStringLiteral("The number of dependent variables must be from 1 to %1").arg(numcolumns - 1);
  if (numrows <= numcolumns - k) return QStringLiteral("Need more rows than independent variables");
  return {};
}

bool compute(const Tmyarray& sel, int k, CellGrid& grid, Labels& labels, QList<int>& sections)
{
  const int p = sel.numcolumns - k, q = p + 1;
  if (k < 1 || p < 1) return false;
  const lsq::Completed kept = lsq::completerows(sel.arr, sel.numrows, sel.numcolumns, 1, k);
  const int n = kept.m, nu = n - p - 1;
  if (n <= p) {
    dialogs().error(QStringLiteral("Need more rows than independent variables"));
    return false;
  }
  TarrayDD D = newmatrix(n, q), Y = newmatrix(n, k);
  for (int r = 1; r <= n; ++r) {
    D[r][1] = 1;
    for (int j = 1; j <= p; ++j) D[r][j + 1] = kept.arr[r][k + j];
    for (int i = 1; i <= k; ++i) Y[r][i] = kept.arr[r][i];
  }
  lsq::Fit f;
  if (!lsq::fit(D, n, q, Y, k, f)) {
    dialogs().error(QStringLiteral("Matrix not invertible - multiple regression failed"));
    return false;
  }
  labels.missing = lsq::missingtext(kept);
  auto depname = [&](int i) { return sel.colnames.value(i - 1); };
  auto indname = [&](int j) { return sel.colnames.value(k + j - 1); };

  CellGridUpdate update(grid);
  grid.setSize(p + k * (p + 2) + 6, 7);
  grid.clear();
  sections = {0, p + 2, p + k + 4};
  grid.setCell(0, 0, QStringLiteral("Tests on independent variables"));
  const char* testheads[] = {"Wilks lambda", "F", "df1", "df2", "p"};
  for (int c = 1; c <= 5; ++c) grid.setCell(1, c, QString::fromLatin1(testheads[c - 1]));
  grid.setCell(p + 2, 0, QStringLiteral("Tests on dependent variables"));
  const char* depheads[] = {"R^2", "F", "df1", "df2", "p"};
  for (int c = 1; c <= 5; ++c) grid.setCell(p + 3, c, QString::fromLatin1(depheads[c - 1]));
  grid.setCell(p + k + 4, 0, QStringLiteral("Regression coefficients and statistics"));
  const char* coefheads[] = {"Coeff.", "Std.err.", "t", "p", "R^2"};
  for (int c = 2; c <= 6; ++c) grid.setCell(p + k + 5, c, QString::fromLatin1(coefheads[c - 2]));

  // Coefficients.
  TarrayD x = newvector(n), y = newvector(n);
  for (int i = 1; i <= k; ++i) {
    const int r0 = (i - 1) * (p + 1) + p + k + 6;
    grid.setCell(r0, 0, depname(i));
    for (int r = 1; r <= n; ++r) y[r] = Y[r][i];
    for (int m = 1; m <= q; ++m) {
      const int row = r0 + m - 1;
      grid.setCell(row, 1, m == 1 ? QStringLiteral("Constant") : indname(m - 1));
      const lsq::Coefficient c = lsq::coefficient(f, m, i, nu);
      grid.setCell(row, 2, g5(c.b));
      grid.setCell(row, 3, g5(c.se));
      grid.setCell(row, 4, g5(c.t));
      grid.setCell(row, 5, g5(c.p));
      if (m > 1) {
        for (int r = 1; r <= n; ++r) x[r] = D[r][m];
        grid.setCell(row, 6, g5(lsq::simpler2(y, x, n)));
      }
    }
  }

  // Residuals and fitted values about the means, as the fit scaled them (the same scale in every
  // fit of these responses): lambda and F do not depend on it.
  const TarrayDD E = lsq::crossproducts(f.residual, n, k), H = lsq::crossproducts(f.explained, n, k);
  TarrayDD T = E;
  for (int a = 1; a <= k; ++a)
    for (int b = 1; b <= k; ++b) T[a][b] += H[a][b];

  // Overall MANOVA.
  const double df1 = static_cast<double>(p) * k;
  const double w = n - p - 1 - (k - p + 1) / 2.0;
  const double s = k * k + p * p > 5 ? std::sqrt((df1 * df1 - 4) / (k * k + p * p - 5.0)) : 1.0;
  const double df2 = w * s - (df1 - 2) / 2;
  labels.df1 = lsq::numdf(df1, 4);
  labels.df2 = lsq::numdf(df2, 4);
  const bool enough = n >= k + 2;
  if (!enough) dialogs().error(QStringLiteral("Need two more cases than variables for MANOVA"));
  double lambda = 0;
  bool zero = false;
  if (enough && lsq::wilks(E, T, k, lambda, zero)) {
    labels.lambda = g4(lambda);
    if (zero) {
      // An infinite F is not shown as a number.
      labels.F = labels.preg = lsq::num(MISSING_VALUE, 4);
    } else {
      const double root = std::pow(lambda, 1 / s);
      const double F = (1 - root) / root * df2 / df1;
      labels.F = F > 0 ? g4(F) : errortext;
      labels.preg = F > 0 ? g4(lsq::fprob(F, df1, df2)) : errortext;
    }
  } else {
    labels.lambda = labels.F = labels.preg = errortext;
  }

  // Each independent left out in turn.
  const double df2j = (n - p - 1 - k / 2.0) - (k - 2) / 2.0;
  for (int j = 1; j <= p; ++j) {
    const int row = 1 + j;
    grid.setCell(row, 0, indname(j));
    grid.setCell(row, 3, QString::number(k));
    grid.setCell(row, 4, lsq::numdf(df2j, 4));
    TarrayDD Dj = newmatrix(n, p);
    for (int r = 1; r <= n; ++r) {
      int c = 0;
      for (int m = 1; m <= q; ++m)
        if (m != j + 1) Dj[r][++c] = D[r][m];
    }
    lsq::Fit fj;
    if (!lsq::fit(Dj, n, p, Y, k, fj)) {
      grid.setCell(row, 1, errortext);
      continue;
    }
    if (!enough) {
      for (int c : {1, 2, 5}) grid.setCell(row, c, errortext);
      continue;
    }
    const TarrayDD Ej = lsq::crossproducts(fj.residual, n, k);
    double lj = 0;
    bool zj = false;
    if (!lsq::wilks(E, Ej, k, lj, zj)) {
      for (int c : {1, 2, 5}) grid.setCell(row, c, errortext);
      continue;
    }
    grid.setCell(row, 1, g4(lj));
    if (zj) {
      grid.setCell(row, 2, lsq::num(MISSING_VALUE, 4));
      grid.setCell(row, 5, lsq::num(MISSING_VALUE, 4));
      continue;
    }
    const double F = (1 - lj) / lj * df2j / k;
    grid.setCell(row, 2, F > 0 ? g4(F) : errortext);
    grid.setCell(row, 5, F > 0 ? g4(lsq::fprob(F, k, df2j)) : errortext);
  }

  // Each dependent's regression.
  for (int i = 1; i <= k; ++i) {
    const int row = p + 3 + i;
    grid.setCell(row, 0, depname(i));
    grid.setCell(row, 3, QString::number(p));
    grid.setCell(row, 4, QString::number(nu));
    const double ssr = H[i][i], sse = E[i][i];
    grid.setCell(row, 1, g4(ssr / (ssr + sse)));
    if (lsq::exactfit(f, i)) {
      grid.setCell(row, 2, lsq::num(MISSING_VALUE, 4));
      grid.setCell(row, 5, lsq::num(MISSING_VALUE, 4));
      continue;
    }
    const double F = (ssr / p) / (sse / nu);
    grid.setCell(row, 2, F > 0 ? g4(F) : errortext);
    grid.setCell(row, 5, F > 0 ? g4(lsq::fprob(F, p, nu)) : errortext);
  }
  return true;
}

} // namespace linmultimulti
