#pragma once
// What the calibration windows (modern analog technique, WA-PLS) share: the layout of their
// selection (the environmental variable in the first column, known for the modern rows at the
// top and missing for the downcore rows below them, the taxa in the other columns), the plot of
// observed against estimated values, the prediction error and the two result grids.

#include <QString>

#include "analyses/shared/scatterplot.h"
#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace calibration {

struct Layout {
  int ntax = 0;   // taxa: the columns after the first
  int nmod = 0;   // modern rows: from row 1 while the first column is known
  int npal = 0;   // downcore rows: the rows after them with the first column missing
};

// The layout of a selection; the refusal for the user, or empty when it has the layout.
QString readlayout(const Tmyarray& sel, Layout& l);

// The text of an estimate that could not be made.
QString notcomputable();

// sqrt(sum (x[i] - y[i])^2 / m) over the i = 1..n where neither value is missing, m of them;
// missing when there is none.
double rms(const TarrayD& x, const TarrayD& y, int n);

// The plot of estimated (est) against observed (obs) values of the modern rows 1..n: the red
// 1:1 line, the rows' markers and labels, the group overlays; scaled without nice limits. Missing
// estimates are left out. False with "Zero variance on X" or "Zero variance on Y" (nothing added);
// else r2 gets the squared correlation of the complete pairs.
bool observedplot(grcontextP grc, const TarrayD& obs, const TarrayD& est, int n, const Tmyarray& sel,
                  const ordination::ScatterOverlays& o, double& r2, QString& error);

// "Reconstructions": the downcore rows nmod + 1 .. nmod + npal with their estimates (4 digits).
void fillrecon(CellGrid& grid, const Tmyarray& sel, int nmod, int npal, const TarrayD& palenv);
// "Cross validation": each modern row, observed, estimated and the residual (5 digits).
void fillcrossval(CellGrid& grid, const Tmyarray& sel, int nmod, const TarrayD& env, const TarrayD& est);

} // namespace calibration
