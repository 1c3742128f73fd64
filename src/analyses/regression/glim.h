#pragma once
// The generalized linear model g(E[y]) = a x + b of one response on one predictor for the Normal,
// Gamma, Binomial and Poisson families with the identity, reciprocal, log and logit links, fitted
// by iteratively reweighted least squares; its report and plot.

#include <QString>
#include <QStringList>

#include "graphics/grcontext.h"
#include "numerics/types.h"

struct Tcolumns;

namespace glim {

enum Family { Normal = 0, Gamma = 1, Binomial = 2, Poisson = 3 };
enum Link { Identity = 0, Reciprocal = 1, Log = 2, Logit = 3 };

double linkfun(int link, double mu);
double linkinvfun(int link, double eta);
double linkderivfun(int link, double mu);
double varfun(int family, double mu);
double devfun(int family, double mu, double y);
double sqresidfun(int family, double mu, double y);
double initfun(int family, double y);

struct Fit {
  double a = 0, b = 0;          // slope and intercept
  double sea = 0, seb = 0;
  double phi = 1, D = 0, X2 = 0, loglik = 0, D0 = 0, G = 0, p = 1;
  int iterations = 0;
  // The linear predictor at x: from the fit's own frame where fit() made it (a slope of 1/y per
  // x, with both times 2^600, lies beyond the doubles where the curve does not), else b + a x.
  double eta(double x) const { return framed ? (b1 + a1 * (x - xbar) * xs) / etaunit - etashift : b + a * x; }
  bool framed = false;
  double xbar = 0, xs = 1, a1 = 0, b1 = 0, etaunit = 1, etashift = 0;
};

// The message refusing y[1..N] for the family and link, empty when the data suit them (the first
// failing pair in row order decides).
QString check(const TarrayD& y, int N, int family, int link);
// IRLS of y on x (1..N). False after one error dialog: no convergence in 100 steps, a singular
// X'WX (the solver's own message), or a mean that is no longer finite.
bool fit(const TarrayD& x, const TarrayD& y, int N, int family, int link, Fit& out);
// The deviance of the intercept-only model by the same iteration.
double dev_interceptonly(const TarrayD& y, int N, int family, int link);

QString report(const Fit& f, int family, int link);
// The title of the graph: the fitted equation, in 5 digits or the more that give the curve drawn
// from minx to maxx; about a round origin, "y = 1.5(x-1700000150)+2", where no number of digits
// does about x = 0. Without a range (minx = maxx), in 5 digits.
QString title(const Fit& f, int link, double minx = 0, double maxx = 0);
// x and y the first two columns of `columns`; minx and maxx the extremes of the complete pairs.
void columnsplot(grcontextP grc, const Tcolumns& columns, const Fit& f, int link, double minx, double maxx, bool flip,
                 bool labels);

} // namespace glim
