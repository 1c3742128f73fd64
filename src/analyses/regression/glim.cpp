#include "analyses/regression/glim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analyses/shared/equationform.h"
#include "analyses/shared/lsqcore.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/linsolve.h"
#include "numerics/specialfunctions.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"

namespace glim {

namespace {
constexpr TAlphaColor red = 0xFFFF0000u, blue = 0xFF0000FFu;
constexpr double tiny = 1e-9, nearone = 0.999999999;
constexpr int maxsteps = 100;
QString g5(double x) { return lsq::num(x, 5); }
double sq(double v) { return v * v; }

// The change of the deviance between two steps must reach 1e-6, measured against the deviance
// itself once that exceeds `floor`, so that responses of any scale can converge. The deviances
// of the counts and proportions, and the gamma's, are free of units: there the floor is 1. A
// normal deviance is in the squared units of y: there it is a millionth of y's sum of squares
// about its mean, never a fixed size, which responses of 1e-6 lay below at once.
bool converged(double change, double deviance, double floor) { return std::abs(change) <= 1e-6 * std::max(floor, std::abs(deviance)); }

double floorof(const TarrayD& y, int N, int family)
{
  if (family != Normal) return 1;
  const double ym = meanof(y.data() + 1, N);
  double big = 0;
  for (int i = 1; i <= N; ++i) big = std::max(big, std::abs(y[i] - ym));
  const double f = binaryscale(big);
  double ss = 0;
  for (int i = 1; i <= N; ++i) ss += sq((y[i] - ym) * f);
  return 1e-6 * ss / f / f;
}
} // namespace

double linkfun(int link, double mu)
{
  switch (link) {
  case Reciprocal: return 1 / mu;
  case Log: return std::log(mu == 0 ? tiny : mu);
  case Logit:
    if (mu <= 0) mu = tiny;
    if (mu >= 1) mu = nearone;
    return std::log(mu / (1 - mu));
  default: return mu;
  }
}

double linkinvfun(int link, double eta)
{
  switch (link) {
  case Reciprocal: return 1 / eta;
  case Log: return std::exp(eta);
  // e^eta / (e^eta + 1) written so that e^eta never overflows (it did for eta over 709).
  case Logit: return eta > 0 ? 1 / (1 + std::exp(-eta)) : std::exp(eta) / (std::exp(eta) + 1);
  default: return eta;
  }
}

double linkderivfun(int link, double mu)
{
  if (mu == 0) mu = tiny;
  switch (link) {
  case Reciprocal: return -1 / (mu * mu);
  case Log: return 1 / mu;
  case Logit:
    if (mu == 1) mu = nearone;
    return 1 / (mu * (1 - mu));
  default: return 1;
  }
}

double varfun(int family, double mu)
{
  double v = 1;
  switch (family) {
  case Gamma: v = mu * mu; break;
  case Binomial: v = mu * (1 - mu); break;
  case Poisson: v = mu; break;
  default: break;
  }
  return v == 0 ? tiny : v;
}

double devfun(int family, double mu, double y)
{
  switch (family) {
  case Gamma:
    if (mu == 0) mu = tiny;
    return 2 * ((y - mu) / mu - std::log(y / mu));
  case Binomial: {
    if (mu == 0) mu = tiny;
    if (mu == 1) mu = nearone;
    const double y0 = y == 0 ? 1 : 0, y1 = y == 1 ? 1 : 0;
    return 2 * (y * std::log((y + y0) / mu) + (1 - y) * std::log((1 - y + y1) / (1 - mu)));
  }
  case Poisson:
    if (mu <= 0) mu = tiny;
    if (y <= 0) y = tiny;
    return 2 * (y * std::log(y / mu) - (y - mu));
  default: return (y - mu) * (y - mu);
  }
}

double sqresidfun(int family, double mu, double y)
{
  switch (family) {
  case Gamma:
    if (mu == 0) mu = tiny;
    return ((y - mu) / mu) * ((y - mu) / mu);
  case Binomial:
    if (mu == 0) mu = tiny;
    if (mu == 1) mu = nearone;
    return (y - mu) * (y - mu) / (mu * (1 - mu));
  case Poisson:
    if (mu <= 0) mu = tiny;
    return (y - mu) * (y - mu) / mu;
  default: return (y - mu) * (y - mu);
  }
}

double initfun(int family, double y) { return family == Binomial ? (y + 0.5) / 2 : y; }

QString check(const TarrayD& y, int N, int family, int link)
{
  for (int i = 1; i <= N; ++i) {
    const double v = y[i];
    if (family == Gamma && v <= 0) return QStringLiteral("Gamma distribution requires positive, non-zero y values");
    if (family == Binomial && (v < 0 || v > 1))
      return QStringLiteral("Binomial distribution requires values between 0 and 1 inclusive");
    if (link == Reciprocal && v == 0) return QStringLiteral("Reciprocal link requires non-zero values");
    // A negative count has no Poisson likelihood, and the log link starts from ln y.
    if (family == Poisson && v < 0) return QStringLiteral("Poisson distribution requires non-negative y values");
    if (link == Log && v < 0) return QStringLiteral("Log link requires non-negative y values");
  }
  return {};
}

namespace {
const QString nonfinite = QStringLiteral("IRLS failed: the fitted mean is not finite");
}

bool fit(const TarrayD& x, const TarrayD& y, int N, int family, int link, Fit& out)
{
  // The iteration runs on x less its mean times a power of two that brings it near 1, and on y
  // times a power of two too (below): the sums of its normal equations then neither lose the
  // spread of x to an offset (speeds + 1e7 gave another slope, + 1e8 a singular system) nor
  // overflow, and the fit is that of unit scale. The coefficients and errors go back to the data's units at the end.
  const double xbar = meanof(x.data() + 1, N);
  double bx = 0, by = 0;
  for (int i = 1; i <= N; ++i) {
    bx = std::max(bx, std::abs(x[i] - xbar));
    by = std::max(by, std::abs(y[i]));
  }
  const double xs = binaryscale(bx);
  // Normal and gamma responses are fitted in units near their size too (counts and proportions
  // are in units of their own), so that weights of mu squared neither overflow nor vanish and the
  // iteration is that of unit scale: the log link's intercept then moves by the logarithm of the
  // unit, the reciprocal link's line by the unit, the identity's by its inverse.
  const bool scalable = (family == Normal || family == Gamma) && link != Logit;
  const double ys = scalable ? binaryscale(by) : 1.0;
  // eta in the data's units is eta' / etaunit (less ln ys for the log link); the deviances of
  // normal responses are in squared units of y, the gamma's free of units.
  const double etaunit = link == Reciprocal ? 1 / ys : link == Log ? 1.0 : ys;
  const double devunit = family == Normal ? ys : 1.0;
  TarrayD u = newvector(N), v = newvector(N);
  for (int i = 1; i <= N; ++i) {
    u[i] = (x[i] - xbar) * xs;
    v[i] = y[i] * ys;
  }
  TarrayD mu = newvector(N), eta = newvector(N), w = newvector(N), z = newvector(N);
  for (int i = 1; i <= N; ++i) {
    mu[i] = initfun(family, v[i]);
    eta[i] = linkfun(link, mu[i]);
  }
  const double floor = floorof(v, N, family);
  double Dold = 1, dD = 1;
  int j = 0;
  bool done = false;
  TarrayDD inv = newmatrix(2, 2), b = newmatrix(2, 1);
  while (!done && j < maxsteps) {
    double sw = 0, swx = 0, swxx = 0, swz = 0, swxz = 0;
    for (int i = 1; i <= N; ++i) {
      const double g = linkderivfun(link, mu[i]);
      w[i] = 1 / (g * g * varfun(family, mu[i]));
      z[i] = (v[i] - mu[i]) * g + eta[i];
      sw += w[i];
      swx += w[i] * u[i];
      swxx += w[i] * u[i] * u[i];
      swz += w[i] * z[i];
      swxz += w[i] * u[i] * z[i];
    }
    if (!std::isfinite(sw + swx + swxx + swz + swxz)) {
      dialogs().error(nonfinite);
      return false;
    }
    inv = newmatrix(2, 2);
    inv[1][1] = sw;
    inv[1][2] = inv[2][1] = swx;
    inv[2][2] = swxx;
    b = newmatrix(2, 1);
    b[1][1] = swz;
    b[2][1] = swxz;
    int err = 0;
    Gauss(inv, 2, b, 1, err);
    // A singular system has no solution to go on from: the fit stops with the solver's message.
    if (err) return false;
    double D = 0;
    for (int i = 1; i <= N; ++i) {
      eta[i] = b[1][1] + b[2][1] * u[i];
      mu[i] = linkinvfun(link, eta[i]);
      D += devfun(family, mu[i], v[i]);
    }
    if (!std::isfinite(D)) {
      dialogs().error(nonfinite);
      return false;
    }
    dD = D - Dold;
    Dold = D;
    ++j;
    done = converged(dD, D, floor);
  }
  // The hundredth step counts when it met the tolerance.
  if (!done) {
    dialogs().error(QStringLiteral("IRLS did not converge within maximum number of iterations"));
    return false;
  }
  Fit f;
  f.iterations = j;
  double X2 = 0, D = 0;
  for (int i = 1; i <= N; ++i) {
    X2 += sqresidfun(family, mu[i], v[i]);
    D += devfun(family, mu[i], v[i]);
  }
  const double phi = family == Binomial || family == Poisson ? 1 : X2 / (N - 2);
  const double D0 = dev_interceptonly(v, N, family, link);
  // The slope a' and intercept b' of eta = b' + a' u, with u = (x - xbar) xs, in the data's units:
  // a = a' xs / etaunit and b = (b' - a' xs xbar) / etaunit (less ln ys for the log link), their
  // variances from those of a' and b'.
  const double c = xs * xbar;
  f.framed = true;
  f.xbar = xbar;
  f.xs = xs;
  f.a1 = b[2][1];
  f.b1 = b[1][1];
  f.etaunit = etaunit;
  f.etashift = link == Log ? std::log(ys) : 0.0;
  f.a = unscaled(b[2][1] * xs, etaunit);
  f.b = unscaled(b[1][1] - b[2][1] * c, etaunit) - f.etashift;
  f.X2 = unscaled(X2, devunit, 2);
  f.D = unscaled(D, devunit, 2);
  f.D0 = unscaled(D0, devunit, 2);
  f.phi = unscaled(phi, devunit, 2);
  // An estimated dispersion of 0 (the curve through every point, up to rounding) leaves the
  // likelihood and G without a value instead of dividing by it. For normal responses it is judged
  // against their spread about their mean, not against their own squares, which an offset fills
  // (a real scatter far from zero passed for none), and never below the rounding of the values;
  // all of them times a power of two near 1/|y|, whose squares neither overflow nor vanish.
  double bound = 1e-20 * N, residual = X2;
  if (family == Normal) {
    double bv = 0;
    for (int i = 1; i <= N; ++i) bv = std::max(bv, std::abs(v[i]));
    const double sc = binaryscale(bv);
    const double vm = meanof(v.data() + 1, N);
    constexpr double ulps = 64 * std::numeric_limits<double>::epsilon();
    double spread = 0, size = 0;
    residual = 0;
    for (int i = 1; i <= N; ++i) {
      spread += sq((v[i] - vm) * sc);
      size += sq(v[i] * sc);
      residual += sq((v[i] - mu[i]) * sc);
    }
    bound = std::max(1e-20 * spread, ulps * ulps * size);
  }
  if (family != Binomial && family != Poisson && residual <= bound) {
    f.phi = 0;
    f.sea = f.seb = 0;
    f.loglik = f.G = f.p = MISSING_VALUE;
    out = f;
    return true;
  }
  f.sea = unscaled(std::sqrt(phi * inv[2][2]) * xs, etaunit);
  f.seb = unscaled(std::sqrt(phi * (inv[1][1] - 2 * c * inv[1][2] + c * c * inv[2][2])), etaunit);
  f.loglik = -D / (2 * phi);
  f.G = (D0 - D) / phi;
  if (!(f.G > 0)) f.G = 0;
  f.p = GAMMQ(0.5, f.G / 2);
  out = f;
  return true;
}

double dev_interceptonly(const TarrayD& y, int N, int family, int link)
{
  TarrayD mu = newvector(N), eta = newvector(N);
  for (int i = 1; i <= N; ++i) {
    mu[i] = initfun(family, y[i]);
    eta[i] = linkfun(link, mu[i]);
  }
  const double floor = floorof(y, N, family);
  double Dold = 1, dD = 1, D = 0;
  int j = 0;
  bool done = false;
  while (!done && j < maxsteps) {
    double sw = 0, swz = 0;
    for (int i = 1; i <= N; ++i) {
      const double g = linkderivfun(link, mu[i]);
      const double w = 1 / (g * g * varfun(family, mu[i]));
      sw += w;
      swz += w * ((y[i] - mu[i]) * g + eta[i]);
    }
    if (!(sw != 0) || !std::isfinite(swz / sw)) break;
    const double beta0 = swz / sw, m = linkinvfun(link, beta0);
    D = 0;
    for (int i = 1; i <= N; ++i) {
      eta[i] = beta0;
      mu[i] = m;
      D += devfun(family, m, y[i]);
    }
    dD = D - Dold;
    Dold = D;
    ++j;
    done = converged(dD, D, floor);
  }
  D = 0;
  for (int i = 1; i <= N; ++i) D += devfun(family, mu[i], y[i]);
  return D;
}

namespace {
const char* familyname(int family)
{
  static const char* names[] = {"Normal", "Gamma", "Binomial", "Poisson"};
  return names[family < 0 || family > 3 ? 0 : family];
}
const char* linkname(int link)
{
  static const char* names[] = {"identity", "reciprocal", "log", "logit"};
  return names[link < 0 || link > 3 ? 0 : link];
}
} // namespace

QString report(const Fit& f, int family, int link)
{
  const bool assumed = family == Binomial || family == Poisson;
  QString s = "<b>Generalized linear model</b><br>" + QString::fromLatin1(familyname(family)) + " distribution, " +
              QString::fromLatin1(linkname(link)) + " link<br><br>";
  s += "<b>Dispersion <i>phi</i>:</b><ind x=\"100\">" + g5(f.phi) + (assumed ? " (assumed)<br><br>" : " (estimated)<br><br>");
  s += "<b>Slope <i>a</i>:</b><ind x=\"100\">" + g5(f.a) + "<ind x=\"200\"><b>Std. err. <i>a</i>:</b><ind x=\"300\">" +
       g5(f.sea) + "<br>";
  s += "<b>Intercept <i>b</i>:</b><ind x=\"100\">" + g5(f.b) + "<ind x=\"200\"><b>Std. err. <i>b</i>:</b><ind x=\"300\">" +
       g5(f.seb) + "<br><br>";
  s += "<b>Log likelihood:</b><ind x=\"100\">" + g5(f.loglik) + "<br>";
  s += "<b><i>G</i>:</b><ind x=\"100\">" + g5(f.G) + "<ind x=\"200\"><b><i>p</i>(slope=0):</b><ind x=\"300\">" + g5(f.p) +
       "<br>";
  return s;
}

namespace {
// The 100 abscissae of the drawn curve.
double curvex(double minx, double maxx, int k) { return minx + (k - 1) / 99.0 * (maxx - minx); }
} // namespace

QString title(const Fit& f, int link, double minx, double maxx)
{
  // In as many digits as the equation needs to give the drawn curve; where none do (a slope times
  // seconds since 1970 cancelling the intercept) about a round origin near the middle of x.
  TarrayD curve = newvector(100);
  for (int k = 1; k <= 100; ++k) curve[k] = linkinvfun(link, f.eta(curvex(minx, maxx, k)));
  auto digitsabout = [&](double b, double origin) {
    return equationform::equationdigits(5, curve, 100, [&](int d, int k) {
      return linkinvfun(link, equationform::written(b, d) + equationform::written(f.a, d) * (curvex(minx, maxx, k) - origin));
    });
  };
  double origin = 0, b = f.b;
  int digits = minx < maxx ? digitsabout(b, 0) : 5;
  if (digits == 0) {
    const double o = equationform::roundorigin((minx + maxx) / 2, maxx - minx);
    const int d = o != 0 ? digitsabout(f.b + f.a * o, o) : 0;
    if (d != 0) {
      origin = o;
      b = f.b + f.a * o;
    }
    digits = d != 0 ? d : 17;
  }
  const auto g = [digits](double v) { return lsq::num(v, digits); };
  QString L = g(f.a);
  if (origin != 0) L += QStringLiteral("(x") + (origin > 0 ? QStringLiteral("-") : QStringLiteral("+")) + equationform::origintext(std::fabs(origin)) + QStringLiteral(")");
  else L += QStringLiteral("x");
  if (b < 0)
    L += g(b);
  else if (b > 0)
    L += "+" + g(b);
  switch (link) {
  case Reciprocal: return "y = 1/(" + L + ")";
  case Log: return "y = exp(" + L + ")";
  case Logit: return "y = exp(" + L + ") / (1+exp(" + L + "))";
  default: return "y = " + L;
  }
}

void columnsplot(grcontextP grc, const Tcolumns& columns, const Fit& f, int link, double minx, double maxx, bool flip,
                 bool labels)
{
  grclear(grc);
  grc->axes = true;
  if (columns.numcolumns < 2) return;
  const Tcolumn& c1 = *columns.columnlist[0];
  const Tcolumn& c2 = *columns.columnlist[1];
  grc->xlabeltext = flip ? c2.name : c1.name;
  grc->ylabeltext = flip ? c1.name : c2.name;
  grsetscale(grc);
  // Both columns on the record's rows, so each point has the attributes of its own row.
  const TarrayD px = onrecordrows(columns, c1), py = onrecordrows(columns, c2);
  grplotsymbols(grc, px, py, 1, columns.rowsymbols, columns.rowcolors, flip);
  graddlabels(grc, px, py, blue, columns.rownames, labels, flip);
  TarrayD xs = newvector(100), ys = newvector(100);
  for (int k = 1; k <= 100; ++k) {
    xs[k] = curvex(minx, maxx, k);
    ys[k] = linkinvfun(link, f.eta(xs[k]));
  }
  graddpolyline(grc, xs, ys, 1, red, TStrokeDash::Solid, flip);
  grc->title = title(f, link, minx, maxx);
  grautoscale(grc, true, true);
}

} // namespace glim
