#include "analyses/curvefit/nonlinear.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "analyses/curvefit/polynomial.h"
#include "analyses/shared/svdfit.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/levenberg.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/twosampletests.h"

namespace nonlinear {

const char* const notfittable = "This equation cannot be fitted to these data";
// A model that cannot be fitted says so in the same words whatever the reason (no start, no
// convergence, parameters the numbers cannot hold): the reasons are the fitter's, not the user's.
const char* const notconverged = notfittable;
const char* const toofewpairs = "Too few value pairs for this equation";
const char* const beyondrange = notfittable;

namespace {

const ModelInfo models[nmodels] = {
    {"Linear", "with slope, intercept", "y = ax + b"},
    {"Quadratic", "2nd order polynomial", "y = ax\u00b2 + bx + c"},
    {"Power", "Allometric equation", "y = ax^b + c"},
    {"Exponential", "Increase or decay", "y = ae^(bx) + c"},
    {"von Bertalanffy", "Growth model", "y = a(1 - be^(-cx))"},
    {"Michaelis", "Michaelis-Menten", "y = ax / (b + x)"},
    {"Logistic", "Sigmoidal", "y = a / (1 + be^(-cx))"},
    {"Gompertz", "Growth model", "y = ae^(be^(cx))"},
    {"Gaussian", "Normal distribution", "y = ae^(-(x-b)\u00b2/2c\u00b2)"},
    {"Hill", "Hill's sigmoidal", "y = d + (a-d) / (1 + (b/x)^c)"},
};

// The power function of the fitter's models (0^0 = 1, 0^positive = 0); NaN for a negative base
// with a non-integral exponent.
double power(double base, double exponent)
{
  bool invalid = false;
  const double v = levenbergpower(base, exponent, invalid);
  return invalid ? std::nan("") : v;
}

// v e^e, in logarithms where the factors leave the range of numbers and the product does not
// (a e^(b x) over calendar years with b x above 709.78).
double timesexp(double v, double e)
{
  const double direct = v * std::exp(e);
  if ((std::isfinite(direct) && (direct != 0 || v == 0)) || v == 0 || std::isnan(e) || std::isnan(v)) return direct;
  return std::copysign(std::exp(std::log(std::fabs(v)) + e), v);
}

bool finite4(const double p[4]) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && std::isfinite(p[3]); }

// Sums at the level of rounding against the data count as zero.
bool nearzero(double v, double scale) { return std::fabs(v) <= 1e-12 * scale; }

// What a start needs of the window's data beside the pairs being fitted.
struct Frame {
  const Data& data;
  bool replicate;   // a bootstrap replicate: its own constants of the linearisations
  double fittedb;   // the window's fitted optimum (Gaussian replicates)
};

enum class Start { Ok, Undefined, NoSpread, Beyond };

// A line fit of v on u over n points: intercept and slope. NoSpread when u has no spread,
// Undefined when a transformed value is not a finite number.
Start line(const TarrayD& u, const TarrayD& v, int n, bool throughorigin, double& intercept, double& slope)
{
  for (int i = 1; i <= n; ++i)
    if (!std::isfinite(u[i]) || !std::isfinite(v[i])) return Start::Undefined;
  TarrayD sig = newvector(n);
  double siga = 0, sigb = 0, chi2 = 0, q = 0;
  bool err = false;
  linefit(u, v, n, sig, false, intercept, slope, siga, sigb, chi2, q, throughorigin, err);
  return err ? Start::NoSpread : Start::Ok;
}

double logof(double v) { return v > 0 && std::isfinite(v) ? std::log(v) : std::nan(""); }

// The starting values of a model (the fit itself for the linear models) for the n pairs x, y.
// x0 is the origin of x (the growth models' linearisations in x - x0: about 0 their constants
// leave the doubles over serial days or calendar seconds).
Start startvalues(int model, bool zero, const TarrayD& x, const TarrayD& y, int n, const Frame& fr, double p[4], double x0 = 0)
{
  const Data& dt = fr.data;
  p[0] = p[1] = p[2] = p[3] = 0;
  const double A = 1.001 * dt.maxy;
  // The small numbers that keep the logarithms of the linearisations finite at zero are taken
  // relative to the data's size (a power of two near it): fixed, they refused or distorted data
  // of 1e-6 and below.
  const double xs = 1 / binaryscale(std::max(std::fabs(dt.minx), std::fabs(dt.maxx)));
  const double ys = 1 / binaryscale(std::max(std::fabs(dt.miny), std::fabs(dt.maxy)));
  TarrayD u = newvector(n), v = newvector(n);
  double intercept = 0, slope = 0;
  Start s = Start::Ok;
  // The growth models divide by maxx and by A.
  const bool growth = model == Bertalanffy || model == Logistic || model == Gompertz;
  if (growth && (dt.maxx == 0 || dt.maxy == 0)) return Start::Undefined;
  const double span = dt.maxx - x0;
  if (growth && !(span != 0)) return Start::Undefined;
  switch (model) {
  case Linear:
    s = line(x, y, n, zero, intercept, slope);
    p[0] = slope;
    p[1] = intercept;
    return s;
  case Power:
    for (int i = 1; i <= n; ++i) {
      u[i] = logof(x[i] + 1e-9 * xs);
      v[i] = logof(y[i] + 1e-9 * ys);
    }
    s = line(u, v, n, false, intercept, slope);
    p[0] = std::exp(intercept);
    p[1] = slope;
    break;
  case Exponential:
    for (int i = 1; i <= n; ++i) v[i] = logof(y[i] + 1e-9 * ys);
    s = line(x, v, n, false, intercept, slope);
    p[0] = std::exp(intercept);
    p[1] = slope;
    break;
  case Bertalanffy:
    for (int i = 1; i <= n; ++i) {
      u[i] = x[i] / span;
      v[i] = logof(1 - y[i] / A);
    }
    s = line(u, v, n, false, intercept, slope);
    p[0] = A;
    p[1] = std::exp(intercept);
    p[2] = -slope / span;
    break;
  case Michaelis: {
    double ubar = 0, ybar = 0;
    for (int i = 1; i <= n; ++i) {
      u[i] = y[i] / x[i];
      ubar += u[i];
      ybar += y[i];
    }
    ubar /= n;
    ybar /= n;
    double suu = 0, syy = 0, suy = 0;
    for (int i = 1; i <= n; ++i) {
      suu += (u[i] - ubar) * (u[i] - ubar);
      syy += (y[i] - ybar) * (y[i] - ybar);
      suy += (u[i] - ubar) * (y[i] - ybar);
    }
    const double den = ybar * suu - ubar * suy;
    if (nearzero(den, std::fabs(ybar * suu) + std::fabs(ubar * suy)) || !std::isfinite(den)) return Start::Undefined;
    p[1] = (ubar * syy - ybar * suy) / den;
    p[0] = ybar + p[1] * ubar;
    break;
  }
  case Logistic: {
    const double eps = (fr.replicate ? 1e-9 : 1e-6) * ys;
    for (int i = 1; i <= n; ++i) {
      u[i] = x[i] / span;
      v[i] = logof(A / (y[i] + eps) - 1);
    }
    s = line(u, v, n, false, intercept, slope);
    p[0] = A;
    p[1] = std::exp(intercept);
    p[2] = -slope / span;
    break;
  }
  case Gompertz:
    for (int i = 1; i <= n; ++i) {
      u[i] = x[i] / span;
      v[i] = logof(-logof(y[i] / A + 1e-9));
    }
    s = line(u, v, n, false, intercept, slope);
    p[0] = A;
    p[1] = -std::exp(intercept);
    p[2] = slope / span;
    break;
  case Gaussian: {
    // Sums of x y and of squares of x in units of x near 1: of data times 2^600 they overflowed.
    double sxy = 0, sy = 0, sabs = 0;
    for (int i = 1; i <= n; ++i) {
      sxy += x[i] / xs * y[i];
      sy += y[i];
      sabs += std::fabs(y[i]);
    }
    if (nearzero(sy, sabs)) return Start::Undefined;
    p[0] = dt.maxy;
    p[1] = sxy / sy * xs;
    const double centre = fr.replicate ? fr.fittedb : p[1];
    double ss = 0, xscale = 0;
    int m = 0;
    for (int i = 1; i <= n; ++i)
      if (y[i] > 0) {
        const double d = (x[i] - centre) / xs;
        ss += d * d;
        xscale = std::max(xscale, std::fabs(x[i]));
        ++m;
      }
    const int divisor = fr.replicate ? m : m - 1;
    if (divisor < 1) return Start::Undefined;
    p[2] = std::sqrt(ss / divisor) * xs;
    // All positive values at the centre: a curve of no width.
    if (nearzero(p[2], std::max(xscale, dt.maxx - dt.minx))) return Start::Undefined;
    break;
  }
  case Hill: {
    const double R = dt.maxy - dt.miny;
    if (nearzero(R, std::fabs(dt.maxy))) return Start::Undefined;
    p[3] = dt.miny;
    // The logit of y within its range widened by a thousandth of the range (of the range, not of
    // the least y: values of 5e6 that vary by 100 left the logits no slope).
    for (int i = 1; i <= n; ++i) {
      u[i] = logof(x[i]);
      v[i] = logof(((y[i] - dt.miny + 0.001 * R) / R) / (1 - (y[i] - dt.miny - 0.001 * R) / R));
    }
    s = line(u, v, n, false, intercept, slope);
    p[2] = slope;
    p[1] = std::exp(-intercept / slope);
    p[0] = dt.maxy;
    break;
  }
  default:
    return Start::Undefined;
  }
  if (s != Start::Ok) return s;
  return finite4(p) ? Start::Ok : Start::Undefined;
}

// The frame of a model's fit on the data: the Levenberg-Marquardt fitter's, for the Quadratic x less
// its mean (unless the constant is held at 0) times a power of two that brings it near 1 (the
// columns 1, x and x^2 of calendar years or map coordinates are collinear to the rounding that the
// decomposition's cut-off takes for no spread), none for the line.
levenbergframe frameof(const Data& data, int model, bool zero)
{
  levenbergframe fr;
  if (model == Quadratic) {
    fr.x0 = zero ? 0 : meanof(data.x.data() + 1, data.N);
    double big = 0;
    for (int i = 1; i <= data.N; ++i) big = std::max(big, std::fabs(data.x[i] - fr.x0));
    fr.xunit = binaryscale(big);
  } else if (model >= Power) {
    fr = levenbergframeof(model, paramcount(model, zero), data.x, data.y, data.N);
  }
  return fr;
}

// The curve of parameters q in the frame fr at u, in the frame's units of y.
double framedcurve(int model, bool zero, const double q[4], double u)
{
  switch (model) {
  case Linear: return zero ? q[0] * u : q[0] * u + q[1];
  case Quadratic: return (zero ? 0 : q[0]) + u * (q[1] + u * q[2]);
  default: {
    bool invalid = false;
    const double v = levenbergcurve(model, q, u, invalid);
    return invalid ? std::nan("") : v;
  }
  }
}

// The same at x in the data's units.
double framedvalue(int model, bool zero, const levenbergframe& fr, const double q[4], double x)
{
  return fr.y0 + framedcurve(model, zero, q, (x - fr.x0) * fr.xunit) / fr.yunit;
}

// The parameters of the frame in the data's units.
void unframed(int model, bool zero, const levenbergframe& fr, const double q[4], double p[4])
{
  if (model == Quadratic) {
    // c1 + c2 u + c3 u^2 with u = (x - m) s.
    const double m = fr.x0, s = fr.xunit;
    const double c2 = q[1] * s, c3 = q[2] * s * s;
    p[0] = c3;
    p[1] = c2 - 2 * c3 * m;
    p[2] = zero ? 0 : q[0] - c2 * m + c3 * m * m;
    p[3] = 0;
    return;
  }
  std::vector<double> par(q, q + 4);
  if (model >= Power) levenbergfromframe(model, fr, par);
  std::copy(par.begin(), par.end(), p);
}

// y = a g(u; b) + c with g = e^(b u) or u^b in the frame: for each b of a grid that spans curves
// from nearly straight to steep in either sense, a and c by least squares, and the b of the least
// sum of squares. The constant is found with the curve, where a linearisation of ln y takes it 0
// and misses a curve that approaches a limit far from zero. A start needs no more than every k-th
// of many points (at most 100 of them), which keeps it a fraction of the fit's work.
Start projectedstart(int model, const TarrayD& uall, const TarrayD& vall, int nall, double q[4])
{
  const int stride = (nall + 99) / 100, n = (nall + stride - 1) / stride;
  TarrayD u = newvector(n), v = newvector(n);
  for (int i = 1; i <= n; ++i) {
    u[i] = uall[1 + (i - 1) * stride];
    v[i] = vall[1 + (i - 1) * stride];
  }
  const double vbar = meanof(v.data() + 1, n);
  double svv = 0;
  for (int i = 1; i <= n; ++i) svv += (v[i] - vbar) * (v[i] - vbar);
  std::vector<double> w(static_cast<std::size_t>(n) + 1);
  double best = std::numeric_limits<double>::infinity();
  for (const double sign : {1.0, -1.0})
    for (double step = 0.02; step < 50; step *= 1.5) {
      const double b = sign * step;
      double wbar = 0;
      bool finite = true;
      for (int i = 1; i <= n && finite; ++i) {
        w[static_cast<std::size_t>(i)] = model == Exponential ? std::exp(b * u[i]) : power(u[i], b);
        finite = std::isfinite(w[static_cast<std::size_t>(i)]);
        wbar += w[static_cast<std::size_t>(i)];
      }
      if (!finite) continue;
      wbar /= n;
      double sww = 0, swv = 0, sw2 = 0;
      for (int i = 1; i <= n; ++i) {
        const double d = w[static_cast<std::size_t>(i)] - wbar;
        sww += d * d;
        swv += d * (v[i] - vbar);
        sw2 += w[static_cast<std::size_t>(i)] * w[static_cast<std::size_t>(i)];
      }
      if (nearzero(sww, sw2)) continue;
      const double a = swv / sww, rss = svv - a * swv;
      if (rss < best) {
        best = rss;
        q[0] = a;
        q[1] = b;
        q[2] = vbar - a * wbar;
        q[3] = 0;
      }
    }
  return std::isfinite(best) && finite4(q) ? Start::Ok : Start::Undefined;
}

// The starting values of a model in its frame fr (the fit itself for the linear models) from the
// n pairs x, y, in the frame u, v. The Quadratic, Michaelis and the Power and Exponential with a
// constant start in the frame; the others from their linearisations in the data's units.
Start framestart(int model, bool zero, const TarrayD& x, const TarrayD& y, const TarrayD& u, const TarrayD& v, int n,
                 const Frame& ctx, const levenbergframe& fr, double q[4])
{
  q[0] = q[1] = q[2] = q[3] = 0;
  if (model == Quadratic) {
    TarrayD coef = newvector(3), w = newvector(3);
    TarrayDD um = newmatrix(n, 3), vm = newmatrix(3, 3);
    double chisq = 0, r2 = 0, F = 0;
    int err = 0;
    curvefit::svdfit(u, y, n, coef, 3, um, vm, w, chisq, r2, F, [zero](double t, TarrayD& b) { quadfunc(t, b, zero); },
                     err);
    if (err != 0) return Start::NoSpread;
    q[0] = zero ? 0 : coef[1];
    q[1] = coef[2];
    q[2] = coef[3];
    return finite4(q) ? Start::Ok : Start::Undefined;
  }
  if ((model == Power || model == Exponential) && !zero) return projectedstart(model, u, v, n, q);
  // Michaelis-Menten's start is in units of y^3/x^2: in the data's units it leaves the range of
  // numbers long before the data do.
  const bool inframe = model == Michaelis;
  // The frames of the exponential and growth models are centred: their starts are taken in
  // x - x0, whose constants stay within the doubles where those about x = 0 do not.
  const bool centred = model == Exponential || model == Bertalanffy || model == Logistic || model == Gompertz;
  Start s;
  levenbergframe about = fr;
  if (centred) {
    TarrayD xs = newvector(n);
    for (int i = 1; i <= n; ++i) xs[i] = x[i] - fr.x0;
    s = startvalues(model, zero, xs, y, n, ctx, q, fr.x0);
    about.x0 = 0;
  } else {
    s = startvalues(model, zero, inframe ? u : x, inframe ? v : y, n, ctx, q);
  }
  if (s != Start::Ok || inframe || model < Power) return s;
  std::vector<double> par(q, q + 4);
  levenbergtoframe(model, about, par);
  std::copy(par.begin(), par.end(), q);
  // A start the frame cannot hold (e^(b x0) beyond the range of numbers).
  return finite4(q) ? Start::Ok : Start::Beyond;
}

// The Levenberg-Marquardt fit in the frame from q: Converged, or why not.
enum class Outcome { Converged, NotConverged };
Outcome lmfit(int model, bool zero, const TarrayD& u, const TarrayD& v, int n, double q[4], int& stopcode)
{
  std::vector<double> par(q, q + 4);
  levenbergresult r;
  levenbergfitinframe(paramcount(model, zero), par, u, v, n, model, levenbergdefaults, r);
  stopcode = r.stopcode;
  for (int j = 0; j < 4; ++j) q[j] = par[static_cast<std::size_t>(j)];
  // The sign of the Gaussian's width is of no meaning (the model uses its square).
  if (model == Gaussian) q[2] = std::fabs(q[2]);
  return converged(stopcode) && finite4(q) ? Outcome::Converged : Outcome::NotConverged;
}

// The parameters of the frame for the model written in x - origin.
void unframedabout(int model, bool zero, levenbergframe fr, const double q[4], double origin, double p[4])
{
  fr.x0 -= origin;
  unframed(model, zero, fr, q, p);
}

// The models whose equation may be written about an origin other than x = 0: those whose frame is
// centred (the line is not fitted in a frame, and x^b, ax / (b + x) and (b/x)^c have none).
bool movable(int model)
{
  return model == Quadratic || model == Exponential || model == Bertalanffy || model == Logistic || model == Gompertz;
}

// Parameters that the numbers cannot hold in the data's units although the curve is finite in the
// frame: not finite, or a factor of the curve lost to 0 (e^(b x) over times in seconds since 1970).
bool beyond(int model, const double q[4], const double p[4])
{
  if (!finite4(p)) return true;
  // The parabola's x^2 coefficient is q2 over the square of x's unit: it vanishes for x near the
  // largest numbers, and the equation would read as a line.
  if (model == Quadratic && q[2] != 0 && p[0] == 0) return true;
  const int factor = model == Power || model == Exponential ? 0 : model == Bertalanffy || model == Logistic || model == Gompertz ? 1 : -1;
  return factor >= 0 && q[factor] != 0 && p[factor] == 0;
}

QString general(double v, int digits) { return QString::fromStdString(formatresult(v, digits)); }

} // namespace

