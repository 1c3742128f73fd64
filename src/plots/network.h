#pragma once
// The network plot: the rows of the selection as nodes, joined where their similarity, rescaled to
// 0..100 over the whole matrix, reaches a cut-off; nodes on a circle or placed by the
// Fruchterman-Reingold force-directed layout.

#include <QString>
#include <QStringList>
#include <functional>

#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"

class QObject;
struct MixedMeasures;

enum class NetworkAlgorithm { Circular, FruchtermanReingold };

struct Network {
  int M = 0;
  TarrayDD carr;        // [1..M][1..M], rescaled to 0..100
  TarrayI cardinality;  // degree of each node
  int maxcard = 1;      // the largest degree, at least 1
  TarrayD Vposx, Vposy; // node positions
  NetworkAlgorithm algorithm = NetworkAlgorithm::Circular; // of the positions
  bool valid = false;   // false when the measure failed: nothing to draw
};

struct NetworkOptions {
  bool labels = false, scalenodes = true, scaleedges = true;
  bool operator==(const NetworkOptions&) const = default;
};

// "At least 2 rows and 2 columns required", or an empty string.
QString networkcheck(const Tmyarray& arr);

// Rescales carr[1..m][1..m] so that its smallest entry becomes 0 and its largest 100. A matrix
// whose entries are all equal (to rounding) has every pair equally similar: all become 100.
// `keepgoing`, when given, hears the share done every few rows; false stops (false returned, the
// matrix half done), as for the degrees.
bool networkrescale(TarrayDD& carr, int m, const std::function<bool(double)>& keepgoing = {});
// Degrees at the cut-off (an entry at least the cut-off is an edge) and the largest, at least 1.
bool networkdegrees(const TarrayDD& carr, int m, double cutoff, TarrayI& cardinality, int& maxcard,
                    const std::function<bool(double)>& keepgoing = {});
// Node i at angle (i - 1) 2 pi / m on the unit circle.
void circularlayout(int m, TarrayD& x, TarrayD& y);
// Fruchterman-Reingold on a 10 x 10 frame from start positions drawn from the platform generator,
// 200 iterations, then x and y each rescaled to span -1..1. `keepgoing`, when given, is asked
// after every iteration with the fraction done; false stops the layout (false returned).
bool frlayout(const TarrayDD& carr, int m, double cutoff, TarrayD& x, TarrayD& y,
              const std::function<bool(double)>& keepgoing = {});
// The stroke width of an edge of rescaled similarity s with scaled edges: 0.25 at the cut-off to
// 2.75 at 100 (2.75 when the cut-off is 100 itself).
double networkedgewidth(double s, double cutoff);
// The radius of a node of the given degree.
double networknoderadius(NetworkAlgorithm algorithm, int m, int degree, int maxcard, bool scalenodes);

// The similarity matrix of the rows by measure `position` of the common list of 25 measures
// (similarity family), rescaled, the degrees and the layout. A measure that fails (after its own
// message) leaves the network invalid.
void networkcompute(const Tmyarray& arr, int position, NetworkAlgorithm algorithm, double cutoff, QObject* owner,
                    MixedMeasures& mixed, Network& net);
// The same in a background task, from the data (rows 1..m, columns 1..n) and the measure that
// preparemeasure has readied on the UI thread ("Mixed" with its measures in `mixed`): no dialog
// is shown here, the routines' messages going to the task. `keepgoing` gets the fraction done;
// false from it stops the work (false returned, the network invalid).
bool networkcompute(const TarrayDD& data, int m, int n, const QStringList& datatypes, int position,
                    NetworkAlgorithm algorithm, double cutoff, MixedMeasures mixed, Network& net,
                    const std::function<bool(double)>& keepgoing);

// Builds the graph into the context (cleared first; its settings stay) with the fixed viewport
// -1.1..1.1; an invalid network draws nothing. `keepgoing`, when given, hears the fraction built
// row by row of the edges (millions for ten thousand rows); once it answers false the building
// ends there (false, the graph unfinished).
bool networkplot(grcontextP grc, const Tmyarray& arr, const Network& net, double cutoff, const NetworkOptions& o,
                 const std::function<bool(double)>& keepgoing = {});
