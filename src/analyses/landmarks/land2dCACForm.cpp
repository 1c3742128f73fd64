/*
 * Window for the allometric component of 2D landmarks, built by trimming and extending the shared
 * landmark deformation form. A run checks the selection and passes it to the base class, which
 * obtains the computation from computework. That computation returns its result together with a
 * function that moves it into the window, so a failed or stopped run leaves res alone.
 */
#include <memory>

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
  // These captions are found by their displayed text, so the strings must match the base form's
  // captions exactly or a label stays visible beside its hidden control.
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
  // The index count() - 1 puts the row before the last item of the options layout, not after it.
  summaryoptions->insertLayout(summaryoptions->count() - 1, r2row);
  PageControl1->setTabText(1, QStringLiteral("Scatter"));

  adddeformationpage();

  finishpages(QString());
  helpButton->hide();
}

void Tland2dCACForm::execute()
{
  // A running computation owns the selection: the menu cannot start a second one over it.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  const QString why = land2dCAC::checkselection(*fresh, 2);
  if (!why.isEmpty()) dialogs().error(why);
  // Both kinds of refusal end with fresh freed here, but only the failed check is reported here;
  // after computeon succeeds it must not be freed in this method.
  if (!why.isEmpty() || !computeon(fresh)) {
    freearray(fresh);
    return;
  }
  show();
}

// The options and the deformation settings are read now and captured by value, so the returned
// function does not touch the check box while it computes.
PcaBaseForm::Work Tland2dCACForm::computework()
{
  land2dCAC::Options o;
  o.dims = 2;
  o.logsize = logCheck->isChecked();
  const Deformer deform = firstdeformation();
  return [o, deform](const Tmyarray& sel, int, bool&, const Keepgoing& keepgoing) -> Outcome {
    // Shared ownership keeps the result alive for the adopt and drawing functions and for the
    // plain pointer to pc that goes with them.
    auto fresh = std::make_shared<land2dCAC::Result>();
    // An empty outcome stands for failure or a stop; land2dCAC::compute has already shown its
    // message if there is one.
    if (!land2dCAC::compute(sel, o, *fresh, keepgoing)) return {};
    auto extent = std::make_shared<Extent>();
    const Adopt adopt = [fresh, extent](PcaBaseForm& window) {
      auto& self = static_cast<Tland2dCACForm&>(window);
      // This empties the shared result, so whatever reads it through the pc pointer or the drawing
      // function has to run before adoption.
      self.res = std::move(*fresh);
      self.R2Label->setText(general(self.res.R2, 6));
      self.tookdeformation(*extent);
    };
    // The loadings are those of the coordinates, after the size column.
    return {adopt, &fresh->pc, fresh->table.colnames,
            [fresh, deform, extent](grcontextP grc, const Tmyarray&) { deform(grc, *fresh, *extent); }};
  };
}

// Nothing is left to draw here: the R2 label and the deformation's extent are set on adoption.
void Tland2dCACForm::drawresults() {}

void Tland2dCACForm::fillcombos() { fillcaccombos(compoCombo); }

// The rows are the coordinate columns, after the size column.
void Tland2dCACForm::filloadtable() { fillloadings(res.table.colnames); }
