#pragma once
// Circular statistics of one sample of angles in degrees (directions, or orientations with the
// axial option): mean direction with a normal-approximation and a bootstrapped 95% interval,
// von Mises concentration, Watson's U² test of the von Mises fit, and Rayleigh's, Rao's spacing
// and a chi-square test of uniformity.

#include <QString>
#include <functional>

#include "graphics/grcontext.h"
#include "numerics/types.h"
#include "workbench/selectionreaders.h"

namespace circone {

struct Options {
  bool axial = false; // orientations: doubled angles in every sum, directions halved
  bool geo = false;   // compass bearings: the working angles become 90 - a after the mean
};

struct Result {
  int n = 0;
  // The working angles after the geographic conversion and range reduction (the diagram's input),
  // for axial data each orientation and its opposite in vecd, and each angle's row in the column.
  TarrayD vec, vecd;
  TarrayI origrow;
  double theta = 0;                 // mean direction, degrees
  double conflow = 0, confhigh = 0; // normal approximation, not wrapped
  double bconflow = 0, bconfhigh = 0;
  double Rbar = 0, kappa = 0;
  double U2 = 0;
  QString watsonclass; // report markup ("0.05&lt;p&lt;0.1")
  double rayleighp = 1;
  double raoU = 0, raop = 1;
  int chidf = 0;
  double chisq = 0, chiprob = 1;
};

// Asked with the share of the work done; false to stop. An empty one never stops.
using KeepGoing = std::function<bool(double)>;
// All statistics of the column's present values. False, with nothing computed, when the column
// holds no angle or an angle that is not finite, and, unfinished, when keepgoing said stop (it is
// asked at every bootstrap replicate and within the von Mises fit).
bool compute(const Tcolumn& column, const Options& options, Result& r, const KeepGoing& keepgoing = {});
QString report(const Result& r);

struct RoseOptions {
  enum Grid { None, Coarse, Fine };
  int bins = 10;
  bool arrows = false; // one ray per angle instead of the sector histogram
  Grid grid = Fine;
  bool axial = false, geo = false; // as the statistics were computed
  bool equalarea = false, mean = false, counts = false, density = false;
};

// The rose (or arrow) diagram of r into the cleared graph g, viewport included. rowcolors[k] is
// the colour of the arrow of the angle from position k of the column (black where missing).
// False, with nothing added, for fewer than one bin.
bool roseplot(grcontextP g, const Result& r, const RoseOptions& o, const TarrayCol& rowcolors = {});

// boot[1..5000] := the sorted deviations of resampled mean directions from thetaorg, in
// [-180, 180] (axial [-90, 90]); draws from the library stream. keepgoing is asked before every
// replicate; false when it said stop.
bool meanbootstrap(const TarrayD& vec, TarrayD& boot, int n, double thetaorg, bool axial, const KeepGoing& keepgoing = {});
// Mean direction (degrees, [0, 360), axial [0, 180)) and mean resultant length of vec[1..n].
void meandirection(const TarrayD& vec, int n, bool axial, double& theta, double& rbar);

double A(double x);              // I1(x) / I0(x)
double fx(double x, double r, double n);
double rtbis(double x1, double x2, double xacc, double r, double n);
// The maximum-likelihood kappa for mean resultant length rbar with the small-sample correction.
double kappaestimate(double rbar, int n);
void chsone(const TarrayD& bins, const TarrayD& ebins, int nbins, int knstrn, double& df, double& chsq, double& prob);
double vonmises_cdf(double theta, double theta0, double kappa);
// p of Rayleigh's test of uniformity for mean resultant length r of n angles: the exact tail up to
// maxexactrayleigh angles (above p = 1e-6), Wilkie's (1983) approximation beyond.
constexpr int maxexactrayleigh = 100;
double rayleigh(double r, int n);
double fmod(double aX, double aY);
// Watson's U² against the von Mises table: the p class of U² for kappa.
QString watsonclass(double U2, double kappa);
// Rao's spacing statistic (degrees) of the sorted angles w[1..n], and its p from the table.
double raospacing(const TarrayD& w, int n);
double raoprob(double U, int n);

} // namespace circone