void quadfunc(double x, TarrayD& p, bool zero)
{
  p[1] = zero ? 0.0 : 1.0;
  p[2] = x;
  p[3] = x * x;
}

const ModelInfo& modelinfo(int model) { return models[std::clamp(model, 0, nmodels - 1)]; }

int paramcount(int model, bool zero)
{
  switch (model) {
  case Linear: return zero ? 1 : 2;
  case Quadratic: case Power: case Exponential: return zero ? 2 : 3;
  case Michaelis: return 2;
  case Hill: return 4;
  default: return 3;
  }
}

bool showsb(int model, bool zero) { return !(model == Linear && zero); }

bool showsc(int model, bool zero)
{
  if (model == Linear || model == Michaelis) return false;
  if (zero && (model == Quadratic || model == Power || model == Exponential)) return false;
  return true;
}

bool showsd(int model) { return model == Hill; }

bool converged(int stopcode) { return (stopcode >= 0 && stopcode <= 4) || (stopcode >= 6 && stopcode <= 8); }

double funcs(int eq, double a, double b, double c, double d, double x, bool zero)
{
  switch (eq) {
  case Linear: return zero ? a * x : a * x + b;
  case Quadratic: return zero ? a * x * x + b * x : a * x * x + b * x + c;
  case Power: {
    double t = a * power(x, b);
    if (!std::isfinite(t) && x > 0) t = timesexp(a, b * std::log(x));
    return zero ? t : t + c;
  }
  case Exponential: return zero ? timesexp(a, b * x) : timesexp(a, b * x) + c;
  case Bertalanffy: return a * (1 - timesexp(b, -c * x));
  case Michaelis: return b + x == 0 ? MISSING_VALUE : a * x / (b + x);
  case Logistic: return a / (1 + timesexp(b, -c * x));
  case Gompertz: return timesexp(a, timesexp(b, c * x));
  case Gaussian: {
    // In units of the width: the squares of x - b and c themselves overflow or vanish near the
    // ends of the range.
    const double z = (x - b) / c;
    return a * std::exp(-z * z / 2);
  }
  case Hill: return d + (a - d) / (1 + power(b / x, c));
  default: return 0;
  }
}

