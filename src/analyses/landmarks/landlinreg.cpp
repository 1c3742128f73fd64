#include "analyses/landmarks/landlinreg.h"

#include <algorithm>
#include <cmath>

#include "numerics/descriptive.h"
#include "numerics/linsolve.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "numerics/twosampletests.h"
#include "workbench/dialogs.h"
#include "workbench/readers.h"

namespace landlinreg {

namespace {

QString g(double v, int digits) { return QString::fromStdString(formatgeneral(v, digits)); }

// det of a p x p matrix by LU factors; false when a row is zero.
bool determinant(TarrayDD a, int p, double& det)
{
  TarrayI indx;
  double d = 1;
  if (!ludecompose(a, p, indx, d)) return false;
  for (int j = 1; j <= p; ++j) d *= a[j][j];
  det = d;
  return std::isfinite(det);
}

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
      dialogs().error(QStringLiteral("No values for variable ") + (j - 1 < sel.colnames.size() ? sel.colnames[j - 1] : QString()));
      return false;
    }
  }
  arr = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) arr[i][j] = sel.arr[i][j];
  fillmissingmeans(arr);
  return true;
}

bool compute(const TarrayDD& arr, int M, int N, Result& out, const std::function<void()>& pump)
{
  auto step = [&] {
    if (pump) pump();
  };
  Result r;
  r.M = M;
  r.N = N;
  const int p = r.p = N - 1;
  r.slopes = newvector(p);
  r.intercepts = newvector(p);
  r.errslopes = newvector(p);
  r.errintercepts = newvector(p);
  r.rs = newvector(p);
  r.ps = newvector(p);
  TarrayD x = newvector(M), y = newvector(M), sig = newvector(M);
  for (int i = 1; i <= M; ++i) x[i] = arr[i][1];
  r.minsco = *std::min_element(x.begin() + 1, x.end());
  r.maxsco = *std::max_element(x.begin() + 1, x.end());
  bool zerovar = false;
  step();
  const double sx = stdevknown(x);
  // Rounding leaves a trace of spread in a constant column: the test is relative to its size.
  if (!(sx > 1e-13 * std::max(std::fabs(r.minsco), std::fabs(r.maxsco)))) {
    dialogs().error(QStringLiteral("Zero variance on X"));
    return false;
  }
  for (int j = 1; j <= p; ++j) {
    step();
    double ymax = 0;
    for (int i = 1; i <= M; ++i) {
      y[i] = arr[i][j + 1];
      ymax = std::max(ymax, std::fabs(y[i]));
    }
    const double sy = stdevknown(y);
    double rj = 0;
    if (!(sy > 1e-13 * ymax)) zerovar = true;
    else rj = std::clamp(covarianceknown(x, y, M) / (sx * sy), -1.0, 1.0);
    r.rs[j] = rj;
    const double f = M - 2;
    const double t = rj * std::sqrt(f / ((1.000000000000001 - rj) * (rj + 1.000000000000001)));
    r.ps[j] = f + t * t == 0 ? 1 : incompletebeta(f / 2, 0.5, f / (f + t * t));
    double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
    bool err = false;
    linefit(x, y, M, sig, false, a, b, siga, sigb, chi2, q, false, err);
    r.intercepts[j] = a;
    r.slopes[j] = b;
    r.errintercepts[j] = siga;
    r.errslopes[j] = sigb;
  }
  step();
  // Hypothesis and error sums of squares and products.
  TarrayD mean = newvector(p);
  for (int j = 1; j <= p; ++j) {
    for (int i = 1; i <= M; ++i) mean[j] += arr[i][j + 1];
    mean[j] /= M;
  }
  TarrayDD H = newmatrix(p, p), E = newmatrix(p, p);
  TarrayD fit = newvector(p), res = newvector(p);
  for (int i = 1; i <= M; ++i) {
    for (int j = 1; j <= p; ++j) {
      const double yhat = r.intercepts[j] + r.slopes[j] * x[i];
      fit[j] = yhat - mean[j];
      res[j] = arr[i][j + 1] - yhat;
    }
    for (int j = 1; j <= p; ++j)
      for (int k = 1; k <= j; ++k) {
        H[j][k] += fit[j] * fit[k];
        E[j][k] += res[j] * res[k];
      }
  }
  double trH = 0, trE = 0;
  for (int j = 1; j <= p; ++j) {
    for (int k = 1; k < j; ++k) {
      H[k][j] = H[j][k];
      E[k][j] = E[j][k];
    }
    trH += H[j][j];
    trE += E[j][j];
  }
  r.R2 = trE + trH > 0 ? trH / (trE + trH) : 0;
  r.MSE = M > 2 ? trE / (p * (M - 2.0)) : 0;
  step();

  Manova& mv = r.manova;
  if (zerovar) dialogs().error(QStringLiteral("Zero variance on a dependent variable, can not run MANOVA"));
  else if (M < N + 1) dialogs().error(QStringLiteral("Need two more cases than variables for MANOVA"));
  else {
    TarrayDD T = newmatrix(p, p);
    for (int j = 1; j <= p; ++j)
      for (int k = 1; k <= p; ++k) T[j][k] = E[j][k] + H[j][k];
    double detE = 0, detT = 0;
    if (determinant(E, p, detE) && determinant(T, p, detT) && detT != 0) {
      mv.havelambda = true;
      mv.lambda = detE / detT;
      mv.df1 = p;
      mv.df2 = M - p - 1;
      double F = (1 - mv.lambda) / mv.lambda * (mv.df2 / mv.df1);
      // Lambda cannot exceed 1: a slightly negative F is rounding of a zero effect, which is a
      // result (p = 1), not a failure.
      if (F < 0 && F > -1e-9) F = 0;
      if (F >= 0 && std::isfinite(F)) {
        mv.F = F;
        double pv = incompletebeta(mv.df2 / 2, mv.df1 / 2, mv.df2 / (mv.df2 + mv.df1 * F));
        if (pv > 1) pv = 2 - pv;
        mv.p = pv;
        mv.ok = true;
      }
    }
  }

  double lo = 0, hi = 0, m = 0, st = 0;
  scorerange(r, lo, hi, m, st);
  r.meanshape = predict(r, m);
  out = std::move(r);
  return true;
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
    s += line(QStringLiteral("<i>p</i> (regr):"), g(mv.p, 4));
  } else s += QStringLiteral("<b>FAILED</b><br>");
  return s;
}

void scorerange(const Result& r, double& lo, double& hi, double& middle, double& step)
{
  middle = (r.minsco + r.maxsco) / 2;
  lo = middle - 4 * (middle - r.minsco);
  hi = middle + 4 * (middle - r.minsco);
  const double w = 4 * (r.maxsco - r.minsco);
  static const double bounds[][2] = {{10000, 500}, {5000, 100}, {1000, 50}, {500, 10}, {100, 5}, {50, 1},
                                     {10, 0.5},    {1, 0.1},    {0.5, 0.05}, {0.1, 0.01}, {0.05, 0.005}};
  step = 0.001;
  for (const auto& b : bounds)
    if (w > b[0]) {
      step = b[1];
      break;
    }
}

TarrayD predict(const Result& r, double v)
{
  TarrayD t = newvector(r.p);
  for (int j = 1; j <= r.p; ++j) t[j] = r.intercepts[j] + r.slopes[j] * v;
  return t;
}

} // namespace landlinreg
