#include "analyses/outlines/efacacForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "analyses/ordination/pcagraphs.h"
#include "graphics/grcontext.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"
#include "numerics/numbers.h"

namespace {
QString general(double v, int digits) { return QString::fromStdString(formatgeneral(v, digits)); }

QString compname(int j) { return j == 1 ? QStringLiteral("CAC") : QStringLiteral("RSC %1").arg(j - 1); }

void cacheaders(CellGrid& g, int numcomp)
{
  for (int j = 1; j <= numcomp && j < g.cols(); ++j) g.setCell(0, j, compname(j));
}
} // namespace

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

void TefacacForm::fillcombos()
{
  filling = true;
  for (QComboBox* c : {pc1Combo, pc2Combo, shapeCombo}) {
    c->clear();
    for (int j = 1; j <= res.pc.ncombo; ++j) c->addItem(compname(j));
  }
  pc1Combo->setCurrentIndex(0);
  pc2Combo->setCurrentIndex(pc2Combo->count() > 1 ? 1 : 0);
  shapeCombo->setCurrentIndex(0);
  filling = false;
}

void TefacacForm::fillsummary()
{
  const pca::Result& pc = res.pc;
  CellGrid& g = summaryGrid->grid();
  CellGridUpdate update(g);
  g.clear();
  g.setSize(pc.numcomp, 3);
  g.setCell(0, 0, QStringLiteral("RSC"));
  g.setCell(0, 1, QStringLiteral("Eigenvalue"));
  g.setCell(0, 2, QStringLiteral("% variance"));
  for (int k = 1; k < pc.numcomp; ++k) {
    g.setCell(k, 0, QString::number(k));
    g.setCell(k, 1, general(pc.d[k + 1], 6));
    g.setCell(k, 2, general(100 * pc.d[k + 1] / pc.total, 5));
  }
}

void TefacacForm::fillscoretable()
{
  if (!ready()) return;
  TefapcaForm::fillscoretable();
  cacheaders(Grid1->grid(), res.pc.numcomp);
}

void TefacacForm::filloadtable()
{
  if (!ready()) return;
  TefapcaForm::filloadtable();
  cacheaders(Grid2->grid(), res.pc.numcomp);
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

void TefacacForm::columnsplot3()
{
  if (!ready()) return;
  // The residual components alone.
  pca::Result r;
  r.numcomp = res.pc.numcomp - 1;
  r.d = newvector(r.numcomp);
  for (int k = 1; k <= r.numcomp; ++k) r.d[k] = res.pc.d[k + 1];
  r.total = res.pc.total;
  pca::screeplot(PaintBox3->graph(), r, brstickCheck->isChecked());
  PaintBox3->redraw();
}