bool readdata(const Tcolumns& columns, Data& d)
{
  Data fresh;
  if (!polynomial::readpairs(columns, fresh.x, fresh.y, fresh.N)) return false;
  d = makedata(fresh.x, fresh.y, fresh.N);
  return true;
}

Data makedata(const TarrayD& x, const TarrayD& y, int N)
{
  Data d;
  d.x = x;
  d.y = y;
  d.N = N;
  d.minx = d.miny = std::numeric_limits<double>::infinity();
  d.maxx = d.maxy = -std::numeric_limits<double>::infinity();
  for (int i = 1; i <= N; ++i) {
    d.minx = std::min(d.minx, x[i]);
    d.maxx = std::max(d.maxx, x[i]);
    d.miny = std::min(d.miny, y[i]);
    d.maxy = std::max(d.maxy, y[i]);
  }
  return d;
}

namespace {

// The standard errors of the parameters in the data's units about `origin`: the covariance
// s^2 (J^T J)^-1 of the frame's parameters q, J the curve's slopes in q at the points (by QR of J
// with its columns of unit length, which keeps a line far from x = 0 apart from its constant),
// carried to the parameters by the slopes of unframedabout. Zeros where they cannot be told.
std::array<double, 4> standarderrors(int model, bool zero, const levenbergframe& fr, const double q[4], double origin,
                                     const TarrayD& u, const TarrayD& v, int n, int k)
{
  std::array<double, 4> se = {0, 0, 0, 0};
  if (n - k <= 0) return se;
  double s2 = 0;
  for (int i = 1; i <= n; ++i) {
    const double r = v[i] - framedcurve(model, zero, q, u[i]);
    s2 += r * r;
  }
  s2 /= n - k;
  if (!std::isfinite(s2)) return se;
  double h[4];
  std::vector<std::vector<double>> cols; // the used columns of J, scaled to unit length
  std::vector<int> used;
  std::vector<double> scale;
  for (int j = 0; j < 4; ++j) {
    h[j] = 1e-6 * (q[j] != 0 ? std::fabs(q[j]) : 1.0);
    double up[4], down[4];
    std::copy(q, q + 4, up);
    std::copy(q, q + 4, down);
    up[j] += h[j];
    down[j] -= h[j];
    std::vector<double> col(static_cast<std::size_t>(n));
    double norm = 0;
    for (int i = 1; i <= n; ++i) {
      const double g = (framedcurve(model, zero, up, u[i]) - framedcurve(model, zero, down, u[i])) / (2 * h[j]);
      if (!std::isfinite(g)) return se;
      col[static_cast<std::size_t>(i - 1)] = g;
      norm += g * g;
    }
    norm = std::sqrt(norm);
    if (!(norm > 0) || !std::isfinite(norm)) continue;
    for (double& g : col) g /= norm;
    cols.push_back(std::move(col));
    used.push_back(j);
    scale.push_back(norm);
  }
  const std::size_t m = used.size();
  if (m == 0) return se;
  // Modified Gram-Schmidt: J = Q R.
  double R[4][4] = {};
  for (std::size_t j = 0; j < m; ++j) {
    for (std::size_t l = 0; l < j; ++l) {
      double dot = 0;
      for (int i = 0; i < n; ++i) dot += cols[l][static_cast<std::size_t>(i)] * cols[j][static_cast<std::size_t>(i)];
      R[l][j] = dot;
      for (int i = 0; i < n; ++i) cols[j][static_cast<std::size_t>(i)] -= dot * cols[l][static_cast<std::size_t>(i)];
    }
    double norm = 0;
    for (int i = 0; i < n; ++i) norm += cols[j][static_cast<std::size_t>(i)] * cols[j][static_cast<std::size_t>(i)];
    norm = std::sqrt(norm);
    // Columns of unit length that leave no more than rounding apart: the parameters are not
    // told apart by the curve.
    if (!(norm > 1e-12)) return se;
    R[j][j] = norm;
    for (double& g : cols[j]) g /= norm;
  }
  // R^-1, upper triangular.
  double Ri[4][4] = {};
  for (std::size_t j = m; j-- > 0;) {
    Ri[j][j] = 1 / R[j][j];
    for (std::size_t l = j + 1; l < m; ++l) {
      double sum = 0;
      for (std::size_t t = j + 1; t <= l; ++t) sum += R[j][t] * Ri[t][l];
      Ri[j][l] = -sum / R[j][j];
    }
  }
  // Covariance of the used q: s^2 Ri Ri^T, unscaled by the columns' lengths.
  double cov[4][4] = {};
  for (std::size_t a = 0; a < m; ++a)
    for (std::size_t b = 0; b < m; ++b) {
      double sum = 0;
      for (std::size_t t = std::max(a, b); t < m; ++t) sum += Ri[a][t] * Ri[b][t];
      cov[a][b] = s2 * sum / (scale[a] * scale[b]);
    }
  // The slopes of the shown parameters in the used q.
  double G[4][4] = {};
  for (std::size_t a = 0; a < m; ++a) {
    const int j = used[a];
    double up[4], down[4], pu[4], pd[4];
    std::copy(q, q + 4, up);
    std::copy(q, q + 4, down);
    up[j] += h[j];
    down[j] -= h[j];
    unframedabout(model, zero, fr, up, origin, pu);
    unframedabout(model, zero, fr, down, origin, pd);
    for (int r = 0; r < 4; ++r) G[r][a] = (pu[r] - pd[r]) / (2 * h[j]);
  }
  for (int r = 0; r < 4; ++r) {
    double var = 0;
    for (std::size_t a = 0; a < m; ++a)
      for (std::size_t b = 0; b < m; ++b) var += G[r][a] * cov[a][b] * G[r][b];
    if (std::isfinite(var) && var > 0) se[static_cast<std::size_t>(r)] = std::sqrt(var);
  }
  return se;
}

} // namespace

