#include "analyses/shared/linmultivar.h"

#include <algorithm>
#include <cmath>

#include "analyses/shared/lsqcore.h"
#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/descriptive.h"
#include "workbench/cellgrid.h"
#include "numerics/hooks.h"
#include "workbench/selectionreaders.h"

namespace linmultivar {

namespace {
constexpr TAlphaColor red = 0xFFFF0000u, blue = 0xFF0000FFu;
QString g4(double x) { return lsq::num(x, 4); }
QString g5(double x) { return lsq::num(x, 5); }
TarrayD column(const TarrayDD& a, int c, int rows)
{
  TarrayD v = newvector(rows);
  for (int i = 1; i <= rows; ++i) v[i] = a[i][c];
  return v;
}
} // namespace

QString refusal(int numrows, int numcolumns)
{
  if (numrows < 3 || numcolumns < 2) return QStringLiteral("At least 3 rows and 2 columns required");
  return {};
}

bool compute(const Tmyarray& sel, Result& out, const std::function<bool(double)>& keepgoing)
{
  Result r;
  const int N = sel.numcolumns, p = N - 1;
  lsq::Completed kept = lsq::completerows(sel.arr, sel.numrows, N, 2, N);
  const int M = kept.m;
  if (M < 3) {
    librarymessage(refusal(M, N).toStdString());
    return false;
  }
  r.M = M;
  r.N = N;
  r.p = p;
  r.xname = sel.colnames.value(0);
  for (int j = 1; j <= p; ++j) r.depnames << sel.colnames.value(j);
  r.arr = std::move(kept.arr);
  r.rows = std::move(kept.rows);
  r.missing = lsq::missingtext(kept);
  for (TarrayD* v : {&r.slopes, &r.intercepts, &r.errslopes, &r.errintercepts, &r.rs, &r.ps}) *v = newvector(p);
  const TarrayD x = column(r.arr, 1, M);
  r.minx = *std::min_element(x.begin() + 1, x.end());
  r.maxx = *std::max_element(x.begin() + 1, x.end());
  // The spread of the values brought near unit size: a deviation in the data's units may vanish.
  if (!(spreadknown(x).scaledsd > 0)) {
    librarymessage("Zero variance on X");
    return false;
  }
  // One fit of every response on x: it takes each response less its mean and times a power of
  // two, so that r, t, lambda and F are those of the data at any scale or offset.
  TarrayDD X = newmatrix(M, 2), Y = newmatrix(M, p);
  for (int i = 1; i <= M; ++i) {
    X[i][1] = 1;
    X[i][2] = x[i];
    for (int j = 1; j <= p; ++j) Y[i][j] = r.arr[i][j + 1];
  }
  lsq::Fit f;
  if (keepgoing && !keepgoing(0.2)) return false;
  if (!lsq::fit(X, M, 2, Y, p, f)) {
    // Also inside a background task: a library message, shown when the task ends.
    librarymessage("Zero variance on X");
    return false;
  }
  bool zerovariance = false;
  const double c = 1.000000000000001;
  for (int j = 1; j <= p; ++j) {
    const TarrayD y = column(r.arr, j + 1, M);
    double rr = correlationknown(x, y, M);
    if (ismissing(rr)) {
      rr = 0;
      zerovariance = true;
    }
    const double t = rr * std::sqrt((M - 2) / ((c - rr) * (rr + c)));
    const double nu = M - 2;
    r.rs[j] = rr;
    r.ps[j] = nu + t * t == 0 ? 1 : lsq::tprob(t, nu);
    const lsq::Coefficient a = lsq::coefficient(f, 1, j, M - 2), b = lsq::coefficient(f, 2, j, M - 2);
    r.intercepts[j] = a.b;
    r.slopes[j] = b.b;
    r.errintercepts[j] = a.se;
    r.errslopes[j] = b.se;
  }

  // Regression (H) and residual (E) sums of squares and products of the scaled responses; the
  // traces of R^2 and the mean square add the responses in their own units, each term here taken
  // to the scale of the largest response, so that neither overflows where the ratio does not.
  // Hundreds of responses make these the long part of the work.
  TarrayDD H, E;
  const auto at = [&keepgoing](double share) {
    return keepgoing ? std::function<bool()>([&keepgoing, share] { return keepgoing(share); }) : std::function<bool()>();
  };
  if (!lsq::crossproducts(f.explained, M, p, H, at(0.3)) || !lsq::crossproducts(f.residual, M, p, E, at(0.6))) return false;
  if (keepgoing && !keepgoing(0.9)) return false;
  double least = f.yscale[1];
  for (int j = 2; j <= p; ++j) least = std::min(least, f.yscale[j]);
  TarrayDD T = E;
  double trH = 0, trE = 0;
  for (int j = 1; j <= p; ++j) {
    const double w = least / f.yscale[j];
    trH += H[j][j] * w * w;
    trE += E[j][j] * w * w;
    for (int k = 1; k <= p; ++k) T[j][k] += H[j][k];
  }
  r.R2 = trH / (trH + trE);
  r.MSE = unscaled(trE, least, 2) / (static_cast<double>(N - 1) * (M - 2));

  bool failed = false;
  if (zerovariance) {
    librarymessage("Zero variance on a dependent variable, can not run MANOVA");
    failed = true;
  } else if (M < N + 1) {
    librarymessage("Need two more cases than variables for MANOVA");
    failed = true;
  }
  std::function<bool(double)> testing;
  if (keepgoing) testing = [&keepgoing](double f) { return keepgoing(0.9 + 0.1 * f); };
  const bool tested = !failed && lsq::wilks(E, T, p, r.lambda, r.lambdazero, testing);
  if (keepgoing && !keepgoing(1)) return false;
  if (tested) {
    r.tested = true;
    r.df1 = p;
    r.df2 = (M - 2 - p / 2.0) - (p - 2) / 2.0;
    if (!r.lambdazero) {
      r.F = (1 - r.lambda) / r.lambda * r.df2 / r.df1;
      if (r.F > 0) r.preg = lsq::fprob(r.F, r.df1, r.df2);
    }
  }
  out = std::move(r);
  return true;
}

QString report(const Result& r)
{
  const QString ind = QStringLiteral("<ind x=\"100\">");
  QString s = "<b>Overall statistics</b><br>";
  if (!r.missing.isEmpty()) s += "<b>Missing values:</b>" + ind + r.missing + "<br>";
  s += "<b><i>R</i><sup>2</sup>:</b>" + ind + g4(r.R2) + "<br>";
  s += "<b>MSE:</b>" + ind + g4(r.MSE) + "<br><br>";
  s += "<b>MANOVA</b><br>";
  if (!r.tested) return s + "<b>FAILED</b>";
  s += QStringLiteral("<b>Wilks\u00b4 lambda:</b>") + ind + g4(r.lambda) + "<br>";
  if (!r.lambdazero && !(r.F > 0)) return s + "<b>FAILED</b>";
  // A lambda of 0 has an infinite F: shown as not computable, never as a number.
  s += "<b><i>F</i>:</b>" + ind + (r.lambdazero ? lsq::num(MISSING_VALUE, 4) : g4(r.F)) + "<br>";
  s += "<b>df1:</b>" + ind + QString::number(static_cast<int>(r.df1)) + "<br>";
  s += "<b>df2:</b>" + ind + g4(r.df2) + "<br>";
  s += "<b><i>p</i>(regr):</b>" + ind + (r.lambdazero ? lsq::num(MISSING_VALUE, 4) : g4(r.preg)) + "<br>";
  return s;
}

void filltable(CellGrid& grid, const Tmyarray& sel, const Result& r, int mode)
{
  CellGridUpdate update(grid);
  if (mode == SlopesGrid) {
    grid.setSize(r.N, 7);
    grid.clear();
    const char* heads[] = {"Variable", "Slope", "Error", "Intercept", "Error", "r", "p"};
    for (int c = 0; c < 7; ++c) grid.setCell(0, c, QString::fromLatin1(heads[c]));
    for (int j = 1; j <= r.p; ++j) {
      grid.setCell(j, 0, r.depnames.value(j - 1));
      const double v[] = {r.slopes[j], r.errslopes[j], r.intercepts[j], r.errintercepts[j], r.rs[j], r.ps[j]};
      for (int c = 1; c <= 6; ++c) grid.setCell(j, c, g5(v[c - 1]));
    }
    return;
  }
  // Every row of the selection; a row left out for a missing dependent shows its x alone.
  const int rows = sel.numrows;
  std::vector<int> fitted(static_cast<std::size_t>(rows) + 1, 0);
  for (int k = 1; k <= r.M; ++k) fitted[static_cast<std::size_t>(r.rows[static_cast<std::size_t>(k)])] = k;
  grid.setSize(rows + 1, r.N);
  grid.clear();
  grid.setCell(0, 0, r.xname);
  for (int j = 1; j <= r.p; ++j) grid.setCell(0, j, r.depnames.value(j - 1));
  for (int i = 1; i <= rows; ++i) {
    if (ismissing(sel.arr[i][1])) {
      grid.setCell(i, 0, QStringLiteral("?"));
      continue;
    }
    const int k = fitted[static_cast<std::size_t>(i)];
    const double x = k ? r.arr[k][1] : sel.arr[i][1];
    grid.setCell(i, 0, g5(x));
    if (!k) continue;
    for (int j = 1; j <= r.p; ++j) {
      const double yhat = r.intercepts[j] + r.slopes[j] * x;
      grid.setCell(i, j, g5(mode == PredictionsGrid ? yhat : r.arr[k][j + 1] - yhat));
    }
  }
}

void columnsplot(grcontextP grc, const Tmyarray& sel, const Result& r, int k, bool labels)
{
  grclear(grc);
  grc->axes = true;
  if (k < 1 || k > r.p) return;
  grc->xlabeltext = r.xname;
  grc->ylabeltext = r.depnames.value(k - 1);
  grsetscale(grc);
  const double a = r.slopes[k], b = r.intercepts[k];
  graddline(grc, r.minx, b + a * r.minx, r.maxx, b + a * r.maxx, 1, red, TStrokeDash::Solid, -1);
  const TarrayD x = column(r.arr, 1, r.M), y = column(r.arr, k + 1, r.M);
  // The attributes of the rows fitted.
  QStringList symbols, names;
  TarrayCol colors(static_cast<std::size_t>(r.M) + 1, 0);
  for (int i = 1; i <= r.M; ++i) {
    const int row = r.rows[static_cast<std::size_t>(i)];
    symbols << sel.rowsymbols.value(row - 1);
    names << sel.rownames.value(row - 1);
    if (row < static_cast<int>(sel.rowcolors.size())) colors[static_cast<std::size_t>(i)] = sel.rowcolors[static_cast<std::size_t>(row)];
  }
  grplotsymbols(grc, x, y, 1, symbols, colors, false);
  graddlabels(grc, x, y, blue, names, labels, false);
  grautoscale(grc, true, true);
}

} // namespace linmultivar
