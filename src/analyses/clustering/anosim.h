#pragma once
// Analysis of similarities: the one-way test with its pairwise tests, the two-way crossed test
// with replication and the two-way test without replication. Distances are computed and ranked
// once (the window readies the measure, which may ask for its settings, before its background
// task); the permutations then only re-sum ranks.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "analyses/shared/distancechoice.h"
#include "analyses/shared/permutationtest.h"
#include "workbench/selectionreaders.h"

class QObject;

namespace anosim {

constexpr double notcomputed = -2147483647.0;

// Sums of the ranks of the pairs with equal labels, for the permutations.
using RankSums = permtest::PairSums;

struct Statistic {
  double rw = 0, rb = 0, R = 0;
  int nw = 0, nb = 0;
};
// R of labels[1..n] on a ranked matrix (through anosimR); nb = 0 gives R = 0.
Statistic statistic(const TarrayDD& ranks, const TarrayI& labels, int n);
double Rof(double within, int n, int nw, int nb, double total);

using MeasureContext = permtest::MeasureContext;
// The distance matrix of the given rows of the selection (all rows when empty), ranked in place.
// False when the measure failed (it showed its own message).
bool rankdist(const Tmyarray& sel, const std::vector<int>& rows, MeasureContext& mc, TarrayDD& ranks);

// One-way.
struct Pair {
  int a = 0, b = 0;
  bool computed = false;
  bool whole = false;       // the two groups hold every row: the ranks are the design's own
  TarrayDD ranks;           // empty when whole
  int k = 0;
  TarrayI labels;
};
struct OneWayData {
  TarrayDD ranks;
  int M = 0, ng = 0;
  TarrayI groups;
  std::vector<Pair> pairs; // a = 2..ng, b = 1..a-1
};
// False when the matrix of all rows failed; a failing pair leaves it and all later pairs not computed.
bool prepareoneway(const Tmyarray& sel, MeasureContext& mc, OneWayData& out);
struct OneWayResult {
  Statistic overall;
  int P = 0;
  double p = 1;
  TarrayDD pvals, bonfvals, rvals; // (ng+1)^2, pvals holds notcomputed for untested pairs
  TarrayII seqbonf;
};
long long onewaypermutations(const OneWayData& d, int P);
// False when cancelled.
bool oneway(const OneWayData& d, int P, permtest::Runner& runner, OneWayResult& out);

// Two-way with replication: one factor tested within the levels of the other.
struct Level {
  TarrayDD ranks;
  int k = 0;
  TarrayI labels;
};
struct FactorTest {
  std::vector<Level> levels;
  double R = 0, p = 1;
};
enum class Prepared { Ok, Refused, MeasureFailed };
// Both factors (A within the levels of B, then B within the levels of A); `message` holds the
// refusal text.
Prepared preparetwoway(const Tmyarray& sel, MeasureContext& mc, FactorTest& A, FactorTest& B, QString& message);
bool twowaytest(FactorTest& f, int P, permtest::Runner& runner);

// Two-way without replication: every combination of levels holds one row.
struct NoRepFactor {
  int a = 0, b = 0;               // levels of the tested and of the other factor
  std::vector<TarrayDD> ranks;    // per level of the other factor: a x a symmetric ranks
  double R = 0, p = 1;
};
// The row of every combination, or an empty string; "There must be one row for each group
// combination" unless every combination occurs exactly once.
QString norepdesign(const Tmyarray& sel, std::vector<std::vector<int>>& cellrow);
bool preparenorep(const Tmyarray& sel, const std::vector<std::vector<int>>& cellrow, bool factorA,
                  MeasureContext& mc, NoRepFactor& f);
// Mean Spearman correlation between the rankings of the levels; `positions[l]` says which level's
// row stands at each position within level l of the other factor.
double norepstatistic(const NoRepFactor& f, const std::vector<TarrayI>& positions);
bool noreptest(NoRepFactor& f, int P, permtest::Runner& runner);

} // namespace anosim