Fit fitmodel(const Data& data, int model, bool zero)
{
  Fit f;
  f.model = model;
  f.zero = zero;
  f.k = paramcount(model, zero);
  const int N = data.N;
  const TarrayD& x = data.x;
  const TarrayD& y = data.y;
  auto any = [&](auto test) {
    for (int i = 1; i <= N; ++i)
      if (test(x[i], y[i])) return true;
    return false;
  };
  auto refuse = [&](const char* text) {
    f.message = QString::fromLatin1(text);
    return f;
  };
  switch (model) {
  case Power:
    if (any([](double u, double v) { return u < 0 || v < 0; })) return refuse("Negative values not accepted for this equation");
    break;
  case Exponential: case Logistic: case Gompertz:
    if (any([](double, double v) { return v < 0; })) return refuse("Negative y values not accepted for this equation");
    break;
  case Michaelis:
    if (any([](double u, double) { return u == 0; })) return refuse("Cannot fit x=0 values");
    break;
  case Hill:
    if (any([](double u, double v) { return u <= 0 || v <= 0; }))
      return refuse("Negative or zero values not accepted for this equation");
    break;
  default:
    break;
  }
  const levenbergframe fr = frameof(data, model, zero);
  TarrayD u = newvector(N), v = newvector(N);
  for (int i = 1; i <= N; ++i) {
    u[i] = (x[i] - fr.x0) * fr.xunit;
    v[i] = (y[i] - fr.y0) * fr.yunit;
  }
  double q[4], p[4];
  const Start s = framestart(model, zero, x, y, u, v, N, Frame{data, false, 0.0}, fr, q);
  if (s == Start::Undefined) return refuse(notfittable);
  if (s == Start::Beyond) return refuse(beyondrange);
  if (s == Start::NoSpread) return f; // silent, as a line without spread ends the fit
  unframed(model, zero, fr, q, f.start);
  if (model >= Power) {
    if (N < f.k) return refuse(toofewpairs);
    if (lmfit(model, zero, u, v, N, q, f.stopcode) != Outcome::Converged) return refuse(notconverged);
  }
  f.frame = fr;
  std::copy(q, q + 4, f.q);
  // The residuals of the curve the fit minimised, in its frame and times a power of two near
  // 1/|v|: their squares neither overflow nor vanish.
  double big = 0;
  for (int i = 1; i <= N; ++i) big = std::max(big, std::fabs(v[i]));
  const double unit = binaryscale(big);
  double rss = 0;
  for (int i = 1; i <= N; ++i) {
    const double r = (v[i] - framedcurve(model, zero, q, u[i])) * unit;
    rss += r * r;
  }
  rss = unscaled(rss, unit * fr.yunit, 2);
  f.rss = rss;
  f.aic = rss + 2.0 * f.k;
  // A sum of squares beyond the range of numbers leaves the criterion not computable, not "NA".
  f.aicknown = N - f.k - 1 > 0;
  f.aicc = f.aicknown ? f.aic + 2.0 * f.k * (f.k + 1) / (N - f.k - 1) : 0.0;
  // The title in as many digits as its formula needs to give the curve at the data's x; where no
  // number of digits does, or the parameters about x = 0 leave the doubles (e^(b x) over serial
  // days), the equation is written about a round origin near the mean of x.
  TarrayD curve = newvector(N);
  for (int i = 1; i <= N; ++i) curve[i] = framedvalue(model, zero, fr, q, x[i]);
  auto digitsabout = [&](const double par[4], double origin) {
    if (beyond(model, q, par)) return 0;
    double w[4] = {0, 0, 0, 0};
    int digits = 0;
    return polynomial::equationdigits(5, curve, N, [&](int d, int i) {
      if (d != digits) {
        for (int j = 0; j < 4; ++j) w[j] = polynomial::written(par[j], d);
        // The Gaussian's title writes c^2.
        if (model == Gaussian) w[2] = std::sqrt(polynomial::written(par[2] * par[2], d));
        digits = d;
      }
      return funcs(model, w[0], w[1], w[2], w[3], x[i] - origin, zero);
    });
  };
  unframed(model, zero, fr, q, p);
  int digits = digitsabout(p, 0);
  if (digits == 0 && movable(model) && !(zero && model == Quadratic)) {
    const Spread sp = spreadknown(x);
    const double origin = polynomial::roundorigin(fr.x0, sp.scaledsd / sp.scale);
    double po[4];
    unframedabout(model, zero, fr, q, origin, po);
    const int d = origin != 0 ? digitsabout(po, origin) : 0;
    if (d != 0) {
      std::copy(po, po + 4, p);
      f.origin = origin;
      digits = d;
    }
  }
  if (beyond(model, q, p)) return refuse(beyondrange);
  f.a = p[0];
  f.b = p[1];
  f.c = p[2];
  f.d = p[3];
  f.digits = digits == 0 ? 17 : digits;
  const std::array<double, 4> se = standarderrors(model, zero, fr, q, f.origin, u, v, N, f.k);
  std::copy(se.begin(), se.end(), f.se);
  f.ok = true;
  return f;
}

