#pragma once
// The choice of distance or similarity measure that every distance-based window offers: the
// captions of the four list orders, the routine behind each position in both families, and the
// handling of the positions that need more than the data matrix.

#include <QStringList>
#include <vector>

#include "numerics/distances.h"
#include "numerics/types.h"

class QObject;

enum class MeasureList {
  A,  // 25 entries: clustering, neighbour joining, ordination, ANOSIM, PERMANOVA
  B,  // 26: A with "Geographical distance" after "Tamura" (Mantel matrices 1 and 2, similarity window)
  C,  // 25: B without "Tamura" (Mantel matrix 3)
  D,  // 24: A without "Mixed" (Mantel correlogram)
};

enum class MeasureFamily { Distance, Similarity };

enum class Measure {
  Euclidean, Gower, Chord, Manhattan, BrayCurtis, Cosine, Morisita, Horn, Mahalanobis, Correlation,
  Rho, Dice, Jaccard, Ochiai, Kulczynski, Simpson, RaupCrick, Hamming, JukesCantor, Kimura, TajimaNei,
  Tamura, Geographic, Mixed, UserSimilarity, UserDistance,
  None  // a position outside the list
};

QStringList measureCaptions(MeasureList list);
Measure measureAt(MeasureList list, int position);
// In the similarity family: true where identical rows have similarity 0 and all others at most 0
// (negated distances, user matrices), false where identical rows have similarity 1.
bool isDistanceType(MeasureList list, int position);
bool isUserSupplied(Measure measure);

// The measures picked in the mixed-data dialog at the last computation, per column type.
struct MixedMeasures {
  int continuous = 0;
  int ordinal = 0;
  int nominal = 0;
  int binary = 0;
};

// One computation: errflag is reset to 0, then the one routine of the family for the position
// fills `result` ((rows + 1) x (rows + 1)); the routines show their own messages and set errflag
// on failure. A block that cannot be read as the chosen matrix (a user-supplied matrix with fewer
// columns than rows, geographical positions without two columns) is refused with one message and
// errflag 1 before anything is computed. `datatypes` and `owner` (the calling window, owner of
// the mixed-data dialog) are used by "Mixed" only; with `again` "Mixed" reuses the measures in
// `mixed` without asking. Without `again` on the UI thread only: "Mixed" shows its dialog.
// `keepgoing` is handed to the routine (numerics/distances.h): asked with the share of the matrix
// done, false stops it, leaving errflag 1 without a message.
void computeMeasure(MeasureList list, MeasureFamily family, int position, const TarrayDD& data, TarrayDD& result,
                    int rows, int columns, const QStringList& datatypes, int& errflag, QObject* owner,
                    MixedMeasures& mixed, bool again = false, const Keepgoing& keepgoing = {});

// A computation in a background task, on the UI thread before it starts: refuses a block that
// cannot be read as the chosen matrix (its one message, false) and for "Mixed" asks for the
// measures into `mixed`. The task then calls computeMeasure with `again` and no owner, which
// shows no dialog (the routines' own messages are collected by the task).
bool preparemeasure(MeasureList list, int position, int rows, int columns, const QStringList& datatypes,
                    QObject* owner, MixedMeasures& mixed);

// The refusal text for a block that cannot be read as the chosen matrix, or an empty string.
QString measureRefusal(MeasureList list, int position, int rows, int columns);

// The refusals of the tree windows that depend on the measure, or an empty string: a bootstrap
// (count above 0) of a user-supplied matrix or of mixed data, and two-way clustering of mixed data.
enum class TreeWindow { Clustering, NeighbourJoining };
QString bootstrapRefusal(TreeWindow window, MeasureList list, int position);
QString twoWayRefusal(MeasureList list, int position);

// The data for a computation over a subset of the rows (1-based indices into `data`, in the
// subset's order): a user-supplied matrix is cut to the square sub-matrix of those rows and the
// same columns; every other measure takes the subset's rows with all their columns. `subColumns`
// receives the number of columns of the result.
TarrayDD measureSubset(MeasureList list, int position, const TarrayDD& data, int columns,
                       const std::vector<int>& subsetRows, int& subColumns);
