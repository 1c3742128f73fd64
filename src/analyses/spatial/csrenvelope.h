#pragma once
// Tests of a point-pattern statistic against complete spatial randomness: the statistic of the
// observed points beside that of simulated uniform patterns in the same rectangle, giving a
// Monte Carlo p value for its mean and a 95 % envelope per distance class. Shared by the
// correlation-length and the spanning-tree windows.

#include <QString>
#include <functional>

#include "numerics/types.h"
#include "workbench/selectionreaders.h"

namespace csr {

// The simulation rectangle: the points' bounding box widened about its centre by 0.1 % on each
// axis; A its area; rangex and rangey the ranges of the observed points themselves.
struct Box {
  double minx = 0, maxx = 0, miny = 0, maxy = 0, A = 0;
  double rangex = 0, rangey = 0;
};
// False when the area is not positive (all points on one vertical or horizontal line).
bool box(const TarrayD& x, const TarrayD& y, int N, Box& b);
// The points of the selection (the two-column point reader) and their rectangle; false with the
// message for the user, the reader's or "Zero area".
// With `unit`, the points are brought near unit size first (pointpattern::tounit), the factor there.
bool readpattern(const Tcolumns& columns, TarrayD& x, TarrayD& y, int& N, Box& b, QString& message, double* unit = nullptr);

// Asked now and then within one evaluation of a statistic (from whichever thread evaluates it);
// false to leave the evaluation at once, its result then unused. An empty one never stops.
using More = std::function<bool()>;
// A statistic of the points x[1..N], y[1..N]: fills the class centres d[1..bins] and counts
// f[1..bins] (vectors of bins + 1 elements) and returns the mean.
using Statistic = std::function<double(const TarrayD& x, const TarrayD& y, int N, TarrayD& f, TarrayD& d, const More& more)>;

struct Envelope {
  int bins = 0;
  TarrayD dist, f;           // class centres and the observed counts
  TarrayD lo, hi, mean;      // per class: 25th and 974th of the 999 sorted simulated counts, mean
  double bar = 0;            // observed mean
  double csrbar = 0;         // mean of the simulated means
  double p = 1;              // Monte Carlo p value, (pnum + 1) / 1000
};

inline constexpr int simulations = 999;

// Runs eval(s, x, y, more) for the uniform patterns s = 1..nsim in the rectangle of b, x then y
// for each point from the library stream in the order of s. The patterns are drawn in turn and
// evaluated a batch at a time on the thread pool, so eval must only write what belongs to its s.
// keepgoing(fraction done) is asked in order before every simulation is drawn, and, through
// `more`, within the evaluations (one thread at a time); false when it said stop.
using KeepGoing = std::function<bool(double)>;
bool simulatepatterns(const Box& b, int N, int nsim,
                      const std::function<void(int, const TarrayD&, const TarrayD&, const More&)>& eval,
                      const KeepGoing& keepgoing);

// The observed statistic into e (bins classes); keepgoing is asked within it. False when stopped.
bool observe(const TarrayD& x, const TarrayD& y, int N, int bins, const Statistic& stat, Envelope& e,
             const KeepGoing& keepgoing = {});
// The 999 simulations and the envelope, after observe. Uniform points come from the library
// stream, x then y for each point; keepgoing is asked before every simulation and within the
// evaluations. False when stopped (e is then incomplete).
bool simulate(const Box& b, int N, const Statistic& stat, Envelope& e, const KeepGoing& keepgoing);

} // namespace csr