double value(const Fit& f, double x) { return framedvalue(f.model, f.zero, f.frame, f.q, x); }

double curvex(const Data& data, int v) { return data.minx + (v - 1) / 199.0 * (data.maxx - data.minx); }

void limitpositions(int count, int& lo, int& hi)
{
  lo = std::clamp((count + 1) / 40, 1, std::max(count, 1));
  hi = std::clamp(count + 1 - (count + 1) / 40, 1, std::max(count, 1));
}

Boot bootstrap(const Data& data, const Fit& fit, const std::function<bool(double)>& keepgoing, int maxattempts,
               int replicates)
{
  Boot bt;
  bt.replicates = replicates;
  const int N = data.N, model = fit.model;
  const bool zero = fit.zero;
  const Frame frame{data, true, fit.b};
  // The replicates in the frame of the window's fit: their curves are the same function as its.
  const levenbergframe fr = fit.frame;
  TarrayD u = newvector(N), v = newvector(N);
  for (int i = 1; i <= N; ++i) {
    u[i] = (data.x[i] - fr.x0) * fr.xunit;
    v[i] = (data.y[i] - fr.y0) * fr.yunit;
  }
  const std::size_t R = static_cast<std::size_t>(std::max(replicates, 0));
  std::vector<double> par[4];
  for (auto& v : par) v.assign(R, 0.0);
  std::vector<double> curves(R * curvepoints);
  TarrayD cx = newvector(curvepoints);
  for (int v = 1; v <= curvepoints; ++v) cx[v] = curvex(data, v);

  struct Candidate {
    std::vector<int> pick; // the drawn pairs
    double q[4]; // in the frame
    double p[4]; // in the data's units
    bool ok;
    std::vector<double> curve;
  };
  std::vector<Candidate> cand;
  // Candidates fitted at once: a block of 200, fewer when the pairs are many (at most 16 million
  // drawn pair numbers held, and a fraction of a second's fits between two questions whether to
  // go on). The candidates are drawn in turn, so the size of a batch changes no result.
  const double fitwork = 1000.0 * N + 30.0 * curvepoints;
  const int threads = workerthreads();
  const int batch = std::max(1, std::min({200, 16000000 / std::max(N, 1),
                                          std::max(threads, static_cast<int>(4 * threads * parallelminimumwork / fitwork))}));
  TarrayD xs = newvector(N), ys = newvector(N), us = newvector(N), vs = newvector(N);
  // The search of a constant with the curve is no cheap start: it runs with the fit, on the worker
  // threads, and a replicate without one is drawn again as one whose fit fails.
  const bool projected = (model == Power || model == Exponential) && !zero;
  // A failed decomposition would show its message at every attempt: show it once, at the end.
  std::vector<std::string> messages;
  bool stop = false;
  for (int first = 1; first <= replicates && !stop;) {
    const int last = std::min(replicates, (first / 200 + 1) * 200 - 1);
    int need = last - first + 1;
    while (need > 0 && !stop) {
      if (keepgoing && !keepgoing(static_cast<double>(bt.done) / std::max(replicates, 1))) {
        bt.stopped = true;
        return bt;
      }
      cand.clear();
      {
        MessageCollector collect;
        // The draws and the cheap starts in turn, so the stream's use does not depend on threads.
        for (int c = 0; c < std::min(need, batch) && !stop; ++c) {
          Candidate k{std::vector<int>(static_cast<std::size_t>(N) + 1, 0), {0, 0, 0, 0}, {0, 0, 0, 0}, false, {}};
          for (;;) {
            if (bt.attempts >= maxattempts) {
              stop = true;
              break;
            }
            ++bt.attempts;
            for (int i = 1; i <= N; ++i) {
              const int j = platformRandomInt(N) + 1;
              k.pick[static_cast<std::size_t>(i)] = j;
              xs[i] = data.x[j];
              ys[i] = data.y[j];
              us[i] = u[j];
              vs[i] = v[j];
            }
            if (projected || framestart(model, zero, xs, ys, us, vs, N, frame, fr, k.q) == Start::Ok) break;
          }
          if (!stop) cand.push_back(std::move(k));
        }
        for (const auto& m : collect.messages())
          if (std::find(messages.begin(), messages.end(), m) == messages.end()) messages.push_back(m);
      }
      // The fits and curves of the candidates on the worker threads.
      parallelfor(static_cast<int>(cand.size()), [&](int t) {
        Candidate& k = cand[static_cast<std::size_t>(t)];
        int code = -1;
        if (model >= Power) {
          TarrayD ur = newvector(N), vr = newvector(N);
          for (int i = 1; i <= N; ++i) {
            ur[i] = u[k.pick[static_cast<std::size_t>(i)]];
            vr[i] = v[k.pick[static_cast<std::size_t>(i)]];
          }
          if (projected && projectedstart(model, ur, vr, N, k.q) != Start::Ok) return;
          if (lmfit(model, zero, ur, vr, N, k.q, code) != Outcome::Converged) return;
        }
        k.curve.resize(curvepoints);
        for (int c = 1; c <= curvepoints; ++c) {
          const double f = framedvalue(model, zero, fr, k.q, cx[c]);
          if (std::isnan(f)) return;
          k.curve[static_cast<std::size_t>(c - 1)] = f;
        }
        unframedabout(model, zero, fr, k.q, fit.origin, k.p);
        if (beyond(model, k.q, k.p)) return;
        k.ok = true;
      }, fitwork); // a Levenberg-Marquardt fit, then the curve
      for (const Candidate& k : cand) {
        if (!k.ok || need == 0) continue;
        const std::size_t j = static_cast<std::size_t>(bt.done);
        for (int q = 0; q < 4; ++q) par[q][j] = k.p[q];
        std::copy(k.curve.begin(), k.curve.end(), curves.begin() + static_cast<std::ptrdiff_t>(j * curvepoints));
        ++bt.done;
        --need;
      }
    }
    first = last + 1;
  }
  for (const auto& m : messages) librarymessage(m);

  bt.failed = bt.done < replicates;
  bt.limits = bt.done >= 1;
  bt.conflo = newvector(curvepoints);
  bt.confhi = newvector(curvepoints);
  if (!bt.limits) return bt;
  const int n = bt.done;
  limitpositions(n, bt.lopos, bt.hipos);
  double* lo[4] = {&bt.alo, &bt.blo, &bt.clo, &bt.dlo};
  double* hi[4] = {&bt.ahi, &bt.bhi, &bt.chi, &bt.dhi};
  for (int q = 0; q < 4; ++q) {
    std::vector<double>& v = par[q];
    std::sort(v.begin(), v.begin() + n);
    *lo[q] = v[static_cast<std::size_t>(bt.lopos - 1)];
    *hi[q] = v[static_cast<std::size_t>(bt.hipos - 1)];
  }
  std::vector<double> column(static_cast<std::size_t>(n));
  for (int v = 1; v <= curvepoints; ++v) {
    for (int j = 0; j < n; ++j)
      column[static_cast<std::size_t>(j)] = curves[static_cast<std::size_t>(j) * curvepoints + static_cast<std::size_t>(v - 1)];
    std::sort(column.begin(), column.end());
    bt.conflo[v] = column[static_cast<std::size_t>(bt.lopos - 1)];
    bt.confhi[v] = column[static_cast<std::size_t>(bt.hipos - 1)];
  }
  return bt;
}

