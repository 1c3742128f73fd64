#pragma once
// Species abundance models fitted to one column of abundances: the geometric series, the log
// series, the broken stick and the log-normal over Preston's octaves with Cohen's estimates for a
// normal distribution truncated on the left; each with its chi-square test of fit, its plot and
// its table.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "graphics/grcontext.h"
#include "numerics/types.h"
#include "workbench/selectionreaders.h"

namespace abundance {

// The normal distribution function by the polynomial of Abramowitz and Stegun (26.2.17).
double PROB(double x);
// Cohen's theta(gamma) by interpolation in the table of gamma = 0.050 .. 0.859; 0 below it. Past
// the table it is solved from its definition; NaN where no truncation point gives gamma (gamma
// near or above 1).
double THETA(double gamma);
double thetaexact(double gamma);
// The exponential integral E1(x); 0 for x <= 0. Without convergence the message "Continued
// fraction failed in expint" or "Series failed in expint" and -2147483647.
double expint(double x);
// Fisher's alpha of the log series: the root of S = alpha ln(1 + N / alpha) for N individuals of S
// species; MISSING_VALUE where there is none (N <= S) or it lies beyond double precision.
double logseriesalpha(double N, double S);
// Chi-square test of observed bins[1..nbins] against expected ebins[1..nbins] with knstrn
// constraints: false after the message "Error in chi-square - too few bins" when no degrees of
// freedom remain (df, chsq and prob untouched).
bool chsone(const TarrayD& bins, const TarrayD& ebins, int nbins, int knstrn, double& df, double& chsq, double& prob);

// The species: the positive known values in descending order, their logarithms and ranks.
struct Species {
  int n = 0;
  TarrayD vec1, vec2, vec2log;
  QStringList rowsymbols; // of the column's rows, in row order (the markers take them in order)
  TarrayCol rowcolors;    // from 1
};
// The one selected column; false after the refusal's one message.
bool readabundances(const Tcolumns& columns, Species& s);

enum class Model { Geometric = 0, LogSeries = 1, BrokenStick = 2, LogNormal = 3 };

// What one model shows. A label left unset keeps its text; an unset table keeps its content.
struct Result {
  std::optional<QString> label5, label6, label7, label8;
  std::optional<QList<QStringList>> table;
  TarrayD expected;          // E[1..n] of a rank model, the expected count of octaves 1..16
  double alpha = 0, x = 0;   // log series
  double b0 = 0, b1 = 0;     // geometric: log10 E = b0 + b1 rank
  double mu = 0, sigma2 = 0, Sstar = 0; // log-normal
  TarrayD counts;            // log-normal: observed count of octaves 1..17
  int counted = 0;           // log-normal: species counted in the octaves
};

// Runs the model: adds its objects to the (cleared) graph and sets the axis titles; messages for
// its refusals and failures go through dialogs().
Result fitmodel(Model model, const Species& s, bool logscale, grcontextP grc);
// The whole graph of the window: clears, runs the model, scales (ranks from 0 to n + 1, octaves
// from 0 to 17).
Result columnsplot(Model model, const Species& s, bool logscale, grcontextP grc);

// Octave of an abundance (1..16, the last open above), 0 below 1.
int octave(double a);

} // namespace abundance
