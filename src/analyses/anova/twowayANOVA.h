#pragma once
// The two-way ANOVA of one value per row against two factors, as a fixed-effects, random-effects
// or nested design: the table, the variance components, Tukey comparisons of the factor levels
// and of the cells sharing a level, and the graph of the cell means.

#include <QStringList>
#include <string>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace twoway {

enum class Model { Fixed = 0, Random = 1, Nested = 2 };

struct Result {
  Model model = Model::Fixed;
  bool emptycell = false;               // refused for an empty cell of the crossed layout
  int M = 0, r = 0, c = 0;              // valid rows; levels of A; levels of B (nested: within one A)
  bool balanced = true;
  TarrayDD n, meang;                    // cells [1..r][1..c]
  TarrayII blevel;                      // nested: the B level number of the data of cell [a][b]
  TarrayD na, nb, meana, meanb;         // marginal counts and means
  double grand = 0;
  double ssT = 0, ssW = 0, ssA = 0, ssB = 0, ssAB = 0;
  double dfT = 0, dfW = 0, dfA = 0, dfB = 0, dfAB = 0;
  double msA = 0, msB = 0, msAB = 0, msW = 0;
  double FA = 0, FB = 0, FAB = 0, pA = 1, pB = 1, pAB = 1;
  double varA = 0, varB = 0, varAB = 0, varE = 0;
  // The means less the data's mean and the within-cells mean square, times `unit` (a power of
  // two): the comparisons are taken from them, the same at any scale or offset of the data.
  double unit = 1;
  TarrayDD cmeang;
  TarrayD cmeana, cmeanb;
  double cmsW = 0;
};

// The analysis of the rows i = 1.. of y (missing values are left out, with their groups) with A
// and B level numbers 1..; false with the one refusal in error (and `emptycell` set in res when
// that refusal is an empty cell). A valid row must hold both levels.
bool compute(const TarrayD& y, const TarrayI& a, const TarrayI& b, Model model, Result& res, std::string& error);

// The report; A and B are the factors' names.
std::string report(const Result& res, const QString& A, const QString& B);

// The corrected number of means for the comparisons of cells sharing a level.
int correctedmeans(int r, int c);

// The post-hoc grid by view: 0/1 factor A p/Q, 2/3 factor B p/Q, 4 the pairs of cells sharing a
// level. Every test uses the within-cells mean square.
void fillposthoc(CellGrid& grid, const Result& res, const QStringList& anames, const QStringList& bnames, int view);

// The graph of the cell means into a cleared context: one line per level of the other factor
// over the levels of A (byA) or B on the category axis. In the nested model the cells stand on
// the category axis grouped by A, each named by its B level (bnames by the data's B level
// numbers), with one line per A level joining its own B levels only: B levels of different A
// levels are different levels, not to be joined; byA is then not read.
void meansplot(grcontextP grc, const Result& res, const QStringList& anames, const QStringList& bnames, bool byA,
               bool flip, const QString& valuename);

} // namespace twoway