int limitdigits(double p, double lo, double hi, int least)
{
  const double shown[3] = {2 * p - hi, p, 2 * p - lo};
  return distinctdigits(shown, 3, least);
}

QString interval(double p, double lo, double hi)
{
  const int d = limitdigits(p, lo, hi, 4);
  return QStringLiteral("(") + general(2 * p - hi, d) + QStringLiteral(", ") + general(2 * p - lo, d) + QStringLiteral(")");
}


QString value5(double v) { return general(v, 5); }

QString valuetext(double v, int digits) { return general(v, digits); }

std::array<int, 4> parameterdigits(const Fit& f, const Boot* b)
{
  const bool shows[4] = {true, showsb(f.model, f.zero), showsc(f.model, f.zero), showsd(f.model)};
  const double p[4] = {f.a, f.b, f.c, f.d};
  const bool limits = b && b->limits;
  const double lo[4] = {limits ? b->alo : f.a, limits ? b->blo : f.b, limits ? b->clo : f.c, limits ? b->dlo : f.d};
  const double hi[4] = {limits ? b->ahi : f.a, limits ? b->bhi : f.b, limits ? b->chi : f.c, limits ? b->dhi : f.d};
  std::vector<double> rows;
  std::vector<int> which;
  for (int q = 0; q < 4; ++q)
    if (shows[q]) {
      rows.insert(rows.end(), {p[q], 2 * p[q] - hi[q], 2 * p[q] - lo[q]});
      which.push_back(q);
    }
  const std::vector<int> d = columndigits(rows.data(), static_cast<int>(which.size()), 3, 5);
  std::array<int, 4> out = {5, 5, 5, 5};
  for (std::size_t k = 0; k < which.size(); ++k) {
    const auto q = static_cast<std::size_t>(which[k]);
    // The title's digits give the curve; beyond the standard error they would show the fit's
    // own rounding, which moves with the data's origin.
    out[q] = std::max(d[k], std::min(f.digits, spreaddigits(p[q], f.se[q], 5)));
  }
  return out;
}

