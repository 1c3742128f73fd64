#pragma once
// The maximum-likelihood polyserial correlation of a continuous and an ordinal variable, with
// thresholds fixed at the normal quantiles of the cumulative category proportions.

#include <functional>

#include "numerics/types.h"

namespace polyserial {

double clipln(double v);
// Minus the log-likelihood of the categories y[1..n] (1..K) given the standardised z and the
// thresholds tau[1..K-1], at correlation rho.
double func(double rho, const TarrayD& tau, const TarrayD& z, const TarrayI& y, int n, int K);

using Objective = std::function<double(double)>;
// Brackets a minimum of f from a and b (golden expansion with parabolic steps).
void mnbrak(double& ax, double& bx, double& cx, double& fa, double& fb, double& fc, const Objective& f);
// Brent's minimisation over the bracket (tolerance tol |x| + 1e-10); returns f at the minimum
// and the point in xmin. Writes a line to the log when 100 iterations do not converge.
double brent(double ax, double bx, double cx, const Objective& f, double tol, double& xmin);

// rho and the likelihood-ratio chi-square for rho = 0 (at least 1e-10).
void polyser(const TarrayD& z, const TarrayD& tau, const TarrayI& y, int n, int K, double& rho, double& chisq);

// The whole estimate from the complete pairs x (continuous) and y (ordinal codes): false when
// the codes are not integers, span more than 100, or either variable is constant.
bool estimate(const TarrayD& x, const TarrayD& y, int n, double& rho, double& p);

} // namespace polyserial
