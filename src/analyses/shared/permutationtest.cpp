/*
 * Runs the label permutations of a test and prepares the distances they read. A caller plans its
 * matrices, computes them through distances, then gives a Runner a label vector and a callback;
 * the Runner shuffles, calls back and counts the step for progress and cancelling. PairSums lays
 * one matrix out so that a callback can sum the pairs within labels quickly, and atleast and
 * pvalue turn permuted statistics into a p. All planning has to come before the first matrix,
 * since the share reported is computed over planned.
 */
#include "analyses/shared/permutationtest.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numerics/hooks.h"
#include "numerics/random.h"
#include "numerics/resampling.h"
#include "workbench/taskrunner.h"

namespace permtest {

// A total below 1 becomes 1, so that step never divides by zero.
Runner::Runner(TaskContext* c, long long t, RandomStream s) : context(c), total(std::max(t, 1LL)), stream(s) {}

bool Runner::cancelled() const { return context && context->cancelled(); }

bool Runner::step()
{
  ++steps;
  if (!context) return true;
  // Between two looks at the progress the task is still asked whether to stop.
  if (steps % every != 0) return !context->cancelled();
  // With from = 0.5, total = 1000 and steps = 500 this is 100 * (0.5 + 0.5 * 0.5) = 75. Steps
  // beyond total stay at 100.
  const int percent = static_cast<int>(100 * (from + (1 - from) * std::min(1.0, static_cast<double>(steps) / total)));
  if (percent != lastpercent) {
    lastpercent = percent;
    context->progress(percent);
  }
  return !context->cancelled();
}

bool Runner::run(int P, TarrayI& labels, int n, const std::function<void(int, const TarrayI&)>& visit)
{
  for (int j = 1; j <= P; ++j) {
    // The caller's own vector is shuffled and stays shuffled afterwards, so the observed statistic
    // must be computed before the run.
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
  // A partial count would be divided by the full P in pvalue, hence -1 rather than c.
  return whole ? c : -1;
}

bool Runner::runstrata(int P, std::vector<TarrayI>& labels, const std::vector<int>& sizes,
                       const std::function<void(int, const std::vector<TarrayI>&)>& visit)
{
  for (int j = 1; j <= P; ++j) {
    // Each stratum is shuffled within itself, so labels never cross strata; sizes needs an entry
    // for each label vector.
    for (std::size_t s = 0; s < labels.size(); ++s) shuffle(labels[s], sizes[s], stream);
    visit(j, labels);
    if (!step()) return false;
  }
  return true;
}

QString measuredorwhy(const std::function<bool()>& measure, const QString& fallback)
{
  std::vector<std::string> heard;
  bool measured = false;
  {
    // The inner block ends the collector's life before any text is passed on to librarymessage
    // below.
    const MessageCollector collector;
    measured = measure();
    heard = collector.messages();
  }
  if (measured) {
    for (const std::string& text : heard) librarymessage(text);
    return {};
  }
  return heard.empty() ? fallback : QString::fromStdString(heard.front());
}

bool distances(const Tmyarray& sel, const std::vector<int>& rows, MeasureContext& mc, TarrayDD& out)
{
  int cols = sel.numcolumns;
  int k = sel.numrows;
  // Declared outside the branch because data may point to it until computeMeasure returns.
  TarrayDD sub;
  const TarrayDD* data = &sel.arr;
  if (!rows.empty()) {
    sub = measureSubset(MeasureList::A, mc.position, sel.arr, sel.numcolumns, rows, cols);
    data = &sub;
    k = static_cast<int>(rows.size());
  }
  int err = 0;
  MixedMeasures dummy;
  const double size = static_cast<double>(k) * k;
  Keepgoing part;
  if (mc.keepgoing)
    part = [&mc, size](double f) {
      // With planned = 12500 (100 and 50 rows), computed = 10000 and half of the second matrix
      // done, this gives (10000 + 0.5 * 2500) / 12500 = 0.9.
      return mc.keepgoing(mc.planned > 0 ? std::min(1.0, (mc.computed + f * size) / mc.planned) : 0.0);
    };
  computeMeasure(MeasureList::A, MeasureFamily::Distance, mc.position, *data, out, k, cols, mc.datatypes, err,
                 mc.owner, mc.mixed ? *mc.mixed : dummy, mc.asked, part);
  mc.computed += size;
  // Set only after a success, so a failed matrix leaves asked as it was.
  if (measureAt(MeasureList::A, mc.position) == Measure::Mixed && err == 0) mc.asked = true;
  return err == 0;
}

void planoneway(MeasureContext& mc, const TarrayI& groups, int M, int ng)
{
  // Indexed by group number, so slot 0 stays empty; rows labelled outside 1..ng are not counted.
  std::vector<int> sizes(static_cast<std::size_t>(std::max(ng, 0)) + 1, 0);
  for (int i = 1; i <= M; ++i)
    if (groups[i] >= 1 && groups[i] <= ng) ++sizes[static_cast<std::size_t>(groups[i])];
  // Groups of 10, 20 and 30 rows plan 60² for all rows and 30² + 40² + 50² for the pairs, 8600
  // together.
  mc.plan(M);
  // A pair of groups holding every row shares the matrix of all rows.
  for (int a = 2; a <= ng; ++a)
    for (int b = 1; b < a; ++b)
      if (const int n = sizes[static_cast<std::size_t>(a)] + sizes[static_cast<std::size_t>(b)]; n < M) mc.plan(n);
}

std::vector<int> pairrows(const TarrayI& groups, int M, int a, int b, TarrayI& labels)
{
  std::vector<int> rows;
  for (int i = 1; i <= M; ++i)
    if (groups[i] == a || groups[i] == b) rows.push_back(i);
  labels = newivector(static_cast<int>(rows.size()));
  // labels[i + 1] belongs to rows[i]: the labels count from 1 as Runner expects, the row list from
  // 0.
  for (std::size_t i = 0; i < rows.size(); ++i) labels[i + 1] = groups[rows[i]] == a ? 2 : 1;
  return rows;
}

PairSums::PairSums(const TarrayDD& m, int size) : n(size)
{
  // Only the lower triangle of m is read. Each entry is written to both halves, so a pair can be
  // looked up in either order, and the diagonal stays 0.
  full.assign(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 2; i <= n; ++i)
    for (int j = 1; j < i; ++j) {
      const double r = m[i][j];
      full[static_cast<std::size_t>(i - 1) * n + (j - 1)] = r;
      full[static_cast<std::size_t>(j - 1) * n + (i - 1)] = r;
      total += r;
    }
  order.resize(static_cast<std::size_t>(n));
}

void PairSums::withinbylabel(const TarrayI& labels, std::vector<double>& sums) const
{
  // Rows bucketed by label (counting sort), then the pairs within each bucket: about a
  // 1/groups share of all pairs, without a test per pair.
  int top = 0;
  for (int i = 1; i <= n; ++i) top = std::max(top, labels[i]);
  // Labels 2, 1, 2 turn start into 0, 0, 1, 3: label 1 owns places 0 to 0 of order and label 2
  // places 1 to 2, giving order = 1, 0, 2. Labels are used as indices, so they must not be
  // negative.
  start.assign(static_cast<std::size_t>(top) + 2, 0);
  for (int i = 1; i <= n; ++i) ++start[static_cast<std::size_t>(labels[i]) + 1];
  for (int g = 1; g <= top + 1; ++g) start[g] += start[g - 1];
  // fill advances as rows are placed, while start keeps the bucket limits for the loops below.
  fill.assign(start.begin(), start.end() - 1);
  for (int i = 1; i <= n; ++i) order[static_cast<std::size_t>(fill[labels[i]]++)] = i - 1;
  sums.assign(static_cast<std::size_t>(top) + 1, 0.0);
  for (int g = 0; g <= top; ++g) {
    // Four partial sums: one running sum would wait on each addition before the next.
    double s[4] = {0, 0, 0, 0};
    const int end = start[g + 1];
    for (int u = start[g]; u < end; ++u) {
      const double* row = &full[static_cast<std::size_t>(order[u]) * n];
      // Starting after u takes each pair once and skips the diagonal.
      int v = u + 1;
      for (; v + 3 < end; v += 4) {
        s[0] += row[order[v]];
        s[1] += row[order[v + 1]];
        s[2] += row[order[v + 2]];
        s[3] += row[order[v + 3]];
      }
      // The up to three pairs left over from the steps of four.
      for (; v < end; ++v) s[0] += row[order[v]];
    }
    sums[static_cast<std::size_t>(g)] = (s[0] + s[1]) + (s[2] + s[3]);
  }
}

double PairSums::within(const TarrayI& labels) const
{
  // Kept between calls on a thread, so its storage is reused from one permutation to the next.
  thread_local std::vector<double> sums;
  withinbylabel(labels, sums);
  double s = 0;
  for (double v : sums) s += v;
  return s;
}

TarrayII pairwisemarks(const TarrayDD& pvals, int k, double untested)
{
  TarrayDD p = pvals;
  // 2 is above any probability, so such a pair ranks behind every tested one. The comparison is
  // exact: untested must be the very value stored in the matrix.
  for (auto& row : p)
    for (double& v : row)
      if (v == untested) v = 2;
  return sequentialbonferroni(p, k);
}

bool atleast(double permuted, double observed)
{
  // The tolerance is relative above 1 and absolute below: 2.5e-8 for an observed 250, 1e-10 for
  // 0.3.
  return permuted >= observed - 1e-10 * std::max(1.0, std::fabs(observed));
}

// No hits in 999 permutations give 0.001, never 0. A count of -1 from a cancelled run would give
// 0, so callers must test for it first.
double pvalue(int count, int P) { return (count + 1.0) / (P + 1.0); }

} // namespace permtest
