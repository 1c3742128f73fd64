/*
 * Takes a selection of three-coordinate landmarks, runs the shared regression on it in the
 * background and shows the predicted configuration as a 3-D scene. After a successful run
 * published sets the value control to the middle of x and draws the results. From then on the
 * page's moved signal leads to setsticksize, which predicts a new shape from the stored result
 * without running the regression again.
 */
#include "analyses/landmarks/landlinreg3dForm.h"

#include <QBoxLayout>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>

#include "analyses/landmarks/landscene3dForm.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/reportmarkup.h"
#include "workbench/workbook.h"

Tlandlinreg3dForm::Tlandlinreg3dForm(QWidget* owner) : LandLinregBaseForm(owner)
{
  deformPage = new LandScene3DPage(PageControl1, false);
  deformPage->setObjectName(QStringLiteral("deformPage"));
  deformPage->bluespheres = true;
  PageControl1->addTab(deformPage, QStringLiteral("Deformations"));

  addbuttons();

  connect(deformPage, &LandScene3DPage::moved, this, [this] { setsticksize(); });
  deformPage->takeovercopy(this, copyButton, PageControl1);
  resize(640, 520);
}

void Tlandlinreg3dForm::execute()
{
  // The column names shown by published come from arr, so the held selection must not be replaced
  // while a run on it is under way.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  const QString refusal = landlinreg::checkshape(fresh->numrows, fresh->numcolumns, 3);
  // A column without values is refused before the selection replaces the held one.
  TarrayDD fill;
  if (!refusal.isEmpty() || !landlinreg::fillmeans(*fresh, fill)) {
    // fillmeans has shown its own dialog by now, so a message is due here just for a wrong shape.
    if (!refusal.isEmpty()) dialogs().error(refusal);
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  compute();
}

bool Tlandlinreg3dForm::compute() { return startregression(); }

void Tlandlinreg3dForm::published()
{
  deformPage->indvarLabel->setText(onelinetext(arr->colnames.value(0)));
  // The value control from the middle of x, two ranges either side; the scene is built there.
  double lo = 0, hi = 0, middle = 0, step = 0;
  int decimals = 3;
  landlinreg::scorerange(res, lo, hi, middle, step, decimals);
  {
    // Decimals, range and value can each change the control's value; unblocked, that could move
    // the scene while shownmiddle still belongs to the previous run.
    const QSignalBlocker quiet(deformPage->scoreSpin);
    deformPage->scoreSpin->setDecimals(decimals);
    deformPage->scoreSpin->setRange(lo, hi);
    deformPage->scoreSpin->setSingleStep(step);
    deformPage->scoreSpin->setValue(middle);
    // Read back because the control rounds: a middle of 2.34567 at three decimals is held as
    // 2.346, and valueat measures steps from that.
    shownmiddle = deformPage->scoreSpin->value();
  }
  showresults();
  plotpoints();
}

void Tlandlinreg3dForm::plotpoints()
{
  if (!havecomputed) return;
  static const landlink3d::Links none;
  deformPage->plotpoints(res.p / 3, res.meanshape,
                         landlinreg::predict(res, landlinreg::valueat(res, deformPage->scoreSpin->value(), shownmiddle)),
                         activeworkbook() ? activeworkbook()->landmarkpolygons : none);
}

void Tlandlinreg3dForm::setsticksize()
{
  // Before a first computation there is no scene to move.
  if (!havecomputed) return;
  deformPage->setsticksize(landlinreg::predict(res, landlinreg::valueat(res, deformPage->scoreSpin->value(), shownmiddle)));
}