QString title(const Fit& f)
{
  const auto shown = [&f](double v) { return general(v, f.digits); };
  const QString A = shown(f.a), B = shown(f.b), C = shown(f.c), D = shown(f.d);
  const QString absB = shown(std::fabs(f.b)), absC = shown(std::fabs(f.c));
  auto constant = [&] { return f.c > 0 ? QStringLiteral(" + ") + C : QStringLiteral(" - ") + absC; };
  // About an origin the variable is x - x0, written out where x stood.
  const QString X = f.origin == 0 ? QStringLiteral("x")
                                  : QStringLiteral("(x ") + (f.origin > 0 ? QStringLiteral("- ") : QStringLiteral("+ ")) +
                                        polynomial::origintext(std::fabs(f.origin)) + QStringLiteral(")");
  QString t = QStringLiteral("y = ");
  switch (f.model) {
  case Linear:
    t += A + X;
    if (!f.zero && f.b > 0) t += QStringLiteral(" + ") + B;
    if (!f.zero && f.b < 0) t += QStringLiteral(" - ") + absB;
    break;
  case Quadratic:
    t += A + X + QStringLiteral("^2");
    if (f.b > 0) t += QStringLiteral(" + ") + B + X;
    if (f.b < 0) t += QStringLiteral(" - ") + absB + X;
    if (!f.zero) t += constant();
    break;
  case Power:
    t += A + QStringLiteral("x^") + B;
    if (!f.zero) t += constant();
    break;
  case Exponential:
    t += A + QStringLiteral("*exp(") + B + X + QStringLiteral(")");
    if (!f.zero) t += constant();
    break;
  case Bertalanffy:
    t += A + QStringLiteral("*(1 ") + (f.b > 0 ? QStringLiteral("- ") + B : QStringLiteral("+ ") + absB) +
         QStringLiteral("*exp(-") + C + X + QStringLiteral("))");
    break;
  case Michaelis: t += A + QStringLiteral("x / (") + B + QStringLiteral(" + x)"); break;
  case Logistic:
    t += A + QStringLiteral(" / (1 ") + (f.b > 0 ? QStringLiteral("+ ") + B : QStringLiteral("- ") + absB) +
         QStringLiteral("*exp(") +
         (f.c > 0 ? QStringLiteral("-") + C + X + QStringLiteral("))") : QStringLiteral("+") + absC + X + QStringLiteral("))"));
    break;
  case Gompertz: t += A + QStringLiteral("*exp(") + B + QStringLiteral("*exp(") + C + X + QStringLiteral("))"); break;
  case Gaussian:
    t += A + QStringLiteral("*exp(-((x ") + (f.b > 0 ? QStringLiteral("- ") + B : QStringLiteral("+ ") + absB) +
         QStringLiteral(")^2) / (2*") + shown(f.c * f.c) + QStringLiteral("))");
    break;
  case Hill:
    t += D + QStringLiteral(" + (") + A + QStringLiteral("-") + D + QStringLiteral(") / (1+(") + B + QStringLiteral("/x)^") + C +
         QStringLiteral(")");
    break;
  default: break;
  }
  return t;
}

