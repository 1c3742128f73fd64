#include "analyses/landmarks/landlinreg3dForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

#include "analyses/landmarks/landscene3dForm.h"
#include "graphics/grcontext.h"
#include "numerics/hooks.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"
#include "workbench/workbook.h"

namespace {
QString g5(double v) { return QString::fromStdString(formatgeneral(v, 5)); }
} // namespace

Tlandlinreg3dForm::Tlandlinreg3dForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Landmarks linear regression"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  // Plot.
  auto* side = new QVBoxLayout;
  side->addWidget(new QLabel(QStringLiteral("Variate")));
  varCombo = named(new QComboBox, "varCombo");
  side->addWidget(varCombo);
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels")), "labelsCheck");
  side->addWidget(labelsCheck);
  auto value = [&](const char* caption, const char* name) {
    side->addWidget(new QLabel(QString::fromUtf8(caption)));
    auto* l = named(new QLabel(QStringLiteral("-")), name);
    side->addWidget(l);
    return l;
  };
  slopeLabel = value("Slope a:", "slopeLabel");
  interceptLabel = value("Intercept b:", "interceptLabel");
  errslopeLabel = value("Stderr a:", "errslopeLabel");
  errinterceptLabel = value("Stderr b:", "errinterceptLabel");
  rLabel = value("r:", "rLabel");
  pLabel = value("p(uncorr.):", "pLabel");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 346), side);
  PaintBox1->graph()->axes = true;

  // Statistics, Numbers, Deformations.
  stat_HTMLText = named(new ReportView(PageControl1), "stat_HTMLText");
  PageControl1->addTab(stat_HTMLText, QStringLiteral("Statistics"));
  auto* numbers = new QWidget(PageControl1);
  auto* nbox = new QVBoxLayout(numbers);
  gridCombo = named(new QComboBox(numbers), "gridCombo");
  gridCombo->addItems({QStringLiteral("Slopes and intercepts"), QStringLiteral("Residuals"), QStringLiteral("Predictions")});
  nbox->addWidget(gridCombo);
  Grid1 = named(new ResultGrid(numbers), "Grid1");
  nbox->addWidget(Grid1, 1);
  PageControl1->addTab(numbers, QStringLiteral("Numbers"));
  deformPage = new LandScene3DPage(PageControl1, false);
  deformPage->setObjectName(QStringLiteral("deformPage"));
  deformPage->bluespheres = true;
  PageControl1->addTab(deformPage, QStringLiteral("Deformations"));

  auto* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  AniIndicator1 = named(new QProgressBar(Layout1), "AniIndicator1");
  AniIndicator1->setRange(0, 0);
  AniIndicator1->setTextVisible(false);
  AniIndicator1->setMaximumWidth(80);
  AniIndicator1->hide();
  bottom->addWidget(AniIndicator1);
  addstartbutton(closeButton);

  connect(varCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (havecomputed) columnsplot();
  });
  connect(labelsCheck, &QCheckBox::toggled, this, [this] {
    if (havecomputed) columnsplot();
  });
  connect(gridCombo, &QComboBox::currentIndexChanged, this, [this] { filltable(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox1);
  });
  connect(deformPage, &LandScene3DPage::moved, this, [this] { setsticksize(); });
  deformPage->takeovercopy(this, copyButton, PageControl1);
  resize(640, 520);
}

void Tlandlinreg3dForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  const QString refusal = landlinreg::checkshape(fresh->numrows, fresh->numcolumns, 3);
  // A column without values is refused before the selection replaces the held one.
  TarrayDD fill;
  if (!refusal.isEmpty() || !landlinreg::fillmeans(*fresh, fill)) {
    if (!refusal.isEmpty()) dialogs().error(refusal);
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  {
    const QSignalBlocker quiet(varCombo);
    varCombo->clear();
    for (int j = 1; j < arr->numcolumns; ++j) varCombo->addItem(arr->colnames.value(j));
    varCombo->setCurrentIndex(0);
  }
  deformPage->indvarLabel->setText(arr->colnames.value(0));
  show();
  compute();
  if (error) hide();
}

void Tlandlinreg3dForm::compute()
{
  RunGuard guard(this);
  if (!guard || !arr) return;
  error = false;
  landlinreg::Result fresh;
  bool ok = false;
  {
    BusyScope busyscope(this);
    AniIndicator1->show();
    pumpevents();
    ok = landlinreg::compute(*arr, fresh, [] { pumpevents(); });
    AniIndicator1->hide();
  }
  if (!ok) {
    // The held selection is the new one: nothing may draw from the earlier results any more.
    error = true;
    havecomputed = false;
    return;
  }
  res = std::move(fresh);
  // The value control from the middle of x, two ranges either side; the scene is built there.
  double lo = 0, hi = 0, middle = 0, step = 0;
  landlinreg::scorerange(res, lo, hi, middle, step);
  {
    const QSignalBlocker quiet(deformPage->scoreSpin);
    deformPage->scoreSpin->setRange(lo, hi);
    deformPage->scoreSpin->setSingleStep(step);
    deformPage->scoreSpin->setValue(middle);
  }
  havecomputed = true;
  columnsplot();
  plotpoints();
  filltable();
  stat_HTMLText->setReport(landlinreg::report(res));
}

void Tlandlinreg3dForm::columnsplot()
{
  if (!havecomputed || !arr) return;
  const int j = std::clamp(varCombo->currentIndex() + 1, 1, res.p);
  slopeLabel->setText(g5(res.slopes[std::size_t(j)]));
  interceptLabel->setText(g5(res.intercepts[std::size_t(j)]));
  errslopeLabel->setText(g5(res.errslopes[std::size_t(j)]));
  errinterceptLabel->setText(g5(res.errintercepts[std::size_t(j)]));
  rLabel->setText(g5(res.rs[std::size_t(j)]));
  pLabel->setText(g5(res.ps[std::size_t(j)]));
  linmultivar::columnsplot(PaintBox1->graph(), *arr, res.fit, j, labelsCheck->isChecked());
  PaintBox1->redraw();
}

void Tlandlinreg3dForm::filltable()
{
  if (!havecomputed || !arr) return;
  linmultivar::filltable(Grid1->grid(), *arr, res.fit, std::max(gridCombo->currentIndex(), 0));
}

void Tlandlinreg3dForm::plotpoints()
{
  if (!havecomputed) return;
  static const landlink3d::Links none;
  deformPage->plotpoints(res.p / 3, res.meanshape, landlinreg::predict(res, deformPage->scoreSpin->value()),
                         activeworkbook() ? activeworkbook()->landmarkpolygons : none);
}

void Tlandlinreg3dForm::setsticksize()
{
  // Before a first computation there is no scene to move.
  if (!havecomputed) return;
  deformPage->setsticksize(landlinreg::predict(res, deformPage->scoreSpin->value()));
}
