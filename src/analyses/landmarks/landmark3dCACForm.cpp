/*
 * Adapts the shared PCA window to the common allometric component of 3-D landmarks and shows the
 * deformation along a component as a scene. The base window asks computework for a job, which
 * checks the selection, computes into a fresh result and hands back an adopt step that moves it
 * into this window. Drawing then goes through target, which turns the chosen component and score
 * into coordinates. Moving the controls calls setsticksize with a new target and leaves the result
 * as it is.
 */
#include <memory>

#include "analyses/landmarks/landmark3dCACForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

#include "analyses/landmarks/landscene3dForm.h"
#include "analyses/shared/pcagraphs.h"
#include "graphics/grcontext.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "numerics/hooks.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/cellgrid.h"
#include "workbench/dialogs.h"
#include "workbench/workbook.h"

namespace {
QString general(double v, int digits) { return QString::fromStdString(formatresult(v, digits)); }
} // namespace

Tlandmark3dCACForm::Tlandmark3dCACForm(QWidget* owner)
    : PcaBaseForm(owner, QStringLiteral("Landmark Common Allometric Component"), {QStringLiteral("Mean value imputation")},
                  "At least 2 rows and 7 columns required")
{
  // Groups always enter as the within-group centring, and there is no bootstrap.
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text() == QLatin1String("Groups") || l->text() == QLatin1String("Missing values") ||
        l->text() == QLatin1String("Bootstrap N:"))
      l->hide();
  // The labels above are matched by their exact text, so rewording a caption in the base window
  // would leave it visible beside a hidden control.
  groupsCombo->hide();
  missingCombo->hide();
  bootEdit->hide();
  biplotCheck->hide();
  QWidget* summary = summaryGrid->parentWidget();
  logCheck = named(new QCheckBox(QStringLiteral("Log transform sizes"), summary), "logCheck");
  logCheck->setChecked(true);
  summaryoptions->insertWidget(0, logCheck);
  auto* r2row = new QHBoxLayout;
  r2row->addWidget(new QLabel(QStringLiteral("CAC R2:"), summary));
  R2Label = named(new QLabel(QStringLiteral("-"), summary), "R2Label");
  r2row->addWidget(R2Label);
  // Inserted before the layout's last item, which therefore stays last.
  summaryoptions->insertLayout(summaryoptions->count() - 1, r2row);

  deformPage = new LandScene3DPage(PageControl1, true);
  deformPage->setObjectName(QStringLiteral("deformPage"));
  // The inherited pointer is set to the page's own list, so that fillcombos, target and the count
  // tests all use the same one.
  compoCombo = deformPage->compoCombo;
  PageControl1->addTab(deformPage, QStringLiteral("Deformations"));
  finishpages(QStringLiteral("qarnhelp/landmark3dCAC.htm"));

  connect(deformPage, &LandScene3DPage::moved, this, [this] {
    // Signals that arise while the lists are being filled or a run is under way are ignored, as
    // the list and the result may not match then.
    if (!filling && !computing()) setsticksize();
  });
  deformPage->takeovercopy(this, copyButton, PageControl1);
}

PcaBaseForm::Work Tlandmark3dCACForm::computework()
{
  // The controls are read here and the options captured by value, so the returned job itself reads
  // no widget.
  land2dCAC::Options o;
  o.dims = 3;
  o.logsize = logCheck->isChecked();
  return [o](const Tmyarray& sel, int, bool&, const Keepgoing& keepgoing) -> Outcome {
    const QString refusal = land2dCAC::checkselection(sel, 3);
    if (!refusal.isEmpty()) {
      librarymessage(refusal.toStdString());
      return {};
    }
    // Shared with the adopt step, which keeps the result alive while the outcome points into it at
    // pc. Once adopt has run, the contents have moved to res and that pointer no longer leads to
    // usable data.
    auto fresh = std::make_shared<land2dCAC::Result>();
    if (!land2dCAC::compute(sel, o, *fresh, keepgoing)) return {};
    const Adopt adopt = [fresh](PcaBaseForm& window) {
      // The cast holds because the job comes from this class's computework and is meant for the
      // window that made it.
      auto& self = static_cast<Tlandmark3dCACForm&>(window);
      self.res = std::move(*fresh);
      self.R2Label->setText(general(self.res.R2, 6));
    };
    // The loadings are those of the coordinates, after the size column.
    return {adopt, &fresh->pc, fresh->table.colnames, {}};
  };
}

void Tlandmark3dCACForm::fillcombos() { fillcaccombos(compoCombo); }

void Tlandmark3dCACForm::drawresults() { plotpoints(); }

void Tlandmark3dCACForm::filloadtable() { fillloadings(res.table.colnames); }

TarrayD Tlandmark3dCACForm::target() const
{
  // Entry 0 is component 1; an index of -1, with nothing chosen, also gives component 1.
  const int c = std::max(compoCombo->currentIndex(), 0) + 1;
  // The CAC (component 1) keeps its unit length whatever "Eigenvalue scale" says.
  return landscene3d::componenttarget(res.meanshape, res.pc, c, deformPage->scoreSpin->value(),
                                      c > 1 && deformPage->eigenvalCheck->isChecked());
}

void Tlandmark3dCACForm::plotpoints()
{
  if (!ready() || compoCombo->count() == 0) return;
  static const landlink3d::Links none;
  // pc.N counts coordinates without the size column: the smallest selection, 7 columns, has 6
  // coordinates and so 2 landmarks.
  deformPage->plotpoints(res.pc.N / 3, res.meanshape, target(), activeworkbook() ? activeworkbook()->landmarkpolygons : none);
}

void Tlandmark3dCACForm::setsticksize()
{
  if (!ready() || compoCombo->count() == 0) return;
  deformPage->setsticksize(target());
}
