#pragma once
// Multiple regression: the first column of a selection on the others with a constant, the ANOVA F,
// the coefficient table and the report of the multiple regression window.

#include <QString>
#include <QStringList>
#include <vector>

#include "analyses/shared/lsqcore.h"
#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace linmultiple {

struct Result {
  int n = 0, p = 0;                   // n: the rows fitted
  QString missing;                    // the rows left out and cells filled, empty when none
  QString dependent;
  QStringList independents;           // entry j - 1 for independent j
  double R2 = 0, adjR2 = 0, R = MISSING_VALUE, F = MISSING_VALUE, pF = MISSING_VALUE;
  int df1 = 0, df2 = 0;
  bool exact = false;                 // SSE is 0 up to rounding: F, t and p are not computable
  std::vector<lsq::Coefficient> coef; // [1..p + 1], 1 the constant
  TarrayD r2;                         // [2..p + 1] squared simple correlation with y
};

// The refusal of a selection (numrows x numcolumns), empty when it can be fitted.
QString refusal(int numrows, int numcolumns);
// The regression on arr[1..n][1..p + 1]: rows with a missing dependent value are left out, missing
// independent cells filled with their column's mean over the rows kept. False after the error
// dialogs of too few rows kept, a singular cross-product matrix or a constant dependent column.
bool compute(const Tmyarray& sel, Result& out);
QString report(const Result& r);
void fillgrid(CellGrid& grid, const Result& r);

} // namespace linmultiple
