#pragma once
// Tests of normality: Shapiro-Wilk (Royston), Jarque-Bera, Lilliefors and Anderson-Darling, the
// last three with a Monte Carlo p from nsim normal samples of the library stream.

#include <functional>

#include "numerics/types.h"

// x sorted ascending. w >= 0 on entry computes W; a negative w asks only for the p of -w.
// a[1..n2] keeps the coefficients between calls (init true once computed).
void shapirowilktest(bool& init, const TarrayD& x, int n, int n1, int n2, TarrayD& a, double& w, double& pw);
double evalpoly(const double* c, int nord, double x);

// A constant sample sets stat to the missing value and leaves p and pmc alone. `keepgoing`, when
// given, is asked after every Monte Carlo replicate with the fraction of them done; false stops
// the simulation and leaves pmc not a number.
using NormalityProgress = std::function<bool(double)>;
void jarqueberatest(const TarrayD& x, int n, int nsim, double& stat, double& p, double& pmc,
                    const NormalityProgress& keepgoing = {});
void lillieforstest(TarrayD& x, int n, int nsim, double& stat, double& p, double& pmc,
                    const NormalityProgress& keepgoing = {}); // sorts x
void andersondarlingtest(TarrayD& x, int n, int nsim, double& stat, double& p, double& pmc,
                         const NormalityProgress& keepgoing = {}); // sorts x
