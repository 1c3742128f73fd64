#pragma once
// Non-metric multidimensional scaling by rank displacement: each pair of rows knows the interval
// of ranks its dissimilarity holds among all pairs (ties share one), and in every iteration each
// pair whose current distance ranks outside its interval pulls its two points together or pushes
// them apart by its rank difference. A computation makes 11 runs (the first from principal
// coordinates, the others from random starts drawn from the platform generator), keeps the one
// with the lowest rank stress, rotates it onto its principal axes and adds the axes' R^2 and the
// correlations of environmental columns.

#include <QStringList>
#include <functional>
#include <vector>

#include "analyses/shared/distancechoice.h"
#include "numerics/types.h"

class CellGrid;
class QObject;
struct Tmyarray;

namespace nmds {

// SLATEC's SPSORT (Singleton's quicksort with a permutation vector), step for step: IPERM[1..N]
// receives the permutation into ascending order of X[1..N]; KFLAG 2 also rearranges X, KFLAG 1
// leaves it. Tied values end in the order this algorithm gives. IER is 0, or 1 for N < 1 and 2 for
// a KFLAG other than 1 or 2 (nothing is sorted then).
void SPSORT(TarrayD& X, int N, TarrayI& IPERM, int KFLAG, int& IER);

// The same permutation as SPSORT with KFLAG 1, found faster: a radix sort by a key proportional
// to the value, and SPSORT itself only where values tie (their order is SPSORT's to give).
// IPERM[1..N] is overwritten; the values must not be negative or NaN.
void sortpermutation(const TarrayD& X, int N, TarrayI& IPERM);

// The target ranks: the pairs (j, k), 0 <= j < k < M, in pair order (j ascending, then k), and
// the rank interval [lo, hi] (positions 1..P) of each pair's dissimilarity among all pairs.
struct Targets {
  int M = 0, P = 0;
  std::vector<int> pj, pk; // [1..P]: the two points of pair u
  std::vector<int> lo, hi; // [1..P]: its interval
};
Targets prep(const TarrayDD& carr, int M);

// A configuration: rval[k][i], dimension k = 0..D-1, point i = 0..M-1.
using Config = std::vector<std::vector<double>>;
// The principal-coordinates start: the first D axes of -0.5 carr^2, Gower-centred, each scaled
// by the square root of its eigenvalue (a negative one taken as 0).
Config pcostart(const TarrayDD& carr, int M, int D);
// A random start: D x M draws of the platform generator, dimension by dimension.
Config randomstart(int M, int D);

struct Run {
  Config rval;                // the configuration after the last move
  double stress = 0;          // rank stress of the last sort
  std::vector<int> target;    // [1..P]: lower end of the target interval at each position of that sort
  int iterations = 0;
  bool coincide = false;      // the points coincided once: they were left unscaled
};
// One run from `start` (at most 500 iterations, step 1 / M^3, tolerance 5e-5). No messages.
Run mds(const Targets& t, Config start);

struct Result {
  int M = 0, D = 2, envN = 0, P = 0;
  TarrayD vec1, vec2, vec3;          // [1..M] scores on the axes (vec3 for 3D only)
  TarrayD shepvec1, shepvec2;        // [1..P] target and obtained rank of the kept run
  double beststress = 0;
  double ax1r2 = 0, ax2r2 = 0, ax3r2 = 0;
  TarrayD envcorr1, envcorr2, envcorr3; // [1..envN]
  QStringList envnames, rownames;
  int keptrun = 0;                   // 1..11
};

// The refusal of the options for a selection of M rows and N columns, or an empty string.
QString refusal(int M, int N, int envN, int D);

// The whole computation on the selection (the options already accepted by refusal): distances of
// columns envN + 1..N by the measure at `position` (false after the measure's own message), 11
// runs, the kept run rotated and oriented, R^2 and environmental correlations. The runs go on in
// parallel on the thread pool; `waiting(r)` is called on the calling thread before the result of
// run r = 1..11 is taken and again and again while it is not ready (the window lets events
// through there); `coincide()` once for each run whose points coincided, in run order.
bool compute(const Tmyarray& sel, int position, int D, int envN, Result& out, QObject* owner, MixedMeasures& mixed,
             const std::function<void(int)>& waiting = {}, const std::function<void()>& coincide = {});

// From a kept run: rotation onto the principal axes, orientation (row 1 never above row M), R^2
// of each axis against the dissimilarities, correlations of the environmental columns.
void finish(Result& r, const TarrayDD& carr, const Tmyarray& sel);

// "Scores" (environmental false) or "Environmental variables".
void fillscores(CellGrid& grid, const Result& r, bool environmental);

} // namespace nmds
