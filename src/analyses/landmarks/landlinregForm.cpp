#include "analyses/landmarks/landlinregForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>

#include "analyses/landmarks/landpca.h"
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

TlandlinregForm::TlandlinregForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Landmarks linear regression"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  // Plot.
  auto* side1 = new QVBoxLayout;
  side1->addWidget(new QLabel(QStringLiteral("Variate")));
  varCombo = named(new QComboBox, "varCombo");
  side1->addWidget(varCombo);
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels")), "labelsCheck");
  side1->addWidget(labelsCheck);
  auto* values = new QGridLayout;
  int row = 0;
  auto value = [&](const char* caption, const char* name) {
    values->addWidget(new QLabel(QString::fromLatin1(caption)), row, 0);
    auto* l = named(new QLabel(QStringLiteral("-")), name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    values->addWidget(l, row++, 1);
    return l;
  };
  slopeLabel = value("Slope a:", "slopeLabel");
  interceptLabel = value("Intercept b:", "interceptLabel");
  errslopeLabel = value("Stderr a:", "errslopeLabel");
  errinterceptLabel = value("Stderr b:", "errinterceptLabel");
  rLabel = value("r:", "rLabel");
  pLabel = value("p(uncorr.):", "pLabel");
  side1->addLayout(values);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton");
  side1->addWidget(graphsetButton);
  side1->addStretch(1);
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 346), side1);

  // Statistics.
  stat_HTMLText = named(new ReportView(PageControl1), "stat_HTMLText");
  PageControl1->addTab(stat_HTMLText, QStringLiteral("Statistics"));

  // Numbers.
  auto* numbers = new QWidget(PageControl1);
  auto* nl = new QVBoxLayout(numbers);
  gridCombo = named(new QComboBox(numbers), "gridCombo");
  gridCombo->addItems({QStringLiteral("Slopes and intercepts"), QStringLiteral("Residuals"), QStringLiteral("Predictions")});
  nl->addWidget(gridCombo);
  Grid1 = named(new ResultGrid(numbers), "Grid1");
  nl->addWidget(Grid1, 1);
  PageControl1->addTab(numbers, QStringLiteral("Numbers"));

  // Deformations.
  auto* side2 = new QVBoxLayout;
  auto check = [&](const char* name, const char* caption, bool on) {
    auto* c = named(new QCheckBox(QString::fromLatin1(caption)), name);
    c->setChecked(on);
    side2->addWidget(c);
    return c;
  };
  vectorCheck = check("vectorCheck", "Vectors", true);
  splineCheck = check("splineCheck", "Grid (relative warp)", true);
  jacobiCheck = check("jacobiCheck", "Expansion factors", false);
  linkCheck = check("linkCheck", "Links", true);
  side2->addWidget(new QLabel(QStringLiteral("Grid lines")));
  gridlinesSpin = named(new QSpinBox, "gridlinesSpin");
  gridlinesSpin->setRange(4, 50);
  gridlinesSpin->setValue(20);
  side2->addWidget(gridlinesSpin);
  indvarLabel = named(new QLabel(QStringLiteral("-")), "indvarLabel");
  side2->addWidget(indvarLabel);
  scoreSpin = named(new QDoubleSpinBox, "scoreSpin");
  scoreSpin->setDecimals(3);
  side2->addWidget(scoreSpin);
  graphsetButton2 = named(new QPushButton(QStringLiteral("Graph settings")), "graphsetButton2");
  side2->addWidget(graphsetButton2);
  side2->addStretch(1);
  PaintBox2 = addgraphpage(PageControl1, QStringLiteral("Deformations"), "PaintBox2", QSize(381, 346), side2);

  auto* bottom = addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);
  addbusyindicator(bottom, QStringLiteral("AniIndicator1"));
  addstartbutton(closeButton);

  PaintBox1->graph()->axes = true;
  grcontextP g2 = PaintBox2->graph();
  g2->axes = false;
  g2->frame = false;
  g2->colorscheme = 0;

  auto redraw1 = [this] {
    if (havecomputed) columnsplot();
  };
  auto redraw2 = [this] {
    if (havecomputed) columnsplot2();
  };
  connect(varCombo, &QComboBox::currentIndexChanged, this, redraw1);
  connect(labelsCheck, &QCheckBox::toggled, this, redraw1);
  for (QCheckBox* c : {vectorCheck, splineCheck, jacobiCheck, linkCheck})
    connect(c, &QCheckBox::toggled, this, redraw2);
  connect(gridlinesSpin, &QSpinBox::valueChanged, this, redraw2);
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, redraw2);
  connect(gridCombo, &QComboBox::currentIndexChanged, this, [this] { filltable(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox1);
  });
  connect(graphsetButton2, &QPushButton::clicked, this, [this] {
    if (havecomputed) graphsettings(PaintBox2);
  });
  resize(680, 500);
}

