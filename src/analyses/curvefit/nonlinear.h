#pragma once

#include <array>
// Ten curve models fitted to the complete pairs of two columns: a line, a parabola by linear least
// squares, and eight nonlinear models by Levenberg-Marquardt from starting values of a linearised
// fit; the Akaike criterion; a 1999-replicate pairs bootstrap of the parameters (basic limits)
// and of the curve (percentile band); and the graph of the nonlinear fit window.

#include <QString>
#include <functional>

#include "graphics/grcontext.h"
#include "numerics/levenberg.h"
#include "numerics/types.h"
#include "workbench/selectionreaders.h"

namespace nonlinear {

enum Model { Linear, Quadratic, Power, Exponential, Bertalanffy, Michaelis, Logistic, Gompertz, Gaussian, Hill };
inline constexpr int nmodels = 10;

struct ModelInfo {
  const char* caption;
  const char* description;
  const char* formula; // the equation's picture in the model list
};
const ModelInfo& modelinfo(int model);

// Parameters the model fits (the criterion's k).
int paramcount(int model, bool zero);
// Which of b, c and d the model shows.
bool showsb(int model, bool zero);
bool showsc(int model, bool zero);
bool showsd(int model);

// The formula of a model at x in the data's units, as its title writes it, its products with
// exponentials taken in logarithms where the factors leave the range of numbers and the product
// does not. With zero the constant of models 0 to 3 is left out. Michaelis gives the missing value where b + x = 0. The curve of a
// fit is `value`, which evaluates the model as it was fitted (in the frame, where the Gompertz
// exponents are limited to 70 as the fitter limits them).
double funcs(int eq, double a, double b, double c, double d, double x, bool zero);

// The basis of the Quadratic model at x: p[1] = 1 (0 with zero), p[2] = x, p[3] = x².
void quadfunc(double x, TarrayD& p, bool zero);

// The complete pairs of the selection with their ranges.
struct Data {
  TarrayD x, y; // [1..N]
  int N = 0;
  double minx = 0, maxx = 0, miny = 0, maxy = 0;
};
// False after the refusal's message (the selection's shape, too few pairs, no spread in x).
bool readdata(const Tcolumns& columns, Data& d);
// The same from two vectors of pairs (tests, benchmarks).
Data makedata(const TarrayD& x, const TarrayD& y, int N);

struct Fit {
  bool ok = false;
  // Why a fit is not ok, for a dialog; empty when the fit failed without a message of its own.
  QString message;
  int model = 0;
  bool zero = false;
  double a = 0, b = 0, c = 0, d = 0;
  double start[4] = {0, 0, 0, 0}; // the starting values of a Levenberg-Marquardt fit
  int stopcode = -1;              // the fitter's outcome; -1 for the direct fits
  int k = 0;
  double rss = 0, aic = 0, aicc = 0;
  bool aicknown = false; // N - k - 1 > 0
  // The fit as computed: the curve is y0 + f(q, (x - x0) xunit) / yunit with the fitter's model
  // in its frame (the Quadratic q0 + q1 u + q2 u^2, the line in x itself). a, b, c and d are q in
  // the data's units; the curve's values stay finite in the frame where a e^(b x) would not.
  levenbergframe frame;
  double q[4] = {0, 0, 0, 0};
  int digits = 5; // of the numbers of the title: 5, more where its formula needs them
  // 0, or the round number near the mean of x about which a, b, c and d, their limits and the title
  // are written (the model in x - origin): where the parameters about x = 0 leave the doubles or
  // no number of digits gives the curve from them (e^(b x) over serial days, a parabola over
  // calendar seconds).
  double origin = 0;
  // The standard errors of a, b, c and d as shown (about the origin), from the curve's slopes in
  // the fit's frame and the residual variance; 0 where they cannot be told (no residual degrees of
  // freedom, a curve flat in a parameter).
  double se[4] = {0, 0, 0, 0};
};
// Refusals of a model's domain: "Negative values not accepted for this equation" and the like,
// and `notfittable` where the linearisation would take the logarithm of a non-positive number or
// divide by zero. A fitter outcome other than convergence is a failed fit with `notconverged`
// (or `toofewpairs` when there are fewer pairs than parameters); a curve whose parameters the
// numbers cannot hold in the data's units (the fit runs in a frame of the data, see
// numerics/levenberg.h), about x = 0 nor about the fit's origin, is refused with `beyondrange`.
// `notconverged` and `beyondrange` are the words of `notfittable`: one message for a model that
// cannot be fitted. The starts of Power and Exponential with
// their constant find the constant with the curve (in the frame), Michaelis-Menten's start is
// taken in the frame, the others are the linearisations in the data's units. The linearisations' small constants are
// relative to the data's size.
Fit fitmodel(const Data& data, int model, bool zero);
// The fitted curve at x: the function the fit minimised, in its frame (the sum of squares, the
// graph and the band all use it).
double value(const Fit& fit, double x);
extern const char* const notfittable;
extern const char* const notconverged;
extern const char* const toofewpairs;
extern const char* const beyondrange;
// True for the fitter's outcomes that are a converged fit.
bool converged(int stopcode);

// The 200 plot abscissae from minx to maxx inclusive.
inline constexpr int curvepoints = 200;
double curvex(const Data& data, int v);

// The bootstrap: 1999 replicates of the pairs, each fitted from its own start in the frame of the
// window's fit, whose curve function the replicates' curves share; failed
// attempts (no spread for a line, an undefined start, a fit that does not converge) are drawn
// again, at most maxattempts draws in all.
struct Boot {
  int replicates = 1999;
  int done = 0;         // replicates completed
  int attempts = 0;
  bool failed = false;  // fewer than `replicates` completed
  bool limits = false;  // limits and band exist (at least one replicate)
  bool stopped = false; // keepgoing answered false: nothing of it is a result
  int lopos = 0, hipos = 0; // the order statistics used (50 and 1950 of 1999)
  double alo = 0, ahi = 0, blo = 0, bhi = 0, clo = 0, chi = 0, dlo = 0, dhi = 0;
  TarrayD conflo, confhi; // [1..200]
};
// keepgoing is asked with the share of the replicates done before every batch of fits (a
// fraction of a second each); when it answers false the bootstrap ends with `stopped`.
Boot bootstrap(const Data& data, const Fit& fit, const std::function<bool(double)>& keepgoing = {},
               int maxattempts = 9999, int replicates = 1999);
// The basic interval of a parameter: "(" 2p - hi ", " 2p - lo ")" in 4 significant digits, more
// where the limits and the value would read alike while they differ.
QString interval(double p, double lo, double hi);
// The fewest digits, at least `least`, that tell p from its basic limits.
int limitdigits(double p, double lo, double hi, int least);
// The order statistics of count sorted replicates that the limits use: 50 and 1950 of 1999, the
// same fractions of another count, within 1..count.
void limitpositions(int count, int& lo, int& hi);

// Numbers as the window shows them.
QString value5(double v);
// The digits of the parameters a to d as the window lists them: 5, more where one would read as
// one of its limits (when `b` has them) or as another parameter the model has, and as many as the
// title needs to give the curve, though none below the second digit of the parameter's standard
// error (the fit tells no more of it).
std::array<int, 4> parameterdigits(const Fit& fit, const Boot* b);
QString valuetext(double v, int digits);
QString title(const Fit& fit);
QString aictext(const Fit& fit);

void plot(grcontextP grc, const Tcolumns& columns, const Data& data, const Fit& fit, const Boot* band, bool labels);

} // namespace nonlinear
