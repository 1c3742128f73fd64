/*
 * Binds the bin count and the ranges by value into a statistic that outlives the call, so each
 * evaluation supplies only points, output arrays and the stop check.
 */
#include "analyses/spatial/mstForm.h"

#include "analyses/spatial/mst.h"

TmstForm::TmstForm(QWidget* owner)
    : TcsrForm(owner, QStringLiteral("Minimal Spanning Tree analysis"), QStringLiteral("m"), 10)
{
}

csr::Statistic TmstForm::statistic(int bins, double rangex, double rangey) const
{
  return [bins, rangex, rangey](const TarrayD& x, const TarrayD& y, int N, TarrayD& m, TarrayD& d, const csr::More& more) {
    return mst::computemst(x, y, N, bins, rangex, rangey, m, d, more);
  };
}
