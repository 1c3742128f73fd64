/*
 * Runs four normality tests on each sample and writes them into a table with a column per sample.
 * testsample does one sample, testsamples walks through them in order and passes progress on, and
 * shownormalitygrid turns the results into cells; fillnormalitygrid chains these steps in one
 * call. Results are matched to names by position, so a run that was stopped early simply has a
 * shorter list.
 */
#include "analyses/univariate/normality.h"

#include <cmath>

#include "numerics/normality.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/sorting.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"
#include "workbench/resulttext.h"

namespace normality {

Result testsample(const Tcolumn& sample, int nsim, const Keepgoing& keepgoing)
{
  Result r;
  // Vectors here are used from index 1; element 0 is only a filler, so the first push_back lands
  // at 1.
  TarrayD x = newvector(0);
  for (int j = 1; j <= highindex(sample.vec); ++j)
    if (!ismissing(sample.vec[j])) x.push_back(sample.vec[j]);
  const int n = highindex(x);
  r.n = n;
  // The defaults go back with testable and stopped both false, so testsamples keeps the entry and
  // moves on to the next sample.
  if (n < 3) return r;
  sortvector(n, x);
  // After sorting, equal first and last values mean that all are equal.
  if (x[n] == x[1]) return r;

  bool init = false;
  TarrayD a = newvector(n / 2);
  r.w = 0;
  shapirowilktest(init, x, n, n, n / 2, a, r.w, r.pw);
  // The three simulations are a third of the sample's work each.
  auto part = [&](int k) -> NormalityProgress {
    if (!keepgoing) return {};
    return [&r, &keepgoing, k](double f) {
      // Half way through the second test (k = 1, f = 0.5) this reports (1 + 0.5) / 3 = 0.5 of the
      // sample. The answer is also stored in r, where the calls below look before starting the
      // next test.
      r.stopped = !keepgoing((k + f) / 3);
      return !r.stopped;
    };
  };
  // Every sample's Monte Carlo part starts from a fresh pair of uniform draws.
  resetnormaldeviate(0);
  jarqueberatest(x, n, nsim, r.jb, r.pjb, r.pjbmc, part(0));
  // The tests draw from one stream in this order, so swapping them would change the Monte Carlo p
  // values.
  if (!r.stopped) andersondarlingtest(x, n, nsim, r.a2, r.pa, r.pamc, part(1));
  if (!r.stopped) lillieforstest(x, n, nsim, r.l, r.pl, r.plmc, part(2));
  r.testable = !r.stopped && !ismissing(r.jb) && !ismissing(r.a2);
  return r;
}

void labelnormalitygrid(CellGrid& grid, int numsamples)
{
  static const char* const labels[] = {"N", "Shapiro-Wilk W", "  p(normal)", "Anderson-Darling A", "  p(normal)",
                                       "  p(Monte Carlo)", "Lilliefors L", "  p(normal)", "  p(Monte Carlo)",
                                       "Jarque-Bera JB", "  p(normal)", "  p(Monte Carlo)"};
  CellGridUpdate update(grid);
  grid.setSize(13, numsamples + 1);
  grid.clear();
  for (int r = 1; r <= 12; ++r) grid.setCell(r, 0, QString::fromLatin1(labels[r - 1]));
}

std::vector<Result> testsamples(const std::vector<Tcolumn>& samples, int nsim, const Keepgoing& progress)
{
  std::vector<Result> results;
  results.reserve(samples.size());
  for (const Tcolumn& col : samples) {
    // Half way through the third sample the caller is told 2 + 0.5 = 2.5.
    const double done = static_cast<double>(results.size());
    Keepgoing within;
    if (progress) within = [&progress, done](double f) { return progress(done + f); };
    Result r = testsample(col, nsim, within);
    // The half-finished result is dropped, which keeps the list to whole samples.
    if (r.stopped) break;
    results.push_back(r);
    if (progress && !progress(static_cast<double>(results.size()))) break;
  }
  return results;
}

void shownormalitygrid(CellGrid& grid, const QStringList& names, const std::vector<Result>& results)
{
  CellGridUpdate update(grid);
  const int k = static_cast<int>(names.size());
  labelnormalitygrid(grid, k);
  for (int i = 1; i <= k; ++i) {
    grid.setCell(0, i, names[i - 1]);
    if (static_cast<std::size_t>(i) > results.size()) continue;
    const Result& r = results[static_cast<std::size_t>(i - 1)];
    if (!r.testable) continue;
    // Two leading zeros make the index equal the grid row; N in row 1 is written separately as a
    // whole number.
    const double values[13] = {0, 0, r.w, r.pw, r.a2, r.pa, r.pamc, r.l, r.pl, r.plmc, r.jb, r.pjb, r.pjbmc};
    grid.setCell(1, i, QString::number(r.n));
    for (int row = 2; row <= 12; ++row) {
      grid.setCell(row, i, resulttext(values[row], 4));
      const bool pcell = row == 3 || row == 5 || row == 6 || row == 8 || row == 9 || row == 11 || row == 12;
      if (pcell) setsignificance(grid, row, i, significantp(values[row]));
    }
  }
}

void fillnormalitygrid(CellGrid& grid, const Tcolumns& samples, int nsim)
{
  std::vector<Tcolumn> copies;
  QStringList names;
  for (int i = 0; i < samples.numcolumns; ++i) {
    copies.push_back(*samples.columnlist[static_cast<std::size_t>(i)]);
    names << copies.back().name;
  }
  shownormalitygrid(grid, names, testsamples(copies, nsim));
}

} // namespace normality
