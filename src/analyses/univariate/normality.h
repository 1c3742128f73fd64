#pragma once
// The table of the normality tests window: Shapiro-Wilk, Anderson-Darling, Lilliefors and
// Jarque-Bera for each sample, the last three with Monte Carlo p values drawn, sample after
// sample, from the library stream.

class CellGrid;
struct Tcolumn;
struct Tcolumns;

#include <QStringList>
#include <functional>
#include <vector>

#include "numerics/types.h"

namespace normality {

struct Result {
  bool testable = false; // at least three values with some spread
  bool stopped = false;  // keepgoing stopped the simulations
  int n = 0;
  double w = 0, pw = 0;                 // Shapiro-Wilk
  double a2 = 0, pa = 0, pamc = 0;      // Anderson-Darling
  double l = 0, pl = 0, plmc = 0;       // Lilliefors
  double jb = 0, pjb = 0, pjbmc = 0;    // Jarque-Bera
};

// The tests of one sample (missing values skipped) with nsim Monte Carlo replicates (nsim >= 0).
// Fewer than three values, or values without spread, are not testable: no test is run and
// nothing is drawn from the stream. `keepgoing`, when given, is asked after every replicate with
// the fraction of the sample's simulations done; false stops them, and the result is not to be
// used (stopped).
using Keepgoing = std::function<bool(double)>;
Result testsample(const Tcolumn& sample, int nsim, const Keepgoing& keepgoing = {});

// Row labels in column 0 and one column per sample; a sample that is not testable shows only its
// name. The p cells are coloured when p < 0.05.
void labelnormalitygrid(CellGrid& grid, int numsamples);
void fillnormalitygrid(CellGrid& grid, const Tcolumns& samples, int nsim);

// The same in two steps, for a window that tests in the background: the tests of every sample in
// order (the stream drawn as fillnormalitygrid draws it), with `progress` told the number of
// samples done, in fractions of a sample after every replicate (false from it stops at once and
// gives the results of the samples done before); then the table of those results under the
// samples' names, the samples without one showing their name alone.
std::vector<Result> testsamples(const std::vector<Tcolumn>& samples, int nsim, const Keepgoing& progress = {});
void shownormalitygrid(CellGrid& grid, const QStringList& names, const std::vector<Result>& results);

} // namespace normality
