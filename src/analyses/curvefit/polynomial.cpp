#include "analyses/curvefit/polynomial.h"


#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analyses/shared/svdfit.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "workbench/resulttext.h"

namespace polynomial {

namespace {
QString general(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }
const QString notcomputable = notcomputablestring();
} // namespace

bool readpairs(const Tcolumns& columns, TarrayD& x, TarrayD& y, int& N)
{
  auto refuse = [](const char* text) {
    dialogs().error(QString::fromLatin1(text));
    return false;
  };
  if (columns.numcolumns != 2) return refuse("Two columns not selected");
  if (!numericcolumns(columns)) return false;
  const Tcolumn& c1 = *columns.columnlist[0];
  const Tcolumn& c2 = *columns.columnlist[1];
  // Paired by sheet row: a row without both values, an empty cell past the end of the shorter
  // column too, is left out.
  Trowpairs p = rowpairs(c1, c2);
  N = p.n();
  x = std::move(p.x);
  y = std::move(p.y);
  if (N < 3) return refuse("At least 3 value pairs must be given");
  if (!(spreadknown(x).scaledsd > 0)) {
    x.clear();
    y.clear();
    return refuse("All x values are identical");
  }
  return true;
}

// By Horner's rule: the powers of x of data times 2^-600 leave the doubles where the terms do not.
double value(const TarrayD& a, int order, double x)
{
  double s = 0;
  for (int k = order; k >= 0; --k) s = s * x + a[k + 1];
  return s;
}

double value(const Fit& f, double x)
{
  const double z = (x - f.mx) / f.sx;
  double s = 0;
  for (int k = f.order; k >= 0; --k) s = s * z + f.b[k + 1];
  return f.my + s / f.fy;
}

TarrayD coefficients(const Fit& f, double origin)
{
  // The coefficients of the powers of (x - m) / s moved to powers of (x - origin) / s by repeated
  // synthetic division, then divided by s^k one division at a time. Divided first, a coefficient
  // that leaves the doubles (the cubic's of x times 2^600) took its share of the lower ones with it.
  TarrayD a = f.b;
  const int order = f.order;
  const double m = (f.mx - origin) / f.sx;
  for (int i = 0; i < order; ++i)
    for (int j = order - 1; j >= i; --j) a[j + 1] -= m * a[j + 2];
  for (int k = 0; k <= order; ++k) {
    const bool nonzero = a[k + 1] != 0;
    a[k + 1] /= f.fy;
    for (int j = 0; j < k; ++j) a[k + 1] /= f.sx;
    // Below the range of numbers (x near the largest ones) the coefficient has no value in the
    // data's units, as it has none beyond it.
    if (nonzero && a[k + 1] == 0) a[k + 1] = std::numeric_limits<double>::quiet_NaN();
  }
  a[1] += f.my;
  return a;
}

QString equation(const TarrayD& a, int order, int digits, double origin)
{
  for (int k = 1; k <= order + 1; ++k)
    if (!std::isfinite(a[k])) return notcomputable;
  const QString var = origin == 0 ? QStringLiteral("x") : QStringLiteral("t");
  QString eq = general(a[1], digits);
  for (int k = 1; k <= order; ++k) {
    QString term = general(a[k + 1], digits) + var;
    if (k >= 2) term += QString::number(k);
    if (a[k] >= 0) term += QStringLiteral("+");
    eq = term + eq;
  }
  if (origin != 0) eq += QStringLiteral(", t = x") + (origin > 0 ? QStringLiteral("-") : QStringLiteral("+")) + origintext(std::fabs(origin));
  return eq;
}

Fit fit(const TarrayD& x, const TarrayD& y, int N, int order)
{
  Fit f;
  f.order = order;
  f.N = N;
  const int ma = order + 1;
  // x centred and standardised, y centred and times a power of two near the reciprocal of its
  // largest deviation (exact): sums of squares of either neither vanish nor overflow.
  const Spread sx = spreadknown(x);
  const double mx = sx.mean, my = meanknown(y), s = sx.scaledsd / sx.scale;
  TarrayD z = newvector(N), c = newvector(N);
  double big = 0;
  for (int i = 1; i <= N; ++i) {
    z[i] = (x[i] - mx) / s;
    c[i] = y[i] - my;
    big = std::max(big, std::fabs(c[i]));
  }
  const double fy = binaryscale(big);
  for (int i = 1; i <= N; ++i) c[i] *= fy;
  TarrayDD u = newmatrix(N, order + 1), v = newmatrix(order + 1, order + 1);
  TarrayD w = newvector(order + 1);
  f.a = newvector(order + 1);
  curvefit::svdfit(
      z, c, N, f.a, ma, u, v, w, f.chi2, f.r2, f.F,
      [order](double t, TarrayD& p) {
        p[1] = 1;
        for (int k = 1; k <= order; ++k) p[k + 1] = p[k] * t;
      },
      f.err);
  f.b = f.a;
  f.mx = mx;
  f.sx = s;
  f.my = my;
  f.fy = fy;
  f.chi2 = unscaled(f.chi2, fy, 2);
  f.a = coefficients(f, 0);
  if (f.err != 0) return f;

  // y without spread has no regression to test (the F of a perfect fit would pose as one).
  double ymax = 0;
  for (int i = 1; i <= N; ++i) ymax = std::max(ymax, std::abs(y[i]));
  const Spread sy = spreadknown(y);
  f.flat = sy.scaledsd <= 1e-13 * ymax * sy.scale;
  if (f.flat) f.r2 = 0;

  const int k = order + 1;
  f.chi2text = general(f.chi2, 5);
  if (N - k - 1 > 0) {
    f.aicctext = general(f.chi2 + 2 * k + 2.0 * k * (k + 1) / (N - k - 1), 5);
    f.aictext = general(f.chi2 + 2 * k, 5);
  } else {
    f.aicctext = f.aictext = QStringLiteral("NA");
  }
  f.r2text = general(f.r2, 5);
  const int df1 = order, df2 = N - order - 1;
  if (df2 < 1) {
    f.Ftext = f.ptext = QStringLiteral("NA");
  } else if (f.flat) {
    f.Ftext = f.ptext = notcomputable;
  } else {
    f.Ftext = general(f.F, 5);
    f.ptext = general(incompletebeta(df2 / 2.0, df1 / 2.0, df2 / (df2 + df1 * f.F)), 5);
  }
  // As many digits as the equation needs to give the fitted curve at the data's x: the
  // coefficients of powers of calendar years cancel to a small part of themselves. Where no
  // number of digits does, the equation is written about a round origin near the mean of x.
  TarrayD curve = newvector(N);
  for (int i = 1; i <= N; ++i) curve[i] = value(f, x[i]);
  auto digitsabout = [&](const TarrayD& a, double origin) {
    TarrayD shown = newvector(order + 1);
    int digits = 0;
    return equationdigits(4, curve, N, [&](int d, int i) {
      if (d != digits) {
        for (int j = 1; j <= order + 1; ++j) shown[j] = written(a[j], d);
        digits = d;
      }
      return value(shown, order, x[i] - origin);
    });
  };
  auto computable = [order](const TarrayD& a) {
    for (int k = 1; k <= order + 1; ++k)
      if (!std::isfinite(a[k])) return false;
    return true;
  };
  int chosen = digitsabout(f.a, 0);
  if (chosen == 0 || !computable(f.a)) {
    const double origin = roundorigin(mx, sx.scaledsd / sx.scale);
    TarrayD about = coefficients(f, origin);
    const int d = computable(about) ? digitsabout(about, origin) : 0;
    if (d != 0) {
      f.a = std::move(about);
      f.origin = origin;
      chosen = d;
    }
  }
  f.equation = equation(f.a, order, chosen == 0 ? 17 : chosen, f.origin);
  f.digits = std::max(6, chosen == 0 ? 17 : chosen);
  return f;
}

QString report(const Fit& f)
{
  if (f.err != 0) return QStringLiteral("<b>FAILED</b><br>");
  const QString ind = QStringLiteral("<ind x=\"100\">");
  QString s = QStringLiteral("<b>Polynomial regression, order ") + QString::number(f.order) +
              QStringLiteral("</b><br><br>");
  s += QStringLiteral("<b>chi<sup>2</sup>:</b>") + ind + f.chi2text + QStringLiteral("<br>");
  s += QStringLiteral("<b>Akaike ICc:</b>") + ind + f.aicctext + QStringLiteral("<br>");
  s += QStringLiteral("<b>Akaike IC:</b>") + ind + f.aictext;
  s += QStringLiteral("<br><b>R<sup>2</sup>:</b>") + ind + f.r2text + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>F</i>:</b>") + ind + f.Ftext + QStringLiteral("<br>");
  s += QStringLiteral("<b><i>p</i>:</b>") + ind + f.ptext + QStringLiteral("<br><br>");
  if (f.origin != 0)
    s += QStringLiteral("About x = 0 the coefficients cannot give the curve in double precision: a<sub>k</sub> "
                        "multiplies (x - x<sub>0</sub>)<sup>k</sup> with <b>x<sub>0</sub>:</b> ") +
         origintext(f.origin) + QStringLiteral("<br><br>");
  for (int k = 0; k <= f.order; ++k)
    s += QStringLiteral("<b>a<sub>%1</sub>:</b>").arg(k) + ind + general(f.a[k + 1], f.digits) + QStringLiteral("<br>");
  s += QStringLiteral("<br><b>Equation:</b> ") + f.equation + QStringLiteral("<br>");
  return s;
}

void fillgrid(CellGrid& g, const TarrayD& x, const TarrayD& y, int N, const Fit& f)
{
  CellGridUpdate update(g);
  g.setSize(0, 0);
  g.setSize(N + 1, 4);
  g.setCell(0, 0, QStringLiteral("x"));
  g.setCell(0, 1, QStringLiteral("y"));
  g.setCell(0, 2, QStringLiteral("f(x)"));
  g.setCell(0, 3, QStringLiteral("Residual"));
  // f(x) in the digits that tell the rows apart and show it to the residuals' spread (6 digits
  // read values about 1e6 to the unit).
  std::vector<double> fx(static_cast<std::size_t>(std::max(N, 0)));
  double ss = 0;
  for (int i = 1; i <= N; ++i) {
    fx[static_cast<std::size_t>(i - 1)] = value(f, x[i]);
    const double r = y[i] - fx[static_cast<std::size_t>(i - 1)];
    if (std::isfinite(r)) ss += r * r;
  }
  const std::vector<int> digits = unitcolumndigits(fx.data(), N, 1, N > 0 ? std::sqrt(ss / N) : 0.0, 6);
  for (int i = 1; i <= N; ++i) {
    const double v = fx[static_cast<std::size_t>(i - 1)];
    g.setCell(i, 0, general(x[i], 15));
    g.setCell(i, 1, general(y[i], 15));
    g.setCell(i, 2, general(v, digits[static_cast<std::size_t>(i - 1)]));
    g.setCell(i, 3, general(y[i] - v, 6));
  }
}

void plot(grcontextP grc, const Tcolumns& columns, const Fit& f, double minx, double maxx, bool labels, bool flip)
{
  grclear(grc);
  grc->axes = true;
  const Tcolumn& c1 = *columns.columnlist[0];
  const Tcolumn& c2 = *columns.columnlist[1];
  grc->xlabeltext = flip ? c2.name : c1.name;
  grc->ylabeltext = flip ? c1.name : c2.name;
  grc->title = f.equation;
  grsetscale(grc);
  TarrayD cx = newvector(50), cy = newvector(50);
  for (int i = 1; i <= 50; ++i) {
    cx[i] = minx + (i - 1) / 49.0 * (maxx - minx);
    cy[i] = value(f, cx[i]);
  }
  // Both columns on the record's rows, so each point has the attributes of its own row.
  const TarrayD px = onrecordrows(columns, c1), py = onrecordrows(columns, c2);
  grplotsymbols(grc, px, py, 1, columns.rowsymbols, columns.rowcolors, flip);
  graddlabels(grc, px, py, 0xFF0000FFu, columns.rownames, labels, flip);
  graddpolyline(grc, cx, cy, 1, 0xFFFF0000u, TStrokeDash::Solid, flip);
  grautoscale(grc, true, true);
}

} // namespace polynomial
