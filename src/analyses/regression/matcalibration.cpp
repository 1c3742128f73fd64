/*
 * Supplies the calibration forms with a split of the selection into modern and downcore rows, the
 * error of the estimates, their plot against the observed values and the contents of the two
 * result grids. Samples count from 1 in the vectors but from 0 in the row names. Missing values
 * are skipped in sums and ranges and shown as not computable in the grids.
 */
#include "analyses/regression/matcalibration.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/grdrawers.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"
#include "workbench/resulttext.h"

namespace calibration {

namespace {

QString general(double x, int digits)
{
  if (ismissing(x)) return notcomputable();
  return QString::fromStdString(formatresult(x, digits, decimalseparator()));
}

} // namespace

// The known values at the top of column 1 are counted as modern rows and the missing ones after
// them as downcore; a row left over means that the two are mixed. With rows 1 to 5 known, 6 and 7
// missing and 8 known, nmod is 5, npal is 2, and 7 < 8 is refused.
QString readlayout(const Tmyarray& sel, Layout& l)
{
  l = Layout();
  l.ntax = sel.numcolumns - 1;
  int i = 1;
  while (i <= sel.numrows && !ismissing(sel.arr[i][1])) ++i;
  l.nmod = i - 1;
  while (i <= sel.numrows && ismissing(sel.arr[i][1])) ++i;
  l.npal = i - 1 - l.nmod;
  if (l.nmod == 0) return QStringLiteral("No modern samples specified");
  if (l.nmod == sel.numrows) return QStringLiteral("No downcore samples specified");
  if (l.nmod + l.npal < sel.numrows) return QStringLiteral("Modern and downcore samples must be in contiguous rows");
  return {};
}

QString notcomputable() { return notcomputablestring(); }

double rms(const TarrayD& x, const TarrayD& y, int n)
{
  // The differences near unit size first (a power of two, exact): their squares neither vanish
  // nor overflow.
  double big = 0;
  for (int i = 1; i <= n; ++i)
    if (!ismissing(x[i]) && !ismissing(y[i])) big = std::max(big, std::fabs(x[i] - y[i]));
  const double f = binaryscale(big);
  double s = 0;
  int m = 0;
  for (int i = 1; i <= n; ++i) {
    if (ismissing(x[i]) || ismissing(y[i])) continue;
    const double d = (x[i] - y[i]) * f;
    s += d * d;
    ++m;
  }
  // Dividing by f undoes the scaling: with f = 0.25, differences of 3 and 4 become 0.75 and 1,
  // whose root mean square 0.884 gives back 3.54.
  return m == 0 ? MISSING_VALUE : std::sqrt(s / m) / f;
}

// Draws only after both variance checks have passed, so a refusal leaves grc untouched and r2
// unset. The correlation uses the samples with both values known.
bool observedplot(grcontextP grc, const TarrayD& obs, const TarrayD& est, int n, const Tmyarray& sel,
                  const ordination::ScatterOverlays& o, double& r2, QString& error)
{
  TarrayD x(1, 0.0), y(1, 0.0), allobs = newvector(n);
  for (int i = 1; i <= n; ++i) {
    allobs[i] = obs[i];
    if (ismissing(obs[i]) || ismissing(est[i])) continue;
    x.push_back(obs[i]);
    y.push_back(est[i]);
  }
  // The spreads of the values brought near unit size: a deviation in the data's own units may
  // vanish or overflow.
  if (!(spreadknown(allobs).scaledsd > 0)) {
    error = QStringLiteral("Zero variance on X");
    return false;
  }
  if (highindex(y) < 2 || !(spreadknown(y).scaledsd > 0)) {
    error = QStringLiteral("Zero variance on Y");
    return false;
  }
  const double r = correlationknown(x, y, highindex(x));
  r2 = r * r;
  double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
  for (int i = 1; i <= n; ++i) {
    if (ismissing(obs[i])) continue;
    lo = std::min(lo, obs[i]);
    hi = std::max(hi, obs[i]);
  }
  // The line of perfect agreement spans the observed values alone, including those without an
  // estimate.
  graddline(grc, lo, lo, hi, hi, 1, 0xFFFF0000u, TStrokeDash::Solid, -1);
  TarrayD shown = newvector(n);
  for (int i = 1; i <= n; ++i) shown[i] = est[i];
  ordination::scattermarkers(grc, allobs, shown, sel);
  ordination::scatterlabels(grc, allobs, shown, sel, o);
  ordination::ScatterOverlays groups = o;
  groups.spantree = false;
  groups.grouplabels = false;
  ordination::scattergroups(grc, allobs, shown, n, sel, groups, ordination::OverlayOrder::EllipsesHullsLabelsTree);
  grautoscale(grc, false, false);
  return true;
}

void fillrecon(CellGrid& grid, const Tmyarray& sel, int nmod, int npal, const TarrayD& palenv)
{
  grid.beginUpdate();
  grid.clear();
  grid.setSize(npal + 1, 2);
  grid.setCell(0, 0, QStringLiteral("Sample"));
  grid.setCell(0, 1, sel.colnames.value(0));
  for (int i = 1; i <= npal; ++i) {
    // Downcore rows follow the modern ones: with nmod 5, downcore sample 1 has the name at index
    // 5.
    grid.setCell(i, 0, sel.rownames.value(nmod + i - 1));
    grid.setCell(i, 1, general(palenv[i], 4));
  }
  grid.endUpdate();
}

void fillcrossval(CellGrid& grid, const Tmyarray& sel, int nmod, const TarrayD& env, const TarrayD& est)
{
  grid.beginUpdate();
  grid.clear();
  grid.setSize(nmod + 1, 4);
  grid.setCell(0, 1, sel.colnames.value(0));
  grid.setCell(0, 2, QStringLiteral("Reconstructed"));
  grid.setCell(0, 3, QStringLiteral("Residual"));
  for (int i = 1; i <= nmod; ++i) {
    grid.setCell(i, 0, sel.rownames.value(i - 1));
    grid.setCell(i, 1, general(env[i], 5));
    grid.setCell(i, 2, general(est[i], 5));
    // The estimate is tested before the subtraction, because general would see only the
    // difference.
    grid.setCell(i, 3, ismissing(est[i]) ? notcomputable() : general(est[i] - env[i], 5));
  }
  grid.endUpdate();
}

} // namespace calibration
