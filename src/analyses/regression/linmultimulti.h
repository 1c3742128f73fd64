#pragma once
// Multivariate multiple regression: the first k columns of a selection (the dependents) on the
// others with a constant; coefficients, the test of each dependent's regression, the drop-one test
// of each independent on all dependents together and the overall MANOVA (Wilks' lambda, Rao's F).

#include <QList>
#include <QString>
#include <functional>

#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace linmultimulti {

struct Labels {
  QString lambda, F, df1, df2, preg;
  QString missing; // the rows left out and cells filled, empty when none
};

// The refusal of an answer k for a selection of numrows x numcolumns, empty when it can be fitted.
QString refusal(int numrows, int numcolumns, int k);
// The regression on sel.arr with the first k columns dependent, over the rows whose dependent
// values are all known (a missing independent cell filled with its column's mean over them):
// fills the grid (7 columns, no fixed row or column), the labels and `sections`, the grid rows
// that span every column as section titles. False after the error dialogs of too few rows kept or
// a singular design; the grid and labels are then untouched. keepgoing hears the share of the work
// done, every few milliseconds; once it says stop, false without a message (the grid and labels
// then unusable).
bool compute(const Tmyarray& sel, int k, CellGrid& grid, Labels& labels, QList<int>& sections,
             const std::function<bool(double)>& keepgoing = {});

} // namespace linmultimulti
