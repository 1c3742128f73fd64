#include "analyses/landmarks/landlinreg.h"

#include <algorithm>
#include <cmath>

#include "analyses/shared/lsqcore.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/hooks.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/reportmarkup.h"

namespace landlinreg {

namespace {

// A value of the report; an undefined one (all coordinates constant) reads "not computable".
QString g(double v, int digits) { return lsq::num(v, digits); }

} // namespace

QString checkshape(int M, int N, int dims)
{
  const int minN = dims == 3 ? 4 : 3;
  if (M < 3 || N < minN) return QStringLiteral("At least 3 rows and %1 columns required").arg(minN);
  // The deformation view pairs the coordinates into landmarks: an incomplete last one would be
  // read past the coordinates.
  if ((N - 1) % dims != 0)
    return dims == 3 ? QStringLiteral("Incorrect number of columns (require x variable plus x-y-z landmarks)")
                     : QStringLiteral("Odd number of columns required (x variable plus x-y landmarks)");
  return {};
}

bool fillmeans(const Tmyarray& sel, TarrayDD& arr)
{
  const int M = sel.numrows, N = sel.numcolumns;
  for (int j = 1; j <= N; ++j) {
    bool any = false;
    for (int i = 1; i <= M && !any; ++i) any = !ismissing(sel.arr[i][j]);
    if (!any) {
      librarymessage((QStringLiteral("No values for variable ") + onelinetext(sel.colnames.value(j - 1))).toStdString());
      return false;
    }
  }
  arr = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) arr[i][j] = sel.arr[i][j];
  fillmissingmeans(arr);
  return true;
}

namespace {

// The lines and the test of the multivariate regression core on the filled selection `sel`,
// with what the landmark windows add: constant columns recognised relative to their magnitude,
// and a zero effect (F = 0) reported as a result.
bool regress(Tmyarray& sel, Result& out, const std::function<bool(double)>& keepgoing)
{
  const int M = sel.numrows, N = sel.numcolumns;
  // A constant column leaves a trace of spread after rounding (the mean of equal values need not
  // be that value), which the core would take for variation: constants are recognised relative
  // to their magnitude, x refused, and a constant coordinate handed over as exact zeros and
  // shifted back afterwards.
  TarrayD shift = newvector(N);
  std::vector<bool> constant(static_cast<std::size_t>(N) + 1, false);
  for (int j = 1; j <= N; ++j) {
    double lo = sel.arr[1][j], hi = lo;
    for (int i = 2; i <= M; ++i) {
      lo = std::min(lo, sel.arr[i][j]);
      hi = std::max(hi, sel.arr[i][j]);
    }
    if (hi - lo > 1e-13 * std::max(std::fabs(lo), std::fabs(hi))) continue;
    if (j == 1) {
      librarymessage("Zero variance on X");
      return false;
    }
    constant[static_cast<std::size_t>(j)] = true;
    shift[j] = sel.arr[1][j];
    for (int i = 1; i <= M; ++i) sel.arr[i][j] = 0;
  }
  Result r;
  if (!linmultivar::compute(sel, r.fit, keepgoing)) return false;
  for (int j = 2; j <= N; ++j) {
    if (!constant[static_cast<std::size_t>(j)]) continue;
    r.fit.intercepts[j - 1] += shift[j];
    for (int i = 1; i <= r.fit.M; ++i) r.fit.arr[i][j] = shift[j];
  }
  const linmultivar::Result& f = r.fit;
  r.M = M;
  r.N = N;
  r.p = f.p;
  r.slopes = f.slopes;
  r.intercepts = f.intercepts;
  r.errslopes = f.errslopes;
  r.errintercepts = f.errintercepts;
  r.rs = f.rs;
  r.ps = f.ps;
  r.minsco = f.minx;
  r.maxsco = f.maxx;
  r.R2 = f.R2;
  r.MSE = f.MSE;
  Manova& mv = r.manova;
  if (f.tested) {
    mv.havelambda = true;
    mv.lambda = f.lambda;
    mv.df1 = f.df1;
    mv.df2 = f.df2;
    if (!f.lambdazero) {
      // Lambda cannot exceed 1: a slightly negative F is rounding of a zero effect, which is a
      // result (p = 1), not a failure.
      double F = f.F;
      if (F < 0 && F > -1e-9) F = 0;
      if (F >= 0 && std::isfinite(F)) {
        mv.F = F;
        mv.p = F > 0 ? f.preg : 1;
        mv.ok = true;
      }
    }
  }
  double lo = 0, hi = 0, m = 0, st = 0;
  int decimals = 0;
  scorerange(r, lo, hi, m, st, decimals);
  r.meanshape = predict(r, m);
  out = std::move(r);
  return true;
}

} // namespace

