#pragma once
// What the distance-based tests (ANOSIM, PERMANOVA, Mantel) share: the permutation runner, which
// relabels with the shared full shuffle (of the library stream unless told), carries the labels
// on from one permutation to the next, reports the progress of all the permutations of one
// computation and stops early when the task is cancelled; the measure of a subset of rows; the
// sums over the pairs within labels; the marks of the pairwise tests. The statistics are the
// caller's.

#include <QStringList>
#include <functional>
#include <vector>

#include "analyses/shared/distancechoice.h"
#include "numerics/random.h"
#include "numerics/types.h"
#include "workbench/readers.h"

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

  // Progress and cancellation are looked at every n permutations (1000 unless set).
  void checkevery(int n) { every = n < 1 ? 1 : n; }

  bool cancelled() const;
  long long done() const { return steps; }

private:
  bool step();
  TaskContext* context;
  long long total;
  RandomStream stream;
  long long steps = 0;
  int every = 1000;
  int lastpercent = -1;
};

// The measure context of one computation: "Mixed" asks for its settings at the first matrix only.
struct MeasureContext {
  int position = 0;
  QStringList datatypes;
  QObject* owner = nullptr;
  MixedMeasures* mixed = nullptr;
  bool asked = false;
};
// The distance matrix (list A, distance family) of the given rows of the selection (all rows when
// empty). False when the measure failed (it showed its own message). UI thread only.
bool distances(const Tmyarray& sel, const std::vector<int>& rows, MeasureContext& mc, TarrayDD& out);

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
