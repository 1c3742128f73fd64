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
const char* const notconverged = "The fit did not converge";
const char* const toofewpairs = "Too few value pairs for this equation";
const char* const beyondrange = "The parameters of this curve lie beyond the range of numbers at these x values";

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

bool finite4(const double p[4]) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && std::isfinite(p[3]); }

// Sums at the level of rounding against the data count as zero.
bool nearzero(double v, double scale) { return std::fabs(v) <= 1e-12 * scale; }

// What a start needs of the window's data beside the pairs being fitted.
struct Frame {
  const Data& data;
  bool replicate;   // a bootstrap replicate: its own constants of the linearisations
  double fittedb;   // the window's fitted optimum (Gaussian replicates)
};

enum class Start { Ok, Undefined, NoSpread };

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
Start startvalues(int model, bool zero, const TarrayD& x, const TarrayD& y, int n, const Frame& fr, double p[4])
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
  switch (model) {
  case Linear:
    s = line(x, y, n, zero, intercept, slope);
    p[0] = slope;
    p[1] = intercept;
    return s;
  case Quadratic: {
    // On x less its mean (unless the constant is held at 0) times a power of two that brings it
    // near 1: the columns 1, x and x^2 of calendar years or map coordinates are collinear to
    // the rounding that the decomposition's cut-off takes for no spread. The polynomial in u is
    // then written in x.
    TarrayD coef = newvector(3), w = newvector(3), u = newvector(n);
    TarrayDD um = newmatrix(n, 3), vm = newmatrix(3, 3);
    const double m = zero ? 0 : meanof(x.data() + 1, n);
    double big = 0;
    for (int i = 1; i <= n; ++i) big = std::max(big, std::fabs(x[i] - m));
    const double s = binaryscale(big);
    for (int i = 1; i <= n; ++i) u[i] = (x[i] - m) * s;
    double chisq = 0, r2 = 0, F = 0;
    int err = 0;
    curvefit::svdfit(u, y, n, coef, 3, um, vm, w, chisq, r2, F, [zero](double t, TarrayD& b) { quadfunc(t, b, zero); },
                     err);
    if (err != 0) return Start::NoSpread;
    // c1 + c2 u + c3 u^2 with u = (x - m) s.
    const double c2 = coef[2] * s, c3 = coef[3] * s * s;
    p[0] = c3;
    p[1] = c2 - 2 * c3 * m;
    p[2] = zero ? 0 : coef[1] - c2 * m + c3 * m * m;
    return finite4(p) ? Start::Ok : Start::Undefined;
  }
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
      u[i] = x[i] / dt.maxx;
      v[i] = logof(1 - y[i] / A);
    }
    s = line(u, v, n, false, intercept, slope);
    p[0] = A;
    p[1] = std::exp(intercept);
    p[2] = -slope / dt.maxx;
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
      u[i] = x[i] / dt.maxx;
      v[i] = logof(A / (y[i] + eps) - 1);
    }
    s = line(u, v, n, false, intercept, slope);
    p[0] = A;
    p[1] = std::exp(intercept);
    p[2] = -slope / dt.maxx;
    break;
  }
  case Gompertz:
    for (int i = 1; i <= n; ++i) {
      u[i] = x[i] / dt.maxx;
      v[i] = logof(-logof(y[i] / A + 1e-9));
    }
    s = line(u, v, n, false, intercept, slope);
    p[0] = A;
    p[1] = -std::exp(intercept);
    p[2] = slope / dt.maxx;
    break;
  case Gaussian: {
    double sxy = 0, sy = 0, sabs = 0;
    for (int i = 1; i <= n; ++i) {
      sxy += x[i] * y[i];
      sy += y[i];
      sabs += std::fabs(y[i]);
    }
    if (nearzero(sy, sabs)) return Start::Undefined;
    p[0] = dt.maxy;
    p[1] = sxy / sy;
    const double centre = fr.replicate ? fr.fittedb : p[1];
    double ss = 0, xscale = 0;
    int m = 0;
    for (int i = 1; i <= n; ++i)
      if (y[i] > 0) {
        ss += (x[i] - centre) * (x[i] - centre);
        xscale = std::max(xscale, std::fabs(x[i]));
        ++m;
      }
    const int divisor = fr.replicate ? m : m - 1;
    if (divisor < 1) return Start::Undefined;
    p[2] = std::sqrt(ss / divisor);
    // All positive values at the centre: a curve of no width.
    if (nearzero(p[2], std::max(xscale, dt.maxx - dt.minx))) return Start::Undefined;
    break;
  }
  case Hill: {
    const double R = dt.maxy - dt.miny;
    if (nearzero(R, std::fabs(dt.maxy))) return Start::Undefined;
    p[3] = dt.miny;
    for (int i = 1; i <= n; ++i) {
      u[i] = logof(x[i]);
      v[i] = logof(((y[i] - 0.999 * dt.miny) / R) / (1 - (y[i] - 1.001 * dt.miny) / R));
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

// The Levenberg-Marquardt fit from p: Converged, or why not.
enum class Outcome { Converged, NotConverged, BeyondRange };
Outcome lmfit(int model, bool zero, const TarrayD& x, const TarrayD& y, int n, double p[4], int& stopcode)
{
  std::vector<double> par(p, p + 4);
  levenbergresult r;
  levenbergsettings s = levenbergdefaults;
  levenbergfit(paramcount(model, zero), par, x, y, n, model, s, r, 0);
  stopcode = r.stopcode;
  for (int j = 0; j < 4; ++j) p[j] = par[static_cast<std::size_t>(j)];
  // The sign of the Gaussian's width is of no meaning (the model uses its square).
  if (model == Gaussian) p[2] = std::fabs(p[2]);
  // A fit found in the data's frame whose parameters the numbers cannot hold in the data's own
  // units (e^(b x) over times in seconds since 1970), or a start the frame cannot hold.
  if ((converged(stopcode) && !finite4(p)) || (stopcode == 10 && n >= paramcount(model, zero))) return Outcome::BeyondRange;
  return converged(stopcode) && finite4(p) ? Outcome::Converged : Outcome::NotConverged;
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
  case Power: return zero ? a * power(x, b) : a * power(x, b) + c;
  case Exponential: return zero ? a * std::exp(b * x) : a * std::exp(b * x) + c;
  case Bertalanffy: return a * (1 - b * std::exp(-c * x));
  case Michaelis: return b + x == 0 ? MISSING_VALUE : a * x / (b + x);
  case Logistic: return a / (1 + b * std::exp(-c * x));
  case Gompertz: {
    // The exponents limited as in the fitter's own model.
    const double u = b * std::exp(std::min(c * x, 70.0));
    return a * std::exp(std::min(u, 70.0));
  }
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
  double p[4];
  const Start s = startvalues(model, zero, x, y, N, Frame{data, false, 0.0}, p);
  if (s == Start::Undefined) return refuse(notfittable);
  if (s == Start::NoSpread) return f; // silent, as a line without spread ends the fit
  std::copy(p, p + 4, f.start);
  if (model >= Power) {
    if (N < f.k) return refuse(toofewpairs);
    switch (lmfit(model, zero, x, y, N, p, f.stopcode)) {
    case Outcome::Converged: break;
    case Outcome::BeyondRange: return refuse(beyondrange);
    case Outcome::NotConverged: return refuse(notconverged);
    }
  }
  f.a = p[0];
  f.b = p[1];
  f.c = p[2];
  f.d = p[3];
  // The residuals times a power of two near 1/|y|: their squares neither overflow nor vanish.
  const double unit = binaryscale(std::max(std::fabs(data.miny), std::fabs(data.maxy)));
  double rss = 0;
  for (int i = 1; i <= N; ++i) {
    const double r = (y[i] - funcs(model, f.a, f.b, f.c, f.d, x[i], zero)) * unit;
    rss += r * r;
  }
  rss = unscaled(rss, unit, 2);
  f.rss = rss;
  f.aic = rss + 2.0 * f.k;
  f.aicknown = N - f.k - 1 > 0 && std::isfinite(rss);
  f.aicc = f.aicknown ? f.aic + 2.0 * f.k * (f.k + 1) / (N - f.k - 1) : 0.0;
  f.ok = true;
  return f;
}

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
  const std::size_t R = static_cast<std::size_t>(std::max(replicates, 0));
  std::vector<double> par[4];
  for (auto& v : par) v.assign(R, 0.0);
  std::vector<double> curves(R * curvepoints);
  TarrayD cx = newvector(curvepoints);
  for (int v = 1; v <= curvepoints; ++v) cx[v] = curvex(data, v);

  struct Candidate {
    std::vector<int> pick; // the drawn pairs
    double p[4];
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
  TarrayD xs = newvector(N), ys = newvector(N);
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
          Candidate k{std::vector<int>(static_cast<std::size_t>(N) + 1, 0), {0, 0, 0, 0}, false, {}};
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
            }
            if (startvalues(model, zero, xs, ys, N, frame, k.p) == Start::Ok) break;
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
          TarrayD x = newvector(N), y = newvector(N);
          for (int i = 1; i <= N; ++i) {
            x[i] = data.x[k.pick[static_cast<std::size_t>(i)]];
            y[i] = data.y[k.pick[static_cast<std::size_t>(i)]];
          }
          if (lmfit(model, zero, x, y, N, k.p, code) != Outcome::Converged) return;
        }
        k.curve.resize(curvepoints);
        for (int v = 1; v <= curvepoints; ++v) {
          const double f = funcs(model, k.p[0], k.p[1], k.p[2], k.p[3], cx[v], zero);
          if (std::isnan(f)) return;
          k.curve[static_cast<std::size_t>(v - 1)] = f;
        }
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

QString interval(double p, double lo, double hi)
{
  return QStringLiteral("(") + general(2 * p - hi, 4) + QStringLiteral(", ") + general(2 * p - lo, 4) + QStringLiteral(")");
}

QString value5(double v) { return general(v, 5); }

QString title(const Fit& f)
{
  const QString A = value5(f.a), B = value5(f.b), C = value5(f.c), D = value5(f.d);
  const QString absB = value5(std::fabs(f.b)), absC = value5(std::fabs(f.c));
  auto constant = [&] { return f.c > 0 ? QStringLiteral(" + ") + C : QStringLiteral(" - ") + absC; };
  QString t = QStringLiteral("y = ");
  switch (f.model) {
  case Linear:
    t += A + QStringLiteral("x");
    if (!f.zero && f.b > 0) t += QStringLiteral(" + ") + B;
    if (!f.zero && f.b < 0) t += QStringLiteral(" - ") + absB;
    break;
  case Quadratic:
    t += A + QStringLiteral("x^2");
    if (f.b > 0) t += QStringLiteral(" + ") + B + QStringLiteral("x");
    if (f.b < 0) t += QStringLiteral(" - ") + absB + QStringLiteral("x");
    if (!f.zero) t += constant();
    break;
  case Power:
    t += A + QStringLiteral("x^") + B;
    if (!f.zero) t += constant();
    break;
  case Exponential:
    t += A + QStringLiteral("*exp(") + B + QStringLiteral("x)");
    if (!f.zero) t += constant();
    break;
  case Bertalanffy:
    t += A + QStringLiteral("*(1 ") + (f.b > 0 ? QStringLiteral("- ") + B : QStringLiteral("+ ") + absB) +
         QStringLiteral("*exp(-") + C + QStringLiteral("x))");
    break;
  case Michaelis: t += A + QStringLiteral("x / (") + B + QStringLiteral(" + x)"); break;
  case Logistic:
    t += A + QStringLiteral(" / (1 ") + (f.b > 0 ? QStringLiteral("+ ") + B : QStringLiteral("- ") + absB) +
         QStringLiteral("*exp(") +
         (f.c > 0 ? QStringLiteral("-") + C + QStringLiteral("x))") : QStringLiteral("+") + absC + QStringLiteral("x))"));
    break;
  case Gompertz: t += A + QStringLiteral("*exp(") + B + QStringLiteral("*exp(") + C + QStringLiteral("x))"); break;
  case Gaussian:
    t += A + QStringLiteral("*exp(-((x ") + (f.b > 0 ? QStringLiteral("- ") + B : QStringLiteral("+ ") + absB) +
         QStringLiteral(")^2) / (2*") + value5(f.c * f.c) + QStringLiteral("))");
    break;
  case Hill:
    t += D + QStringLiteral(" + (") + A + QStringLiteral("-") + D + QStringLiteral(") / (1+(") + B + QStringLiteral("/x)^") + C +
         QStringLiteral(")");
    break;
  default: break;
  }
  return t;
}

QString aictext(const Fit& f) { return f.aicknown && std::isfinite(f.aicc) ? value5(f.aicc) : QStringLiteral("NA"); }

void plot(grcontextP grc, const Tcolumns& columns, const Data& data, const Fit& fit, const Boot* band, bool labels)
{
  grclear(grc);
  grc->axes = true;
  grc->title = title(fit);
  grsetscale(grc);
  TarrayD cx = newvector(curvepoints), cy = newvector(curvepoints);
  for (int v = 1; v <= curvepoints; ++v) {
    cx[v] = curvex(data, v);
    const double f = funcs(fit.model, fit.a, fit.b, fit.c, fit.d, cx[v], fit.zero);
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
