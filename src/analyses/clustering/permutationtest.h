#pragma once
// The permutation runner of the distance-based tests (ANOSIM, and later PERMANOVA and Mantel):
// it relabels with the shared full shuffle of the library stream, carries the labels on from one
// permutation to the next, reports the progress of all the permutations of one computation and
// stops early when the task is cancelled. The statistics are the caller's.

#include <functional>

#include "numerics/random.h"
#include "numerics/types.h"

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

// A permuted statistic that equals the observed one up to rounding counts as at least as large.
bool atleast(double permuted, double observed);
// (count + 1) / (P + 1).
double pvalue(int count, int P);

} // namespace permtest
