/*
 * Adapts the elliptic Fourier principal components window to the common allometric component: the
 * constructor shuts off the inherited group and bootstrap controls, and computework packs the
 * settings into a function that runs efacac::compute and hands back the results, names and plot.
 */
#include <memory>

#include "analyses/outlines/efacacForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "analyses/shared/pcagraphs.h"
#include "graphics/grcontext.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "numerics/numbers.h"

TefacacForm::TefacacForm(QWidget* owner) : TefapcaForm(owner, QStringLiteral("EFA Common Allometric Component"))
{
  // The groups always enter as within-group centring; there is no bootstrap.
  groupsCombo->hide();
  // These labels are found by their caption text, so a caption changed elsewhere would leave its
  // label enabled here.
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text() == QLatin1String("Groups") || l->text() == QLatin1String("Bootstrap N:")) l->setEnabled(false);
  bootEdit->setEnabled(false);
}

PcaBaseForm::Work TefacacForm::computework()
{
  // The controls are read before the function is made, which then works on copies and touches no
  // widget while computing.
  efacac::Options o;
  o.kmax = modesSpin->value();
  o.rotinv = rotCheck->isChecked();
  const double score = scoreSpin->value();
  const bool eigscale = eigenvalCheck->isChecked();
  return [o, score, eigscale](const Tmyarray& sel, int, bool&, const Keepgoing& keepgoing) -> Outcome {
    auto fresh = std::make_shared<efacac::Result>();
    if (!efacac::compute(sel, o, *fresh, keepgoing)) return {};
    // Only the efapca::Result part moves to the window; resid stays behind, its values being in
    // pc.d from entry 2 on.
    return {[fresh](PcaBaseForm& window) { static_cast<TefacacForm&>(window).res = static_cast<efapca::Result&&>(*fresh); },
            &fresh->pc, coefficientnames(fresh->kmax),
            [fresh, score, eigscale](grcontextP grc, const Tmyarray&) { efapca::deformationplot(grc, *fresh, 1, score, eigscale); }};
  };
}

void TefacacForm::fillcombos() { fillcaccombos(shapeCombo); }
