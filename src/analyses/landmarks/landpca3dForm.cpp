/*
 * Shows a principal components analysis of landmark coordinates in three dimensions. computework
 * packs the chosen options into a job that fills a fresh result, and the closure it returns moves
 * that result into res. From then on the tables and the scene read res: plotpoints builds the
 * scene, and setsticksize moves it when a control on the deformation page changes.
 */
#include <memory>

#include "analyses/landmarks/landpca3dForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

#include "analyses/landmarks/landscene3dForm.h"
#include "analyses/shared/pcagraphs.h"
#include "numerics/hooks.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/workbook.h"

// The three texts stand in the order of landpca::MissingMode, because computework uses the list
// index as the mode.
Tlandpca3dForm::Tlandpca3dForm(QWidget* owner)
    : PcaBaseForm(owner, QStringLiteral("3D landmarks PCA"),
                  {QStringLiteral("Mean value imputation"), QStringLiteral("Iterative imputation"),
                   QStringLiteral("Pairwise deletion")},
                  "At least 2 rows and 3 columns required")
{
  deformPage = new LandScene3DPage(PageControl1, true);
  deformPage->setObjectName(QStringLiteral("deformPage"));
  // The inherited pointer and the page share one list, so target() reads the component that the
  // page's moved signal reports.
  compoCombo = deformPage->compoCombo;
  PageControl1->addTab(deformPage, QStringLiteral("Deformations"));
  finishpages(QStringLiteral("qarnhelp/landpca3d.htm"));

  connect(deformPage, &LandScene3DPage::moved, this, [this] {
    if (!filling && !computing()) setsticksize();
  });
  deformPage->takeovercopy(this, copyButton, PageControl1);
}

PcaBaseForm::Work Tlandpca3dForm::computework()
{
  landpca::Options o;
  o.groups = std::max(groupsCombo->currentIndex(), 0);
  // The way of missing values matters only where the selection has some.
  o.missing = std::max(missingCombo->currentIndex(), 0);
  // The job holds its own copy of the options and reads no controls. A refused or stopped
  // computation returns an empty outcome and leaves res as it was.
  return [o](const Tmyarray& sel, int bootn, bool& bootreset, const Keepgoing& keepgoing) -> Outcome {
    // Fewer than one landmark's three columns: nothing to show in three dimensions.
    if (sel.numcolumns < 3) {
      librarymessage("At least 2 rows and 3 columns required");
      return {};
    }
    landpca::Options options = o;
    options.bootn = bootn;
    auto fresh = std::make_shared<landpca::Result>();
    if (!landpca::compute(sel, options, *fresh, bootreset, {}, keepgoing)) return {};
    // The closure keeps fresh alive, so the pointer to pc stays valid with it, but the contents
    // have gone to res once the closure has run.
    return {[fresh](PcaBaseForm& window) { static_cast<Tlandpca3dForm&>(window).res = std::move(*fresh); }, &fresh->pc, {}, {}};
  };
}

void Tlandpca3dForm::drawresults() { plotpoints(); }

void Tlandpca3dForm::filloadtable() { fillloadings({}); }

TarrayD Tlandpca3dForm::target() const
{
  // List index 0 is component 1; an index of -1 also gives 1.
  return landscene3d::componenttarget(res.meanshape, res.pc, std::max(compoCombo->currentIndex(), 0) + 1,
                                      deformPage->scoreSpin->value(), deformPage->eigenvalCheck->isChecked());
}

void Tlandpca3dForm::plotpoints()
{
  if (!ready() || compoCombo->count() == 0) return;
  static const landlink3d::Links none;
  // Three columns make one landmark, so N = 12 gives 4. Without an active workbook the scene has
  // no links.
  deformPage->plotpoints(res.pc.N / 3, res.meanshape, target(), activeworkbook() ? activeworkbook()->landmarkpolygons : none);
}

void Tlandpca3dForm::setsticksize()
{
  if (!ready() || compoCombo->count() == 0) return;
  deformPage->setsticksize(target());
}
