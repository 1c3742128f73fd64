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
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text() == QLatin1String("Groups") || l->text() == QLatin1String("Bootstrap N:")) l->setEnabled(false);
  bootEdit->setEnabled(false);
}

bool TefacacForm::computeresult(const Tmyarray& sel, int, bool&, const std::function<void(int)>&)
{
  efacac::Options o;
  o.kmax = modesSpin->value();
  o.rotinv = rotCheck->isChecked();
  efacac::Result fresh;
  if (!efacac::compute(sel, o, fresh)) return false;
  res = static_cast<efapca::Result&&>(fresh);
  return true;
}

void TefacacForm::fillcombos() { fillcaccombos(shapeCombo); }

void TefacacForm::fillsummary()
{
  fillcacsummary();
}

void TefacacForm::fillscoretable()
{
  if (!ready()) return;
  TefapcaForm::fillscoretable();
  caccolumnheaders(Grid1->grid());
}

void TefacacForm::filloadtable()
{
  if (!ready()) return;
  TefapcaForm::filloadtable();
  caccolumnheaders(Grid2->grid());
}

void TefacacForm::columnsplot1()
{
  TefapcaForm::columnsplot1();
  if (!ready() || pc1Combo->count() == 0) return;
  auto label = [](int p) {
    return p == 1 ? QStringLiteral("Common Allometric Component") : QStringLiteral("Residual Shape Component %1").arg(p - 1);
  };
  grcontextP g = PaintBox1->graph();
  g->xlabeltext = label(std::max(pc1Combo->currentIndex(), 0) + 1);
  g->ylabeltext = label(std::max(pc2Combo->currentIndex(), 0) + 1);
  PaintBox1->redraw();
}

void TefacacForm::columnsplot3() { cacscreeplot(); }
