/*
 * Plugs the pair-distance statistic into the shared simulation window.
 */
#include "analyses/spatial/corrlengthForm.h"

#include "analyses/spatial/corrlength.h"

TcorrlengthForm::TcorrlengthForm(QWidget* owner)
    : TcsrForm(owner, QStringLiteral("Correlation length analysis"), QStringLiteral("f"), 100)
{
}

csr::Statistic TcorrlengthForm::statistic(int bins, double rangex, double rangey) const
{
  // The observed ranges are captured, so simulated patterns are counted in the same distance
  // classes as the observed one.
  return [bins, rangex, rangey](const TarrayD& x, const TarrayD& y, int N, TarrayD& f, TarrayD& d, const csr::More& more) {
    return corrlength::computecorr(x, y, N, bins, rangex, rangey, f, d, more);
  };
}
