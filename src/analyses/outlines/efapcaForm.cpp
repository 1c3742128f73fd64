/*
 * Adapts the shared principal components window to outlines: it adds the number of modes, the
 * rotation option and a page with the deformed mean outline. execute() only reads and checks a
 * selection and keeps it as pending; recompute() runs on a copy of it, and the pending one is
 * freed when the results are shown. computework() packs the settings and the calculation into a
 * closure for the base class, which returns what is to be shown. The deformation plot is redrawn
 * from the stored result when its own controls change.
 */
#include <memory>

#include "analyses/outlines/efapcaForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "analyses/outlines/efacoeff.h"
#include "graphics/grcontext.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TefapcaForm::TefapcaForm(QWidget* owner, const QString& caption) : PcaBaseForm(owner, caption, {}, "At least two rows required")
{
  // Outlines hold no missing cells (they are refused), and the loadings have no biplot.
  missingCombo->hide();
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text() == QLatin1String("Missing values")) l->hide();
  biplotCheck->hide();
  recomputeButton->setText(QStringLiteral("Compute"));
  QWidget* summary = summaryGrid->parentWidget();
  modesSpin = named(new QSpinBox(summary), "modesSpin");
  modesSpin->setRange(4, 40);
  modesSpin->setValue(20);
  rotCheck = named(new QCheckBox(QStringLiteral("Invariant to rotation+start"), summary), "rotCheck");
  summaryoptions->insertWidget(0, new QLabel(QStringLiteral("Modes:"), summary));
  summaryoptions->insertWidget(1, modesSpin);
  summaryoptions->insertWidget(2, rotCheck);

  QVBoxLayout* side = nullptr;
  graphpage("Deformations", "PaintBox2", PaintBox2, side);
  QWidget* page2 = PaintBox2->parentWidget();
  side->addWidget(new QLabel(QStringLiteral("Component:"), page2));
  // Both pointers name one combo box, so whatever is done through compoCombo shows up in the
  // deformation's component list.
  shapeCombo = compoCombo = named(new QComboBox(page2), "shapeCombo");
  side->addWidget(shapeCombo);
  side->addWidget(new QLabel(QStringLiteral("Score"), page2));
  scoreSpin = named(new QDoubleSpinBox(page2), "scoreSpin");
  scoreSpin->setRange(-10, 10);
  scoreSpin->setDecimals(2);
  scoreSpin->setSingleStep(0.01);
  scoreSpin->setValue(0.1);
  side->addWidget(scoreSpin);
  eigenvalCheck = named(new QCheckBox(QStringLiteral("Eigenvalue scale"), page2), "eigenvalCheck");
  side->addWidget(eigenvalCheck);
  graphsetButton2 = named(new QPushButton(QStringLiteral("Graph settings"), page2), "graphsetButton2");
  side->addWidget(graphsetButton2);
  side->addStretch(1);
  grcontextP g2 = PaintBox2->graph();
  g2->axes = false;
  g2->filledpoly = true;

  finishpages(QStringLiteral("qarnhelp/efapca.htm"));
  // "Compute" runs on the outlines last read, not on those of the results shown.
  recomputeButton->disconnect(this);
  connect(recomputeButton, &QPushButton::clicked, this, [this] { recompute(); });

  auto redraw2 = [this] {
    if (!filling) columnsplot2();
  };
  connect(shapeCombo, &QComboBox::currentIndexChanged, this, redraw2);
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, redraw2);
  connect(eigenvalCheck, &QCheckBox::toggled, this, redraw2);
}

void TefapcaForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  QString why = efacoeff::checkoutlines(*fresh);
  // Each later test runs only while no reason has been found, so the first refusal is the one
  // reported.
  if (why.isEmpty() && fresh->numrows < 2) why = QStringLiteral("At least two rows required");
  if (why.isEmpty() && fresh->numcolumns > 10000) why = QStringLiteral("PCA handles maximum 10,000 columns");
  if (!why.isEmpty()) {
    dialogs().error(why);
    freearray(fresh);
    return;
  }
  // The results of an earlier run stay on screen (and keep their own selection) until the next
  // "Compute" completes on this one.
  groupsCombo->setEnabled(fresh->numgroups1 > 1);
  // A selection that was read but not yet shown is replaced by the new one and must be freed
  // first.
  freearray(pending);
  pending = fresh;
  show();
}

