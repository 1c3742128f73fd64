#pragma once
// Repeated measures on k treatments (columns) of n subjects (rows): the ANOVA with subjects as a
// block, Levene's tests and Tukey's comparisons; Friedman's test with exact null tables for small
// designs; and Wilcoxon signed-rank tests for every pair of treatments. x[1..n][1..k] holds no
// missing values.

#include <QStringList>
#include <functional>
#include <string>

#include "analyses/anova/anova.h"
#include "numerics/types.h"

class CellGrid;

namespace repmeas {

struct Anova {
  int k = 0, n = 0;
  bool computable = true;  // false when the error mean square vanishes: F, p and Q are undefined
  TarrayD mean;            // per treatment
  double ssb = 0, ssw = 0, sss = 0, sse = 0, dfb = 0, dfw = 0, dfs = 0, dfe = 0;
  double msb = 0, msw = 0, mss = 0, mse = 0, F = 0, p = 1;
  anova::Levene levenemeans, levenemedians;
  anova::TukeyKramer tukey;
};
// False with error "Column contains all equal values (no variance)" for a constant column.
bool computeanova(const TarrayDD& x, int n, int k, Anova& r, std::string& error);
std::string anovareport(const Anova& r);
// Names in row 0 and column 0, Q below the diagonal, p above it (coloured below 0.05).
void filltukey(CellGrid& grid, const QStringList& names, const Anova& r);

// The upper-tail p of Friedman's statistic x from the null table of the design, interpolated
// linearly between its rows; false when (k, n) has no table.
bool friedmanexact(int k, int n, double x, double& p);
// The stored table of (k, n): its values and probabilities, 1-based; false when there is none.
bool friedmantable(int k, int n, TarrayD& v, TarrayD& p);

struct Friedman {
  int k = 0, n = 0;
  bool computable = true;  // false when every subject's values are all equal (tie factor 0)
  double chi2 = 0, chi2t = 0, chi2c = 0, p = 1;
  bool hasexact = false;
  double exactp = 1;
};
Friedman friedman(const TarrayDD& x, int n, int k);
std::string friedmanreport(const Friedman& r);

// The signed-rank test of the differences d[1..] (zeros already dropped): W the larger of the
// two rank sums and its two-tailed p, exact below 20 differences, else the normal approximation.
double signedrank(const TarrayD& d, double& W);
// The same with differences within `tie` of each other counted as tied (the rounding of the
// subtraction, differencetolerance of the values subtracted).
double signedrank(const TarrayD& d, double tie, double& W);
// Every pair of treatments, with Bonferroni p, W as the statistic and Holm's marks.
// keepgoing, asked with the share done between columns, stops the tests when it answers false
// (the result is then incomplete).
anova::Pairwise wilcoxonpairs(const TarrayDD& x, int n, int k, const std::function<bool(double)>& keepgoing = {});

} // namespace repmeas
