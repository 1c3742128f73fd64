#include "analyses/landmarks/landpca3dForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

#include "analyses/landmarks/landscene3dForm.h"
#include "analyses/shared/pcagraphs.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/workbook.h"

Tlandpca3dForm::Tlandpca3dForm(QWidget* owner)
    : PcaBaseForm(owner, QStringLiteral("3D landmarks PCA"),
                  {QStringLiteral("Mean value imputation"), QStringLiteral("Iterative imputation"),
                   QStringLiteral("Pairwise deletion")},
                  "At least 2 rows and 3 columns required")
{
  deformPage = new LandScene3DPage(PageControl1, true);
  deformPage->setObjectName(QStringLiteral("deformPage"));
  compoCombo = deformPage->compoCombo;
  PageControl1->addTab(deformPage, QStringLiteral("Deformations"));
  finishpages(QStringLiteral("qarnhelp/landpca3d.htm"));

  connect(deformPage, &LandScene3DPage::moved, this, [this] {
    if (!filling && !computing()) setsticksize();
  });
  deformPage->takeovercopy(this, copyButton, PageControl1);
}

bool Tlandpca3dForm::computeresult(const Tmyarray& sel, int bootn, bool& bootreset, const std::function<void(int)>& progress)
{
  // Fewer than one landmark's three columns: nothing to show in three dimensions.
  if (sel.numcolumns < 3) {
    dialogs().error(QStringLiteral("At least 2 rows and 3 columns required"));
    return false;
  }
  landpca::Options o;
  o.groups = std::max(groupsCombo->currentIndex(), 0);
  o.missing = missingCombo->isEnabled() ? std::max(missingCombo->currentIndex(), 0) : 0;
  o.bootn = bootn;
  landpca::Result fresh;
  if (!landpca::compute(sel, o, fresh, bootreset, progress)) return false;
  res = std::move(fresh);
  return true;
}

void Tlandpca3dForm::drawresults()
{
  plotpoints();
  filloadtable();
}

void Tlandpca3dForm::filloadtable()
{
  if (!ready()) return;
  pca::filloadtable(Grid2->grid(), res.pc, *arr, false);
}

TarrayD Tlandpca3dForm::target() const
{
  return landscene3d::componenttarget(res.meanshape, res.pc, std::max(compoCombo->currentIndex(), 0) + 1,
                                      deformPage->scoreSpin->value(), deformPage->eigenvalCheck->isChecked());
}

void Tlandpca3dForm::plotpoints()
{
  if (!ready() || compoCombo->count() == 0) return;
  static const landlink3d::Links none;
  deformPage->plotpoints(res.pc.N / 3, res.meanshape, target(), activeworkbook() ? activeworkbook()->landmarkpolygons : none);
}

void Tlandpca3dForm::setsticksize()
{
  if (!ready() || compoCombo->count() == 0) return;
  deformPage->setsticksize(target());
}
