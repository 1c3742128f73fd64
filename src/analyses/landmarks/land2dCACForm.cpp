#include "analyses/landmarks/land2dCACForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include "analyses/ordination/pcagraphs.h"
#include "graphics/grcontext.h"
#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "workbench/workbook.h"

namespace {
QString general(double v, int digits) { return QString::fromStdString(formatgeneral(v, digits)); }
} // namespace

Tland2dCACForm::Tland2dCACForm(QWidget* owner)
    : PcaBaseForm(owner, QStringLiteral("Landmark Common Allometric Component"), {}, "At least 2 rows and 5 columns required")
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

  QVBoxLayout* side = nullptr;
  graphpage("Deformations", "PaintBox2", PaintBox2, side);
  QWidget* page2 = PaintBox2->parentWidget();
  auto check = [&](const char* name, const char* caption, bool on) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption), page2), name);
    c->setChecked(on);
    side->addWidget(c);
    return c;
  };
  vectorCheck = check("vectorCheck", "Vectors", true);
  splineCheck = check("splineCheck", "Grid (relative warp)", true);
  jacobiCheck = check("jacobiCheck", "Expansion factors", false);
  linkCheck = check("linkCheck", "Links", true);
  side->addWidget(new QLabel(QStringLiteral("Grid lines"), page2));
  gridlinesSpin = named(new QSpinBox(page2), "gridlinesSpin");
  gridlinesSpin->setRange(4, 50);
  gridlinesSpin->setValue(20);
  side->addWidget(gridlinesSpin);
  side->addWidget(new QLabel(QStringLiteral("Component"), page2));
  compoCombo = named(new QComboBox(page2), "compoCombo");
  side->addWidget(compoCombo);
  eigenvalCheck = check("eigenvalCheck", "Eigenvalue scale", false);
  side->addWidget(new QLabel(QStringLiteral("Score"), page2));
  scoreSpin = named(new QDoubleSpinBox(page2), "scoreSpin");
  scoreSpin->setRange(-10, 10);
  scoreSpin->setSingleStep(0.1);
  scoreSpin->setDecimals(1);
  scoreSpin->setValue(0.1);
  side->addWidget(scoreSpin);
  graphsetButton2 = named(new QPushButton(QStringLiteral("Graph settings"), page2), "graphsetButton2");
  side->addWidget(graphsetButton2);
  side->addStretch(1);
  grcontextP g2 = PaintBox2->graph();
  g2->axes = false;
  g2->frame = false;
  g2->colorscheme = 0;

  finishpages(QString());
  helpButton->hide();

  auto redraw2 = [this] {
    if (!filling) columnsplot2();
  };
  connect(compoCombo, &QComboBox::currentIndexChanged, this, redraw2);
  for (QCheckBox* c : {vectorCheck, splineCheck, jacobiCheck, linkCheck, eigenvalCheck})
    connect(c, &QCheckBox::toggled, this, redraw2);
  connect(gridlinesSpin, &QSpinBox::valueChanged, this, redraw2);
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, redraw2);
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
  first = true;
  extentfixed = false;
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
    return p == 1 ? QStringLiteral("Commmon Allometric Component") : QStringLiteral("Residual Shape Component %1").arg(p - 1);
  };
  grcontextP g = PaintBox1->graph();
  g->xlabeltext = label(std::max(pc1Combo->currentIndex(), 0) + 1);
  g->ylabeltext = label(std::max(pc2Combo->currentIndex(), 0) + 1);
  PaintBox1->redraw();
}

void Tland2dCACForm::columnsplot2()
{
  jacobiCheck->setEnabled(splineCheck->isChecked());
  gridlinesSpin->setEnabled(splineCheck->isChecked());
  if (!ready() || compoCombo->count() == 0) return;
  if (first) {
    const QSignalBlocker quiet(scoreSpin);
    scoreSpin->setValue(0);
  }
  landpca::DeformOptions o;
  o.component = std::max(compoCombo->currentIndex(), 0) + 1;
  o.score = scoreSpin->value();
  o.eigscale = eigenvalCheck->isChecked();
  o.vectors = vectorCheck->isChecked();
  o.grid = splineCheck->isChecked();
  o.jacobian = jacobiCheck->isChecked();
  o.links = linkCheck->isChecked();
  o.gridlines = gridlinesSpin->value();
  static const landlink3d::Links none;
  const Workbook* book = activeworkbook();
  landpca::deformationplot(PaintBox2->graph(), res, book ? book->landmarkpolygons : none, o, extentfixed, xstart, xend,
                           ystart, yend);
  PaintBox2->redraw();
  first = false;
}

void Tland2dCACForm::columnsplot3() { cacscreeplot(); }
