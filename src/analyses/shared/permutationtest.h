#pragma once
// What the distance-based tests (ANOSIM, PERMANOVA, Mantel) share: the permutation runner, which
// relabels with the shared full shuffle (of the library stream unless told), carries the labels
// on from one permutation to the next, reports the progress of all the permutations of one
// computation and stops early when the task is cancelled; the measure of a subset of rows; the
// sums over the pairs within labels; the marks of the pairwise tests. The statistics are the
// caller's. A computation runs in a background task whole, its distances included: the window
// readies the measure first (preparemeasure) and hands the task a context with `asked` set.

#include <QStringList>
#include <functional>
#include <vector>

#include "analyses/shared/distancechoice.h"
#include "numerics/random.h"
#include "numerics/types.h"
#include "workbench/selectionreaders.h"

class QObject;
class TaskContext;

namespace permtest {

class Runner {
public:
  // `total`: the permutations of the whole computation, over all its tests; `context` may be
  // null (tests, benchmarks). `stream`: the generator the shuffles draw from.
  Runner(TaskContext* context, long long total, RandomStream stream = RandomStream::Library);

  // P permutations of labels[1..n]; `visit` gets the permutation's number (1..P) and the labels.
  // False when the task was cancelled.
  bool run(int P, TarrayI& labels, int n, const std::function<void(int, const TarrayI&)>& visit);
  // The number of permuted statistics at least the observed one (ties count); -1 when cancelled.
  int count(int P, TarrayI& labels, int n, const std::function<double(const TarrayI&)>& statistic, double observed);
  // Several label vectors shuffled together in each permutation (one per stratum); `visit` after
  // all are shuffled.
  bool runstrata(int P, std::vector<TarrayI>& labels, const std::vector<int>& sizes,
                 const std::function<void(int, const std::vector<TarrayI>&)>& visit);

  // The progress is looked at every n permutations (every one unless set) and reported when its
  // percentage has risen, so that a test of a few hundred slow permutations shows it too; whether
  // to stop is asked at every permutation, since one permutation of thousands of rows takes
  // milliseconds.
  void checkevery(int n) { every = n < 1 ? 1 : n; }
  // The permutations take the progress from `share` to the end (the distances took the rest).
  void after(double share) { from = share; }

  bool cancelled() const;
  long long done() const { return steps; }

private:
  bool step();
  TaskContext* context;
  long long total;
  RandomStream stream;
  long long steps = 0;
  int every = 1;
  int lastpercent = -1;
  double from = 0;
};

// The measure context of one computation: "Mixed" asks for its settings at the first matrix only
// (none once `asked`, as in a background task).
struct MeasureContext {
  int position = 0;
  QStringList datatypes;
  QObject* owner = nullptr;
  MixedMeasures* mixed = nullptr;
  bool asked = false;
  // In a background task: asked with the share of all the computation's distances done; false
  // stops them (the measure then fails without a message). For that share, `planned` is the sum
  // of the squared row counts of the matrices the computation makes (plan), `computed` that of
  // those made so far.
  Keepgoing keepgoing;
  double planned = 0, computed = 0;
  void plan(int rows) { planned += static_cast<double>(rows) * rows; }
};
// The distance matrix (list A, distance family) of the given rows of the selection (all rows when
// empty). False when the measure failed (it showed its own message) or was stopped. A background
// task's context has `asked` set and no owner.
bool distances(const Tmyarray& sel, const std::vector<int>& rows, MeasureContext& mc, TarrayDD& out);
// Runs `measure`, which is false when the distances could not be had: then the one message to
// show, the measure's own where it gave one (a pair of rows without common values) rather than
// `fallback` beside it; an empty text when the distances were had.
QString measuredorwhy(const std::function<bool()>& measure, const QString& fallback);

// Plans (MeasureContext::plan) the matrices of a one-way test: all M rows, then every pair of the
// ng groups of groups[1..M].
void planoneway(MeasureContext& mc, const TarrayI& groups, int M, int ng);

// The rows of groups a and b among groups[1..M], in sheet order, with their labels in the pair's
// test (2 for a, 1 for b).
std::vector<int> pairrows(const TarrayI& groups, int M, int a, int b, TarrayI& labels);

// Sums of the entries of a symmetric matrix (its lower triangle) over the pairs of rows that
// share a label, for the permutations: the matrix kept as a full block, rows bucketed by label.
// Not to be shared between threads.
class PairSums {
public:
  PairSums() = default;
  PairSums(const TarrayDD& m, int n);
  // Over all labels.
  double within(const TarrayI& labels) const;
  // sums[l] for each label l = 1..top of labels[1..n]; sums is resized to top + 1.
  void withinbylabel(const TarrayI& labels, std::vector<double>& sums) const;
  int n = 0;
  double total = 0; // over all pairs

private:
  std::vector<double> full;
  mutable std::vector<int> order, start, fill;
};

// The sequential Bonferroni marks of a pairwise p matrix of k groups in which `untested` marks
// pairs without a test: they count among the pairs but are never marked.
TarrayII pairwisemarks(const TarrayDD& pvals, int k, double untested);

// A permuted statistic that equals the observed one up to rounding counts as at least as large.
bool atleast(double permuted, double observed);
// (count + 1) / (P + 1).
double pvalue(int count, int P);

} // namespace permtest
