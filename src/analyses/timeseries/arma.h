#pragma once
// ARMA(p, q) models of an evenly spaced series: the exact Gaussian likelihood by the fast
// recursions on the one-step prediction errors, its minimisation over a parameterisation that
// keeps the AR part stationary and the MA part invertible, and the ARMA window's fit with the
// intervention analysis (a step or pulse through a first-order response).
//
// Conventions: the window keeps a[1..p] and b[1..q] of
//   w(t) + a1 w(t-1) + ... + ap w(t-p) = e(t) + b1 e(t-1) + ... + bq e(t-q);
// lkhood and wilson work with phi = -a and theta = -b. Every vector is 1-based.

#include <QString>

#include "numerics/types.h"

namespace arma {

void partar(TarrayD& u, int n);
void wilson(const TarrayD& alpha, int np, const TarrayD& beta, int nq, TarrayD& acf, int ma, TarrayD& cvli, int mxpqp1,
            TarrayD& alph, int mxpq, int& ier);
void lkhood(const TarrayD& alpha, int np, const TarrayD& beta, int nq, const TarrayD& w, TarrayD& e, int n, double& sumsq,
            double& fact, TarrayD& vw, TarrayD& vl, TarrayD& vk, double toler, int& ier);
double armalk(const TarrayD& x, int np, int nq, int n, const TarrayD& w, TarrayD& alpha, TarrayD& beta, TarrayD& e,
              TarrayD& vw, TarrayD& vl, TarrayD& vk, double& s2, int& ier);
void myarmalk(int np, int nq, int n, const TarrayD& w, TarrayD& alpha, TarrayD& beta, TarrayD& e, TarrayD& vw, TarrayD& vl,
              TarrayD& vk, int& ier);
// Nelder-Mead minimisation of armalk over x[1..npq] from x. The result is the best vertex of
// the final simplex (after the local-minimum check), and alpha, beta, e and s2 are those of
// that point; ynewlo is its -2 log L.
void dtarma(TarrayD& x, double reqmin, int maxit, const TarrayD& w, int n, TarrayD& e, int np, int nq, TarrayD& alpha,
            TarrayD& beta, int npq, TarrayDD& P, double& s2, double& ynewlo, int& ier, double& lastvar);

// The window's computation on the series dat[1..N] over the range first..last.
struct Result {
  QString error;          // a refusal; nothing else is set then
  int status = 0;         // of the fit: 1 not converged, >= 2 failed evaluation
  double m2ll = 0, s2 = 0;
  TarrayD alpha, beta;    // a[1..p], b[1..q]
  TarrayD e;              // residuals of the whole series, [1..N]
  TarrayD indicator;      // the fitted intervention effect, [1..N]
  TarrayD deltavec, sevec; // [1..1001]; sevec NaN where the divisor N - t0 - 2 is not positive
  bool intervention = false; // magnitude, se and delta are set
  double magnitude = 0, se = 0, delta = 0; // se NaN when not computable
};
enum class Input { Step, Pulse };
Result compute(const TarrayD& dat, int firstsamp, int lastsamp, int p, int q, Input input);

} // namespace arma
