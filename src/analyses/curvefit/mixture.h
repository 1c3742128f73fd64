#pragma once
// Finite mixtures of 1 to 8 normal, exponential or Poisson components fitted to one column by
// maximum likelihood with the EM algorithm from five random starts: the log likelihood (without
// the constants 1/sqrt(2 pi) and 1/x!), the Akaike criterion, the parameters, each value's
// weighted densities and the histogram with the component curves.

#include <QString>
#include <QStringList>

#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"
#include "workbench/selectionreaders.h"

class CellGrid;

namespace mixture {

enum class Family { Normal = 1, Exponential = 2, Poisson = 3 };

// Fault codes of one fit: 2 a proportion outside (0, 1], 3 a mean outside the values' range, 4 a
// normal spread <= 0, 8 and 9 two normal components with the same mean (and the same spread), 5 a
// parameter or the likelihood no longer a number, 6 the iteration cap reached without convergence.
inline constexpr int capfault = 6;
inline constexpr int maxiterations = 10000;

struct Values {
  TarrayD vecorg;    // the known values in row order, from 1
  QStringList names; // the row name of each, from 0
  int N = 0;
};
// The one selected column; false after the refusal's one message.
bool readvalues(const Tcolumns& columns, Values& v);

// Asked with the share of the iteration cap used; false stops the fit (the fault `stopfault`). The
// five runs of compute ask it from their threads at once.
using Keepgoing = std::function<bool(double fraction)>;
inline constexpr int stopfault = 7;

// One EM fit from alpha, mu, sigma [1..g] over the distinct values x[1..m] occurring n[1..m]
// times (N in all). Returns the fault code; logl is the log likelihood of the last complete
// iteration, counter the number of iterations. keepgoing is asked about every million steps.
int mixture(const TarrayD& x, const TarrayD& n, int m, int N, Family a, int g, TarrayD& alpha, TarrayD& mu,
            TarrayD& sigma, double tol, double& logl, int& counter, int maxiter = maxiterations,
            const Keepgoing& keepgoing = {});

struct Fit {
  Family family = Family::Normal;
  int g = 0, N = 0;
  bool failed = true;
  int capped = 0;     // runs that reached the iteration cap
  int iterations = 0; // of all five runs
  int faulty = 0;     // runs that ended with a fault (the cap included)
  TarrayD pk, mk, sk;
  double best = 0;
  QString lhoodtext, akatext;
  bool stopped = false; // keepgoing answered false: nothing of it is a result
};

// Five runs from random means (uniform deviates from `uniform`), the best faultless one kept; when
// none is, the message says so and the fit holds no parameters. A stop gives a `stopped` fit
// without a message.
Fit compute(const TarrayD& values, int N, int g, Family family, const std::function<double()>& uniform,
            int maxiter = maxiterations, const Keepgoing& keepgoing = {});

// The full density of component (mean, sd) at v: normal, exponential of mean `mean`, or Poisson
// (0 below 0 for the last two).
double density(Family family, double mean, double sd, double v);

void fillgrids(CellGrid& numbers, CellGrid& assignments, const Values& values, const Fit& f);

struct PlotOptions {
  int numbins = 1;
  double startbin = MISSING_VALUE, endbin = MISSING_VALUE;
  bool kde = false, flip = false;
};
// The histogram of the values with the curve of every component, scaled to the counts; fills
// startbin and endbin from the data when they are missing.
void plot(grcontextP grc, const TarrayD& values, const Fit& f, PlotOptions& options);

} // namespace mixture
