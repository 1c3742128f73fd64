/*
 * Turns each selected row into one environmental estimate by way of the calibration set's rotated
 * factors, and lays names and estimates out in a grid. The factor scores are computed once from
 * the calibration rows; each selected row is then scaled, projected and put through the model
 * independently of the others. Row arrays count from 1, grid cells and name lists from 0.
 */
#include "analyses/regression/cabrecon.h"

#include <cmath>

#include "analyses/shared/cabfac.h"
#include "analyses/regression/matcalibration.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace cabrecon {

QString check(const Tmyarray& sel, const cabfac::TransferFunction& tf)
{
  if (tf.N != sel.numcolumns) return QStringLiteral("Unequal number of species in spreadsheet and transfer function");
  return {};
}

TarrayD estimates(const Tmyarray& sel, const cabfac::TransferFunction& tf, QStringList& skipped)
{
  const int M = sel.numrows, N = tf.N, f = tf.f;
  // A species mismatch gives missing values throughout and leaves skipped as the caller passed it;
  // the extra element serves the 1-based indexing.
  if (!check(sel, tf).isEmpty()) return TarrayD(static_cast<std::size_t>(M) + 1, MISSING_VALUE);
  TarrayI calibration = newivector(tf.M);
  for (int i = 1; i <= tf.M; ++i) calibration[i] = i;
  const TarrayDD U = cabfac::rotatedscores(tf.rows, calibration, N, tf.Fpca, f);
  TarrayD e = newvector(M), w = newvector(N), loadings = newvector(f);
  skipped.clear();
  for (int i = 1; i <= M; ++i) {
    double ss = 0;
    bool known = true;
    for (int p = 1; p <= N; ++p) {
      const double v = sel.arr[i][p];
      // After the first missing cell known stays false, so the missing-value marker is never
      // squared into ss.
      known = known && !ismissing(v);
      ss += known ? v * v : 0;
    }
    if (!known || ss == 0) {
      e[i] = MISSING_VALUE;
      skipped << sel.rownames.value(i - 1);
      continue;
    }
    const double len = std::sqrt(ss);
    // A row of 3 and 4 has length 5 and becomes 0.6 and 0.8, so only proportions count.
    for (int p = 1; p <= N; ++p) w[p] = sel.arr[i][p] / len;
    cabfac::rowloadings(w, N, U, f, loadings);
    e[i] = cabfac::transfer(tf.b, loadings, f);
  }
  return e;
}

void fillgrid(CellGrid& grid, const Tmyarray& sel, const TarrayD& e)
{
  const int M = sel.numrows;
  grid.beginUpdate();
  grid.clear();
  grid.setSize(M, 2);
  for (int i = 1; i <= M; ++i) {
    grid.setCell(i - 1, 0, sel.rownames.value(i - 1));
    grid.setCell(i - 1, 1, ismissing(e[i]) ? calibration::notcomputable()
                                            : QString::fromStdString(formatresult(e[i], 3, decimalseparator())));
  }
  grid.endUpdate();
}

QString skippedmessage(const QStringList& skipped)
{
  if (skipped.isEmpty()) return {};
  constexpr int listed = 10;
  QString names = skipped.mid(0, listed).join(QStringLiteral(", "));
  // With 13 skipped rows the first ten are named, followed by "and 3 more".
  if (skipped.size() > listed) names += QStringLiteral(" and %1 more").arg(skipped.size() - listed);
  return QStringLiteral("Rows with missing values or only zeros have no estimate: %1").arg(names);
}

} // namespace cabrecon
