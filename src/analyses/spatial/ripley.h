#pragma once
// Ripley's K of a point pattern in a rectangle with the isotropic edge correction, and its
// envelope from 400 patterns of complete spatial randomness in the same rectangle.

#include <functional>

#include "analyses/spatial/csrenvelope.h"
#include "numerics/types.h"

namespace ripley {

inline constexpr int BINS = 100;
inline constexpr int simulations = 400;

// The distances d[1..BINS]: k dmax / BINS, dmax half the shorter side of the rectangle.
TarrayD distances(const csr::Box& b);

// K[1..BINS] at the distances d of the points x[1..N], y[1..N] in the rectangle of b, scaled by
// A / N^2: a pair counts at d[k] when its distance is strictly below d[k], weighted by the
// inverse share of the circle through the other point that lies inside the rectangle. `more` is
// asked every 64 points; false when it said stop (K is then unfinished).
bool computeripley(const TarrayD& x, const TarrayD& y, TarrayD& K, const TarrayD& d, int N, double A,
                   const csr::Box& b, const csr::More& more = {});

struct Envelope {
  TarrayD lo, hi; // 10th and 390th of the 400 sorted simulated K per distance
};
// The simulations, x then y for each point from the library stream; keepgoing(fraction done) is
// asked before every simulation and within the evaluations. False when it said stop.
bool simulate(const csr::Box& b, int N, double A, const TarrayD& d, Envelope& e, const csr::KeepGoing& keepgoing);

} // namespace ripley
