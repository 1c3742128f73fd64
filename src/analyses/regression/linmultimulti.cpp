#include "analyses/regression/linmultimulti.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/shared/lsqcore.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"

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

bool compute(const Tmyarray& sel, int k, CellGrid& grid, Labels& labels, QList<int>& sections,
             const std::function<bool(double)>& keepgoing)
{
  const int p = sel.numcolumns - k, q = p + 1;
  if (k < 1 || p < 1) return false;
  // The work in units of about the time of a product of the cross products, for the progress:
  // reading the rows (an allocation and copies), the cross products, the simple r^2 of every
  // coefficient and the passes over the rows of the p + 1 fits.
  const double rows = std::max(1, sel.numrows);
  const double reading = 16.0 * rows * sel.numcolumns, cross = rows * (p * (p + 1) / 2.0 + p * k + 8.0 * (p + k)),
               simple = rows * 16.0 * p * k, pass = rows * (1.5 * p * k + k * (k + 1) / 2.0);
  const double total = reading + cross + simple + (p + 1) * pass;
  double done = 0;
  bool stopped = false;
  // Whether to go on at `at` of the work; once told to stop, it is not asked again.
  const auto ask = [&](double at) {
    if (!stopped && keepgoing && !keepgoing(at)) stopped = true;
    return !stopped;
  };
  // The question for the next `amount` of the work, the share of it done in.
  const auto share = [&](double amount) -> std::function<bool(double)> {
    const double from = done / total, width = amount / total;
    done += amount;
    if (!keepgoing) return {};
    return [&ask, from, width](double f) { return ask(from + width * f); };
  };
  const auto going = [&] { return ask(done / total); };

  lsq::Completed kept;
  if (!lsq::completerows(sel.arr, sel.numrows, sel.numcolumns, 1, k, kept, share(reading / 2))) return false;
  const int n = kept.m, nu = n - p - 1;
  if (n <= p) {
    dialogs().error(QStringLiteral("Need more rows than independent variables"));
    return false;
  }
  // The design and responses, and every column of the rows kept for the simple r^2, read row by
  // row.
  const std::function<bool(double)> reads = share(reading / 2);
  const auto read = [&reads](double f) { return !reads || reads(f); };
  TarrayDD D = newmatrix(n, q), Y = newmatrix(n, k);
  if (!read(0.2)) return false;
  std::vector<TarrayD> column(static_cast<std::size_t>(sel.numcolumns) + 1, newvector(n));
  if (!read(0.4)) return false;
  for (int r = 1; r <= n; ++r) {
    if (r % 4096 == 0 && !read(0.4 + 0.6 * r / n)) return false;
    const TarrayD& row = kept.arr[static_cast<std::size_t>(r)];
    D[r][1] = 1;
    for (int j = 1; j <= p; ++j) D[r][j + 1] = row[k + j];
    for (int i = 1; i <= k; ++i) Y[r][i] = row[i];
    for (int c = 1; c <= sel.numcolumns; ++c) column[static_cast<std::size_t>(c)][r] = row[c];
  }
  // The cross products of the design are taken once: each independent left out below is a solve.
  lsq::Design design;
  if (lsq::prepare(D, n, q, Y, k, design, share(cross)) == lsq::Outcome::stopped) return false;
  D = TarrayDD();
  Y = TarrayDD();
  lsq::Fit f;
  switch (lsq::fit(design, f, 0, share(pass))) {
  case lsq::Outcome::stopped: return false;
  case lsq::Outcome::singular:
    dialogs().error(QStringLiteral("Matrix not invertible - multiple regression failed"));
    return false;
  case lsq::Outcome::fitted: break;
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
  const std::function<bool(double)> simples = share(simple);
  for (int i = 1; i <= k; ++i) {
    const int r0 = (i - 1) * (p + 1) + p + k + 6;
    grid.setCell(r0, 0, depname(i));
    const TarrayD& y = column[static_cast<std::size_t>(i)];
    for (int m = 1; m <= q; ++m) {
      if (simples && !simples((static_cast<double>(i - 1) * q + m - 1) / (static_cast<double>(k) * q))) return false;
      const int row = r0 + m - 1;
      grid.setCell(row, 1, m == 1 ? QStringLiteral("Constant") : indname(m - 1));
      const lsq::Coefficient c = lsq::coefficient(f, m, i, nu);
      grid.setCell(row, 2, g5(c.b));
      grid.setCell(row, 3, g5(c.se));
      grid.setCell(row, 4, g5(c.t));
      grid.setCell(row, 5, g5(c.p));
      if (m > 1) grid.setCell(row, 6, g5(lsq::simpler2(y, column[static_cast<std::size_t>(k + m - 1)], n)));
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
  const auto wilksgoing = [&](double) { return going(); };
  if (enough && lsq::wilks(E, T, k, lambda, zero, wilksgoing)) {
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
    if (stopped) return false;
    labels.lambda = labels.F = labels.preg = errortext;
  }

  // Each independent left out in turn.
  const double df2j = (n - p - 1 - k / 2.0) - (k - 2) / 2.0;
  for (int j = 1; j <= p; ++j) {
    const int row = 1 + j;
    grid.setCell(row, 0, indname(j));
    grid.setCell(row, 3, QString::number(k));
    grid.setCell(row, 4, lsq::numdf(df2j, 4));
    lsq::Fit fj;
    const lsq::Outcome fitted = lsq::fit(design, fj, j + 1, share(pass));
    if (fitted == lsq::Outcome::stopped) return false;
    if (fitted == lsq::Outcome::singular) {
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
    if (!lsq::wilks(E, Ej, k, lj, zj, wilksgoing)) {
      if (stopped) return false;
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
  return going();
}

} // namespace linmultimulti
