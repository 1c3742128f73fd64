#include "analyses/landmarks/land2dCACForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "analyses/shared/pcagraphs.h"
#include "graphics/grcontext.h"
#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"

namespace {
QString general(double v, int digits) { return QString::fromStdString(formatresult(v, digits)); }
} // namespace

Tland2dCACForm::Tland2dCACForm(QWidget* owner)
    : LandDeformForm(owner, QStringLiteral("Landmark Common Allometric Component"), {}, "At least 2 rows and 5 columns required")
{
  // Groups always enter as within-group centring; missing coordinates take column means; there
  // is no bootstrap and no biplot.
  for (QWidget* w : std::initializer_list<QWidget*>{groupsCombo, missingCombo, bootEdit, biplotCheck}) w->hide();
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text() == QLatin1String("Groups") || l->text() == QLatin1String("Missing values") ||
        l->text() == QLatin1String("Bootstrap N:"))
      l->hide();
  QWidget* summary = summaryGrid->parentWidget();
  logCheck = named(new QCheckBox(QStringLiteral("Log transform sizes"), summary), "logCheck");
  logCheck->setChecked(true);
  summaryoptions->insertWidget(0, logCheck);
  auto* r2row = new QHBoxLayout;
  r2row->addWidget(new QLabel(QStringLiteral("CAC R2:"), summary));
  R2Label = named(new QLabel(QStringLiteral("-"), summary), "R2Label");
  r2row->addWidget(R2Label);
  summaryoptions->insertLayout(summaryoptions->count() - 1, r2row);
  PageControl1->setTabText(1, QStringLiteral("Scatter"));

  adddeformationpage();

  finishpages(QString());
  helpButton->hide();
}

void Tland2dCACForm::execute()
{
  // The decomposition lets events run: the menu cannot start a second computation over it.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  const QString why = land2dCAC::checkselection(*fresh, 2);
  if (!why.isEmpty()) dialogs().error(why);
  if (!why.isEmpty() || !computeon(fresh)) {
    freearray(fresh);
    return;
  }
  show();
}

bool Tland2dCACForm::computeresult(const Tmyarray& sel, int, bool&, const std::function<void(int)>&)
{
  land2dCAC::Options o;
  o.dims = 2;
  o.logsize = logCheck->isChecked();
  land2dCAC::Result fresh;
  {
    BusyScope busy(this);
    pumpevents();
    if (!land2dCAC::compute(sel, o, fresh, [] { pumpevents(); })) return false;
  }
  res = std::move(fresh);
  R2Label->setText(general(res.R2, 6));
  resetdeformation();
  return true;
}

void Tland2dCACForm::drawresults()
{
  columnsplot2();
  filloadtable();
}

void Tland2dCACForm::fillcombos() { fillcaccombos(compoCombo); }

void Tland2dCACForm::fillsummary()
{
  fillcacsummary();
}

void Tland2dCACForm::fillscoretable()
{
  if (!ready()) return;
  PcaBaseForm::fillscoretable();
  caccolumnheaders(Grid1->grid());
}

void Tland2dCACForm::filloadtable()
{
  if (!ready()) return;
  // The rows are the coordinate columns, after the size column.
  pca::filloadtable(Grid2->grid(), res.pc, res.table, false);
  caccolumnheaders(Grid2->grid());
}

void Tland2dCACForm::columnsplot1()
{
  PcaBaseForm::columnsplot1();
  if (!ready() || pc1Combo->count() == 0) return;
  auto label = [](int p) {
    return p == 1 ? QStringLiteral("Common Allometric Component") : QStringLiteral("Residual Shape Component %1").arg(p - 1);
  };
  grcontextP g = PaintBox1->graph();
  g->xlabeltext = label(std::max(pc1Combo->currentIndex(), 0) + 1);
  g->ylabeltext = label(std::max(pc2Combo->currentIndex(), 0) + 1);
  PaintBox1->redraw();
}

void Tland2dCACForm::columnsplot3() { cacscreeplot(); }
