#pragma once
// Non-metric multidimensional scaling by rank displacement: each pair of rows knows the interval
// of ranks its dissimilarity holds among all pairs (ties share one), and in every iteration each
// pair whose current distance ranks outside its interval pulls its two points together or pushes
// them apart by its rank difference. A computation makes 11 runs (the first from principal
// coordinates, the others from random starts drawn from the platform generator), keeps the one
// with the lowest rank stress, rotates it onto its principal axes and adds the axes' R^2 and the
// correlations of environmental columns. A run controls its step: with many rows the full
// step moves points by more than the size of the configuration, and a move that raises the
// stress is taken back; from then on the run moves by rank images, and goes on while its
// stress falls.

#include <QStringList>
#include <functional>
#include <vector>

#include "analyses/shared/distancechoice.h"
#include "numerics/types.h"

class CellGrid;
class QObject;
struct Tmyarray;

namespace nmds {

// The target ranks: the pairs (j, k), 0 <= j < k < M, in pair order (j ascending, then k), and
// the rank interval [lo, hi] (positions 1..P) of each pair's dissimilarity among all pairs.
struct Targets {
  int M = 0, P = 0;
  std::vector<int> pj, pk; // [1..P]: the two points of pair u
  std::vector<int> lo, hi; // [1..P]: its interval
};
// Empty (M = 0) when `cancelled`, polled every few hundred rows and after the sort, said so.
Targets prep(const TarrayDD& carr, int M, const std::function<bool()>& cancelled = {});

// A configuration: rval[k][i], dimension k = 0..D-1, point i = 0..M-1.
using Config = std::vector<std::vector<double>>;
// The principal-coordinates start: the first D axes of -0.5 carr^2, Gower-centred, each scaled
// by the square root of its eigenvalue (a negative one taken as 0). Empty when `cancelled` said
// so (asked only with more than a thousand rows), or, with *failed set and no message, when the
// decomposition failed.
Config pcostart(const TarrayDD& carr, int M, int D, const std::function<bool()>& cancelled = {},
                bool* failed = nullptr);
// A random start: D x M draws of the platform generator, dimension by dimension.
Config randomstart(int M, int D);

struct Run {
  Config rval;                // the configuration returned: the best the run passed through
  double stress = 0;          // its rank stress
  std::vector<int> target;    // [1..P]: lower end of the target interval at each position of its sort
                              // (none where the run was stopped)
  int iterations = 0;         // iterations, those whose move was taken back included
  bool coincide = false;      // the points coincided once: they were left unscaled
  bool stopped = false;       // the watch ended the run
};
// Called with every configuration a run ranks, before it is ranked; false ends the run.
using Watch = std::function<bool(const Config&)>;
// Polled about every million pairs inside an iteration; true ends the run at once.
using Poll = std::function<bool()>;
// One run from `start`: at most 500 iterations of step 1 / M^3 and tolerance 5e-5. A move that
// raises the stress is taken back and tried again at half the step, which grows back after moves
// that do not; from the first move taken back on, the moves are those of the rank images (each
// pair pulled towards the distance at its target position, by 1/M of the difference), since the
// rank step then moves points by more than the configuration's size and drives groups that
// rank highest ever further out. The run ends when the move falls below the tolerance (once a
// move has been taken back, only if the stress did not fall at each of the last two iterations),
// when the step has become negligible, once a move has been taken back when the stress has
// fallen by less than a thousandth over 30 iterations, or after 500 iterations, and returns the
// configuration of lowest stress it ranked. A run ended by the watch or the poll returns the lowest it ranked so far
// and its stress without ranking again, and no targets (the start, with a NaN stress, when it
// ranked none). Besides the shared targets, a run holds one int per pair. No messages.
Run mds(const Targets& t, Config start, const Watch& watch = {}, const Poll& cancelled = {});

struct Result {
  int M = 0, D = 2, envN = 0, P = 0;
  TarrayD vec1, vec2, vec3;          // [1..M] scores on the axes (vec3 for 3D only)
  TarrayD shepvec1, shepvec2;        // [1..P] target and obtained rank of the kept run
  double beststress = 0;
  double ax1r2 = 0, ax2r2 = 0, ax3r2 = 0; // NaN where not computable
  TarrayD envcorr1, envcorr2, envcorr3; // [1..envN]; NaN where not computable
  QStringList envnames, rownames;
  int keptrun = 0;                   // 1..11
  int coincided = 0;                 // runs whose points coincided
};

// The refusal of the options for a selection of M rows and N columns, or an empty string.
QString refusal(int M, int N, int envN, int D);

// Symmetric dissimilarities d(i, j) = d(j, i), 1 <= i, j <= M, held as one triangle: half the
// square, which the runs would otherwise keep beside their own lists.
class Triangle {
public:
  Triangle() = default;
  // From the square [1..M][1..M], its upper triangle and diagonal.
  Triangle(const TarrayDD& square); // NOLINT: a square stands for its triangle
  int size() const { return M; }
  double operator()(int i, int j) const
  {
    if (i > j) std::swap(i, j);
    return v[offset(i) + static_cast<std::size_t>(j - i)];
  }
  // d(i, i + 1 .. M), one after another.
  const double* after(int i) const { return v.data() + offset(i) + 1; }
  void clear()
  {
    std::vector<double>().swap(v);
    M = 0;
  }

private:
  // Rows 1..i-1 hold M, M - 1, .., M - i + 2 values.
  std::size_t offset(int i) const
  {
    const auto r = static_cast<std::size_t>(i - 1);
    return r * (static_cast<std::size_t>(M) + 1) - r * (r + 1) / 2;
  }
  int M = 0;
  std::vector<double> v;
};

// What a computation needs from the selection, read on the user-interface thread so that the
// rest can run on any thread.
struct Input {
  int M = 0, D = 2, envN = 0;
  Triangle carr;                     // the dissimilarities
  TarrayDD env;                      // [1..M][1..envN] the environmental columns
  QStringList envnames, rownames;
  std::vector<Config> starts;        // the random starts of runs 2..11, drawn in run order
  Config fallback;                   // run 1's start where the principal coordinates fail (drawn last)
};
// The distances of columns envN + 1..N by the measure at `position` into in.carr; false after the
// measure's own message, after the library message "Some distances are not finite numbers: the
// ordination can not be computed", or when `keepgoing` (measures, numerics/distances.h) stopped
// it. With `again` ("Mixed" measures readied by preparemeasure, no owner) on any thread.
bool measure(const Tmyarray& sel, int position, int envN, Input& in, QObject* owner, MixedMeasures& mixed,
             bool again = false, const Keepgoing& keepgoing = {});
// The rest of the input from the selection: the environmental columns, the names and the random
// starts. On the thread whose draws must repeat (the user-interface thread).
void readinput(const Tmyarray& sel, int D, int envN, Input& in);
// Both on the user-interface thread. The options must have been accepted by refusal.
bool prepare(const Tmyarray& sel, int position, int D, int envN, Input& in, QObject* owner, MixedMeasures& mixed);

// The 11 runs (the first from principal coordinates, or from the fallback start when they can
// not be computed, said once by a library message), as many at a time on threads of their own as
// there are worker threads, then the kept run rotated and oriented, R^2 and environmental
// correlations. Any thread: `progress` (percent, called from any of the runs'
// threads) and `cancelled` (polled at every iteration) may be empty. False when cancelled.
bool solve(const Input& in, Result& out, const std::function<void(int)>& progress = {},
           const std::function<bool()>& cancelled = {});

// prepare and solve in one, on the user-interface thread.
bool compute(const Tmyarray& sel, int position, int D, int envN, Result& out, QObject* owner, MixedMeasures& mixed);

// From a kept run: rotation onto the principal axes, orientation (row 1 never above row M), R^2
// of each axis against the dissimilarities, correlations of the environmental columns.
void finish(Result& r, const Input& in);

// "Scores" (environmental false) or "Environmental variables"; values that are not computable
// say so.
void fillscores(CellGrid& grid, const Result& r, bool environmental);

} // namespace nmds
