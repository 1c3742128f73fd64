/*
 * Draws the permutations of a test, counts those at least as extreme as the observed statistic and
 * turns the count into a p. run and runstrata shuffle, call the visitor and then step, which
 * reports progress and tells them when to stop; count is run with a comparison as its visitor. The
 * shuffles work on the caller's own labels, which are left permuted afterwards.
 */
#include "analyses/clustering/permutationtest.h"

#include <algorithm>
#include <cmath>

#include "numerics/random.h"
#include "workbench/taskrunner.h"

namespace permtest {

// step divides by the total, so it is kept at 1 or more.
Runner::Runner(TaskContext* c, long long t, RandomStream s) : context(c), total(std::max(t, 1LL)), stream(s) {}

bool Runner::cancelled() const { return context && context->cancelled(); }

bool Runner::step()
{
  ++steps;
  if (steps % every != 0 || !context) return true;
  const int percent = static_cast<int>(std::min(100LL, 100 * steps / total));
  if (percent != lastpercent) {
    lastpercent = percent;
    context->progress(percent);
  }
  return !context->cancelled();
}

bool Runner::run(int P, TarrayI& labels, int n, const std::function<void(int, const TarrayI&)>& visit)
{
  for (int j = 1; j <= P; ++j) {
    shuffle(labels, n, stream);
    visit(j, labels);
    if (!step()) return false;
  }
  return true;
}

int Runner::count(int P, TarrayI& labels, int n, const std::function<double(const TarrayI&)>& statistic, double observed)
{
  int c = 0;
  const bool whole = run(P, labels, n, [&](int, const TarrayI& l) {
    if (atleast(statistic(l), observed)) ++c;
  });
  // A cancelled run has a count over fewer than P permutations, which would give a wrong p.
  return whole ? c : -1;
}

bool Runner::runstrata(int P, std::vector<TarrayI>& labels, const std::vector<int>& sizes,
                       const std::function<void(int, const std::vector<TarrayI>&)>& visit)
{
  for (int j = 1; j <= P; ++j) {
    for (std::size_t s = 0; s < labels.size(); ++s) shuffle(labels[s], sizes[s], stream);
    visit(j, labels);
    if (!step()) return false;
  }
  return true;
}

bool atleast(double permuted, double observed)
{
  // The slack grows with the observed value: 2e-8 for 200, but 1e-10 for 0.3.
  return permuted >= observed - 1e-10 * std::max(1.0, std::fabs(observed));
}

double pvalue(int count, int P) { return (count + 1.0) / (P + 1.0); }

} // namespace permtest
