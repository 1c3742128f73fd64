#pragma once
// The common allometric component of elliptic Fourier coefficients: the direction along which
// shape changes with log size once the group means are removed, and the principal components
// of what remains (the residual shape components).

#include "analyses/outlines/efapca.h"

namespace efacac {

struct Options {
  int kmax = 20;
  bool rotinv = false;
};

// out.pc holds the components in the windows' layout: component 1 is the CAC (its loading vector
// a in V[.][1], its scores in scores[.][1], and an eigenvalue entry of 1 so that no scaling
// applies to it); component j >= 2 is residual component j - 1 with its eigenvalue, loadings and
// scores. numcomp counts the CAC; total sums the residual eigenvalues. out.resid[1..numcomp-1]
// are the residual eigenvalues. False after one error dialog (out untouched).
struct Result : efapca::Result {
  TarrayD resid;
};
// keepgoing hears the share done between the stages; its false stops the computation (false
// without a message).
bool compute(const Tmyarray& sel, const Options& o, Result& out, const std::function<bool(double)>& keepgoing = {});

} // namespace efacac