void TlandlinregForm::execute()
{
  // The computation lets events run: the menu cannot start another one over it.
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  const QString why = landlinreg::checkshape(fresh->numrows, fresh->numcolumns, 2);
  if (!why.isEmpty()) {
    dialogs().error(why);
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  {
    const QSignalBlocker quiet(varCombo);
    varCombo->clear();
    for (int j = 2; j <= arr->numcolumns; ++j) varCombo->addItem(j - 1 < arr->colnames.size() ? arr->colnames[j - 1] : QString());
    varCombo->setCurrentIndex(0);
  }
  indvarLabel->setText(arr->colnames.isEmpty() ? QString() : arr->colnames[0]);
  show();
  if (!compute()) hide();
}

bool TlandlinregForm::compute()
{
  if (!arr) return false;
  RunGuard guard(this);
  if (!guard) return false;
  landlinreg::Result fresh;
  {
    BusyScope busy(this);
    pumpevents();
    if (!landlinreg::compute(*arr, fresh, [] { pumpevents(); })) {
      havecomputed = false;
      return false;
    }
  }
  res = std::move(fresh);
  double lo = 0, hi = 0, m = 0, step = 0;
  landlinreg::scorerange(res, lo, hi, m, step);
  {
    const QSignalBlocker quiet(scoreSpin);
    scoreSpin->setRange(lo, hi);
    scoreSpin->setSingleStep(step);
    scoreSpin->setValue(m);
  }
  first = true;
  havecomputed = true;
  columnsplot();
  columnsplot2();
  filltable();
  stat_HTMLText->setReport(landlinreg::report(res));
  return true;
}

void TlandlinregForm::columnsplot()
{
  if (!havecomputed || !arr) return;
  const int j = std::clamp(varCombo->currentIndex() + 1, 1, res.p);
  slopeLabel->setText(g5(res.slopes[j]));
  interceptLabel->setText(g5(res.intercepts[j]));
  errslopeLabel->setText(g5(res.errslopes[j]));
  errinterceptLabel->setText(g5(res.errintercepts[j]));
  rLabel->setText(g5(res.rs[j]));
  pLabel->setText(g5(res.ps[j]));
  linmultivar::columnsplot(PaintBox1->graph(), *arr, res.fit, j, labelsCheck->isChecked());
  PaintBox1->redraw();
}

void TlandlinregForm::columnsplot2()
{
  jacobiCheck->setEnabled(splineCheck->isChecked());
  gridlinesSpin->setEnabled(splineCheck->isChecked());
  if (!havecomputed) return;
  // The predicted shape is the middle shape moved along the slopes: one component whose score
  // is the distance of the value from the middle.
  landpca::Result shape;
  shape.meanshape = res.meanshape;
  shape.pc.N = res.p;
  shape.pc.K = 1;
  shape.pc.d = newvector(1);
  shape.pc.V = newmatrix(res.p, 1);
  for (int j = 1; j <= res.p; ++j) shape.pc.V[j][1] = res.slopes[j];
  double lo = 0, hi = 0, m = 0, step = 0;
  landlinreg::scorerange(res, lo, hi, m, step);
  landpca::DeformOptions o;
  o.component = 1;
  o.score = scoreSpin->value() - m;
  o.vectors = vectorCheck->isChecked();
  o.grid = splineCheck->isChecked();
  o.jacobian = jacobiCheck->isChecked();
  o.links = linkCheck->isChecked();
  o.gridlines = gridlinesSpin->value();
  bool fixed = !first;
  static const landlink3d::Links none;
  const Workbook* book = activeworkbook();
  landpca::deformationplot(PaintBox2->graph(), shape, book ? book->landmarkpolygons : none, o, fixed, xstart, xend,
                           ystart, yend);
  if (o.grid) first = !fixed;
  PaintBox2->redraw();
}

void TlandlinregForm::filltable()
{
  if (!havecomputed || !arr) return;
  linmultivar::filltable(Grid1->grid(), *arr, res.fit, std::max(gridCombo->currentIndex(), 0));
}