TefapcaForm::~TefapcaForm() { freearray(pending); }

bool TefapcaForm::recompute()
{
  if (computing()) return false;
  // With nothing pending, the selection behind the shown results is computed again under the
  // current settings; without one there is nothing to run.
  if (!pending) return arr ? computeon(arr) : false;
  // The task runs on a copy: the outlines read stay for the next "Compute" until their results
  // are shown.
  TmyarrayP copy = new Tmyarray(*pending);
  // A run that did not start has not taken the copy, so it is freed here.
  if (!computeon(copy)) {
    freearray(copy);
    return false;
  }
  // The connection serves this one run. If the run ends without showing its results, pending stays
  // and "Compute" can be pressed again.
  connect(
      taskrunner(), &TaskRunner::finished, this,
      [this] {
        if (taskrunner()->shown()) freearray(pending);
      },
      Qt::SingleShotConnection);
  return true;
}

PcaBaseForm::Work TefapcaForm::computework()
{
  efapca::Options o;
  o.kmax = modesSpin->value();
  o.rotinv = rotCheck->isChecked();
  // A combo box without a choice gives index -1, which is raised to the first entry.
  const int groups = std::max(groupsCombo->currentIndex(), 0);
  const double score = scoreSpin->value();
  const bool eigscale = eigenvalCheck->isChecked();
  return [o, groups, score, eigscale](const Tmyarray& sel, int bootn, bool& bootreset, const Keepgoing& keepgoing) -> Outcome {
    efapca::Options options = o;
    // The groups count only where the outlines have them.
    options.groups = sel.numgroups1 > 1 ? groups : pca::Disregard;
    options.bootn = bootn;
    auto fresh = std::make_shared<efapca::Result>();
    // An empty outcome tells the base class that there is nothing to show, after a failure as well
    // as after a stop.
    if (!efapca::compute(sel, options, *fresh, bootreset, {}, keepgoing)) return {};
    // The closures share ownership of the result, which keeps the pointer to its pc part valid as
    // long as the outcome lives. The cast holds because the closure is made by this class for its
    // own window.
    return {[fresh](PcaBaseForm& window) { static_cast<TefapcaForm&>(window).res = std::move(*fresh); }, &fresh->pc,
            coefficientnames(fresh->kmax),
            [fresh, score, eigscale](grcontextP grc, const Tmyarray&) { efapca::deformationplot(grc, *fresh, 1, score, eigscale); }};
  };
}

void TefapcaForm::drawresults()
{
  // The deformation offers the first ten components at most.
  filling = true;
  while (shapeCombo->count() > 10) shapeCombo->removeItem(shapeCombo->count() - 1);
  filling = false;
}

// The rows of the loadings: the four coefficients of each harmonic.
QStringList TefapcaForm::coefficientnames(int kmax)
{
  // The order must match the columns written by efapca::coefficients, since row k of the loadings
  // belongs to column k of that table.
  QStringList names;
  names.reserve(4 * kmax);
  for (int i = 1; i <= kmax; ++i)
    names << QStringLiteral("cosx %1").arg(i) << QStringLiteral("sinx %1").arg(i) << QStringLiteral("cosy %1").arg(i)
          << QStringLiteral("siny %1").arg(i);
  return names;
}

void TefapcaForm::filloadtable() { fillloadings(coefficientnames(res.kmax)); }

void TefapcaForm::columnsplot2()
{
  if (!ready() || shapeCombo->count() == 0) return;
  // List entry 0 is component 1, and a missing choice (-1) also falls back to component 1.
  efapca::deformationplot(PaintBox2->graph(), res, std::max(shapeCombo->currentIndex(), 0) + 1, scoreSpin->value(),
                          eigenvalCheck->isChecked());
  PaintBox2->redraw();
}
