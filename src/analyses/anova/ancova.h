#pragma once
// One-way ANCOVA: the group means of y compared after adjusting for a covariate x with a common
// within-group slope, the test for equal slopes, each group's own line and its adjusted mean.

#include <QStringList>
#include <string>
#include <vector>

#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;

namespace ancova {

// One group's complete pairs, 1-based, with the index of each pair's row among the row
// attributes (0-based, for its symbol and label).
struct Group {
  QString name;
  TarrayD x, y;
  std::vector<int> attr;
};

struct Result {
  int k = 0, N = 0;
  TarrayD n, meanx, meany, slope, intercept, adjmean, minx, maxx;   // per group, 1..k
  double grandx = 0, bwg = 0;
  double ssM = 0, ssE = 0, ssT = 0, dfM = 0, dfE = 0, dfT = 0, msM = 0, msE = 0, F = 0, p = 1;
  double Fslopes = 0, pslopes = 1, dfslopes1 = 0, dfslopes2 = 0; // NaN: the slopes test is not computable
};

// False with the one refusal in error: a group without a complete pair, a group whose x values
// are all equal, or no residual variation of y about the common-slope lines.
bool compute(const std::vector<Group>& groups, Result& res, std::string& error);
std::string report(const Result& res);
// Mean, adjusted mean and slope of each group.
void fillgroups(CellGrid& grid, const std::vector<Group>& groups, const Result& res);
// Every group's points (symbols by row) and its own line in the group's colour, with the row
// names as labels shown when labels is set; the context is cleared first.
void ancovaplot(grcontextP grc, const std::vector<Group>& groups, const Result& res, const QStringList& rowsymbols,
                const QStringList& rownames, bool labels);

} // namespace ancova