bool compute(const TarrayDD& arr, int M, int N, Result& out, const std::function<bool(double)>& keepgoing)
{
  Tmyarray sel;
  sel.numrows = M;
  sel.numcolumns = N;
  sel.arr = arr;
  return regress(sel, out, keepgoing);
}

bool compute(const Tmyarray& sel, Result& out, const std::function<bool(double)>& keepgoing)
{
  Tmyarray filled = sel;
  if (!fillmeans(sel, filled.arr)) return false;
  return regress(filled, out, keepgoing);
}

QString report(const Result& r)
{
  auto line = [](const QString& label, const QString& value) {
    return QStringLiteral("<b>") + label + QStringLiteral("</b><ind x=\"100\">") + value + QStringLiteral("<br>");
  };
  QString s = QStringLiteral("<b>Overall statistics</b><br>");
  s += line(QStringLiteral("<i>R</i><sup>2</sup>:"), g(r.R2, 4));
  s += line(QStringLiteral("MSE:"), g(r.MSE, 4));
  s += QStringLiteral("<br><b>MANOVA</b><br>");
  const Manova& mv = r.manova;
  if (mv.havelambda) s += line(QStringLiteral("Wilks\u00b4 lambda:"), g(mv.lambda, 4));
  if (mv.ok) {
    s += line(QStringLiteral("<i>F</i>:"), g(mv.F, 4));
    s += line(QStringLiteral("df1:"), QString::number(static_cast<long long>(std::llround(mv.df1))));
    s += line(QStringLiteral("df2:"), g(mv.df2, 4));
    s += line(QStringLiteral("<i>p</i>(regr):"), g(mv.p, 4));
  } else s += QStringLiteral("<b>FAILED</b><br>");
  return s;
}

void scorerange(const Result& r, double& lo, double& hi, double& middle, double& step, int& decimals)
{
  middle = (r.minsco + r.maxsco) / 2;
  lo = middle - 4 * (middle - r.minsco);
  hi = middle + 4 * (middle - r.minsco);
  const double w = 4 * (r.maxsco - r.minsco);
  static const double bounds[][2] = {{10000, 500}, {5000, 100}, {1000, 50}, {500, 10}, {100, 5}, {50, 1},
                                     {10, 0.5},    {1, 0.1},    {0.5, 0.05}, {0.1, 0.01}, {0.05, 0.005}};
  step = 0.001;
  decimals = 3;
  if (!(w > 0) || !std::isfinite(w)) return;
  // The rows hold for ranges from 0.01 to 10000; a range beyond them (x in small or large units)
  // takes the step of the same range in units a power of ten apart, and the decimals with it, so
  // that the control steps and shows the values of x at any scale.
  int shift = 0;
  double v = w;
  while (v > 10000) {
    v /= 10;
    ++shift;
  }
  while (v <= 0.01) {
    v *= 10;
    --shift;
  }
  double base = 0.001;
  for (const auto& b : bounds)
    if (v > b[0]) {
      base = b[1];
      break;
    }
  step = base * std::pow(10.0, shift);
  decimals = 3 + std::max(0, -shift);
}

double valueat(const Result& r, double shown, double shownmiddle)
{
  return (r.minsco + r.maxsco) / 2 + (shown - shownmiddle);
}

TarrayD predict(const Result& r, double v)
{
  TarrayD t = newvector(r.p);
  for (int j = 1; j <= r.p; ++j) t[j] = r.intercepts[j] + r.slopes[j] * v;
  return t;
}

} // namespace landlinreg
