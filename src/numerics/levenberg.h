#pragma once
// Levenberg-Marquardt least-squares fitter (MINPACK lmdif with its companions lmpar, qrfac, qrsolv
// and enorm) for the built-in nonlinear models of the curve-fitting windows:
//   2 power           p0·x^p1 + p2               6 logistic   p0 / (1 + p1·e^(−p2·x))
//   3 exponential     p0·e^(p1·x) + p2           7 Gompertz   p0·e^u, u = p1·e^min(p2·x, 70) capped at 70
//   4 von Bertalanffy p0·(1 − p1·e^(−p2·x))      8 Gaussian   p0·e^(−(x − p1)² / (2·p2²))
//   5 Michaelis-Menten p0·x / (p1 + x)           9 Hill       p3 + (p0 − p3) / (1 + (p1/x)^p2)
// Parameters are 0-based (the first n varied, the rest held), x and y 1-based (points 1..m).
// The fitter never throws and shows nothing (except the optional trace): every outcome is a stop
// code in the result.
//
// The iteration runs in a frame of the data: x less its mean for the models whose x enters
// through an exponent or a centre (3, 4, 6, 7, 8), y less its mean for the models whose additive
// constant is varied (the c of 2 and 3, the a and d of 9), x and y times powers of two that bring
// them near unit size, the parameters carried along. Its difference steps (relative to each parameter,
// and to 1, a parameter's natural size in the frame, for a parameter near 0) and its tests then
// do not depend on the data's units or origin: y = 100 x^1.5 + c, whose residuals a step of 1e-14
// in c left unchanged, a growth curve over calendar years, or values of 5e6 that approach a limit,
// fit as at unit scale. The Gompertz exponents are capped at 70 in the frame, so the curve of a
// fit is its model in the frame (levenbergframeof, levenbergcurve), not the formula in x.

#include <cmath>
#include <functional>
#include <vector>

#include "numerics/types.h"

struct levenbergsettings {
  double sstol;     // relative reduction of the sum of squares (stop code 1)
  double steptol;   // step bound relative to the scaled parameter norm (stop code 2)
  double gradtol;   // scaled gradient (stop code 4)
  double resacc;    // relative accuracy of the residuals; sets the relative difference step
  double initbound; // factor of the initial step bound
  int evalfactor;   // budget: evalfactor·(n + 1) evaluations
  int scalecols;    // non-zero: scale factors from the Jacobian's column norms; 0: all 1
  int traceflags;   // bits 1, 2, 4, 8 of the trace
};

inline constexpr levenbergsettings levenbergdefaults{1e-14, 1e-14, 1e-14, 1e-14, 100.0, 100, 1, 0};

struct levenbergresult {
  double resnorm = 0.0; // residual norm at the returned parameters
  int evalcount = 0;    // evaluations of the residual vector, the start included
  int stopcode = 0;
};

// Stop codes: 0 exact fit; 1 sum of squares converged; 2 step converged; 3 both; 4 gradient
// orthogonal; 5 evaluation budget used up; 6, 7, 8 as 1, 2, 4 at the precision limit; 10 improper
// input (also a start that is no number or whose curve the frame cannot hold, as e^(b x0)
// beyond the range of numbers); 11 invalid operation in the model (a negative base with a non-integral exponent).
inline constexpr int levenbergInvalidModel = 11;
// 12: `going` answered false (asked before every evaluation); the parameters are of no use.
inline constexpr int levenbergStopped = 12;

void levenbergfit(int n, std::vector<double>& params, const TarrayD& x, const TarrayD& y, int m,
                  int modeltype, const levenbergsettings& settings, levenbergresult& result, int trace,
                  const std::function<bool()>& going = {});

// residuals[i − 1] = y[i] − f(x[i]) for i = 1..m; a type outside 2..9 writes nothing. Returns
// false when the model met an invalid operation (the residuals are then of no use).
bool levenbergmodel(const std::vector<double>& params, int m, std::vector<double>& residuals,
                    const TarrayD& x, const TarrayD& y, int modeltype);

// The frame of levenbergfit for a model with n varied parameters on the m points x, y:
// x = x0 + u / xunit and y = y0 + v / yunit, both units powers of two.
struct levenbergframe {
  double x0 = 0, xunit = 1, y0 = 0, yunit = 1;
};
levenbergframe levenbergframeof(int modeltype, int n, const TarrayD& x, const TarrayD& y, int m);
// Every parameter entry a model reads into the frame and back; an entry the frame cannot hold
// (e^(b x0) beyond the range of numbers) becomes infinite or 0.
void levenbergtoframe(int modeltype, const levenbergframe& f, std::vector<double>& params);
void levenbergfromframe(int modeltype, const levenbergframe& f, std::vector<double>& params);
// levenbergfit on points u, v and parameters already in a frame, which it leaves as they are.
void levenbergfitinframe(int n, std::vector<double>& params, const TarrayD& u, const TarrayD& v, int m,
                         int modeltype, const levenbergsettings& settings, levenbergresult& result);

// The curve of a model at x, the function the fit minimises with; invalid as levenbergpower.
inline double levenbergcurve(int modeltype, const double* p, double x, bool& invalid);

// How many parameter entries a model reads (0 for an unknown type).
int levenbergparamcount(int modeltype);

// The power function of the models: 0^0 = 1, 0^positive = 0, integral exponents by repeated
// multiplication (negative bases allowed), otherwise e^(exponent·ln base). invalid is set for a
// negative base with a non-integral exponent.
double levenbergpower(double base, double exponent, bool& invalid);

// MINPACK enorm: Euclidean norm of count entries of v from entry start, safe from overflow and
// underflow.
double scalednorm(int count, const double* v, int start);

// One trace line per message, for the bits of traceflags; kind 0 start, 1 Jacobian column,
// 2 trial step, −1 end.
void levenbergtrace(int n, const std::vector<double>& params, int m,
                    const std::vector<double>& residuals, int traceflags, int kind, int iteration,
                    int evaluations);

inline double levenbergcurve(int modeltype, const double* p, double x, bool& invalid)
{
  switch (modeltype) {
  case 2: return p[0] * levenbergpower(x, p[1], invalid) + p[2];
  case 3: return p[0] * std::exp(p[1] * x) + p[2];
  case 4: return p[0] * (1.0 - p[1] * std::exp(-p[2] * x));
  case 5: return p[0] * x / (p[1] + x);
  case 6: return p[0] / (1.0 + p[1] * std::exp(-p[2] * x));
  case 7: {
    const double v = p[2] * x;
    double u = v > 70.0 ? p[1] * std::exp(70.0) : p[1] * std::exp(v);
    if (u > 70.0) u = 70.0;
    return p[0] * std::exp(u);
  }
  case 8: {
    const double dx = x - p[1];
    return p[0] * std::exp(-(dx * dx) / (2.0 * p[2] * p[2]));
  }
  case 9: return p[3] + (p[0] - p[3]) / (1.0 + levenbergpower(p[1] / x, p[2], invalid));
  default: return 0.0;
  }
}