QString aictext(const Fit& f) { return f.aicknown ? value5(f.aicc) : QStringLiteral("NA"); }

void plot(grcontextP grc, const Tcolumns& columns, const Data& data, const Fit& fit, const Boot* band, bool labels)
{
  grclear(grc);
  grc->axes = true;
  grc->title = title(fit);
  grsetscale(grc);
  TarrayD cx = newvector(curvepoints), cy = newvector(curvepoints);
  for (int v = 1; v <= curvepoints; ++v) {
    cx[v] = curvex(data, v);
    const double f = value(fit, cx[v]);
    cy[v] = std::isfinite(f) ? f : MISSING_VALUE;
  }
  graddpolyline(grc, cx, cy, 1, 0xFFFF0000u, TStrokeDash::Solid, false);
  if (band && band->limits) {
    TarrayD lo = band->conflo, hi = band->confhi;
    for (int v = 1; v <= curvepoints; ++v) {
      if (!std::isfinite(lo[v])) lo[v] = MISSING_VALUE;
      if (!std::isfinite(hi[v])) hi[v] = MISSING_VALUE;
    }
    graddpolyline(grc, cx, lo, 1, 0xFF0000FFu, TStrokeDash::Solid, false);
    graddpolyline(grc, cx, hi, 1, 0xFF0000FFu, TStrokeDash::Solid, false);
  }
  const Tcolumn& c1 = *columns.columnlist[0];
  const Tcolumn& c2 = *columns.columnlist[1];
  // Both columns on the record's rows, so each point has the attributes of its own row.
  const TarrayD px = onrecordrows(columns, c1), py = onrecordrows(columns, c2);
  grplotsymbols(grc, px, py, 1, columns.rowsymbols, columns.rowcolors, false);
  graddlabels(grc, px, py, 0xFF0000FFu, columns.rownames, labels, false);
  grautoscale(grc, true, true);
}

} // namespace nonlinear
