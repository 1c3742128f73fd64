#include "analyses/curvefit/deboorForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

#include "numerics/hooks.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TdeboorForm::TdeboorForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Smoothing spline"));
  auto* outer = new QHBoxLayout(Layout1);
  auto* side = new QVBoxLayout;
  outer->addLayout(side);
  auto* form = new QFormLayout;
  side->addLayout(form);
  smoothEdit = named(new QLineEdit(QStringLiteral("1"), Layout1), "smoothEdit");
  form->addRow(QStringLiteral("Smooth:"), smoothEdit);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  monotoneCheck = named(new QCheckBox(QStringLiteral("Monotone optimizatn"), Layout1), "monotoneCheck");
  crossvalButton = named(new QPushButton(QStringLiteral("Optimize smoothing"), Layout1), "crossvalButton");
  bootstrapButton = named(new QPushButton(QStringLiteral("Bootstrap"), Layout1), "bootstrapButton");
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels"), Layout1), "labelsCheck");
  pointsCheck = named(new QCheckBox(QStringLiteral("Data points"), Layout1), "pointsCheck");
  pointsCheck->setChecked(true);
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes"), Layout1), "flipCheck");
  errorbarCheck = named(new QCheckBox(QStringLiteral("Data error bars"), Layout1), "errorbarCheck");
  confCheck = named(new QCheckBox(QStringLiteral("95% confidence"), Layout1), "confCheck");
  confCheck->setEnabled(false);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  for (QWidget* w : std::initializer_list<QWidget*>{computeButton, monotoneCheck, crossvalButton, bootstrapButton,
                                                    labelsCheck, pointsCheck, flipCheck, errorbarCheck, confCheck,
                                                    graphsetButton})
    side->addWidget(w);
  side->addStretch(1);
  ProgressBar1 = addprogressbar(side);
  auto* buttons = new QHBoxLayout;
  side->addLayout(buttons);
  addstandardbuttons(buttons, CloseBtn | CopyBtn | PrintBtn);
  // While the bootstrap pumps events no control may start a second fit inside it.
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{closeButton, bootstrapButton, computeButton,
                                                                    crossvalButton, monotoneCheck})
    addstartbutton(b);

  PageControl1 = addtabs(outer, "PageControl1");
  PaintBox1 = named(new GraphView(PageControl1), "PaintBox1");
  PaintBox1->setMinimumSize(381, 345);
  watchgraph(PaintBox1);
  PageControl1->addTab(PaintBox1, QStringLiteral("Plot"));
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setFixed(1, 1);
  Grid1->setFixedColumnWidths({100});
  PageControl1->addTab(Grid1, QStringLiteral("Given points"));
  Grid2 = named(new ResultGrid(PageControl1), "Grid2");
  Grid2->setFixed(1, 0);
  PageControl1->addTab(Grid2, QStringLiteral("Interpolations"));

  connect(computeButton, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const double f = QLocale().toDouble(smoothEdit->text().trimmed(), &ok);
    if (ok && std::isfinite(f)) agterbergSF = f;
    compute();
  });
  connect(crossvalButton, &QPushButton::clicked, this, [this] { crossvalButtonClick(); });
  connect(bootstrapButton, &QPushButton::clicked, this, [this] { bootstrapButtonClick(); });
  for (QCheckBox* c : {labelsCheck, pointsCheck, flipCheck, errorbarCheck, confCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(820, 520);
}

void TdeboorForm::execute()
{
  if (computing()) return;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  deboor::Data d;
  if (!deboor::readdata(*fresh, d)) {
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  dat = std::move(d);
  hasboot = false;
  valid = false;
  confCheck->setEnabled(false);
  agterbergSF = 1;
  smoothEdit->setText(QStringLiteral("1"));
  if (dat.ncols < 3) errorbarCheck->setChecked(false);
  errorbarCheck->setEnabled(dat.ncols >= 3);
  monotoneCheck->setEnabled(dat.npointsred > 2);
  crossvalButton->setEnabled(dat.npointsred > 2);
  gasdev.reset();
  if (compute()) show();
}

bool TdeboorForm::compute()
{
  RunGuard guard(this);
  if (!guard || !columns || dat.npoints < 2) return false;
  deboor::Fit f;
  if (!deboor::fit(spline, dat, agterbergSF, f)) {
    // An unfinished search leaves work values, not a spline: nothing of it is shown.
    dialogs().error(QStringLiteral("The smoothing did not converge"));
    return false;
  }
  shown = std::move(f);
  valid = true;
  columnsplot();
  fillgrid();
  return true;
}

void TdeboorForm::crossvalButtonClick()
{
  {
    RunGuard guard(this);
    if (!guard || !columns) return;
    agterbergSF = spline.crossvalidate(dat.xred, dat.yred, dat.dyred, dat.npointsred, monotoneCheck->isChecked());
    smoothEdit->setText(QLocale().toString(agterbergSF, 'g', 15));
  }
  compute();
}

void TdeboorForm::bootstrapButtonClick()
{
  {
    RunGuard guard(this);
    if (!guard || !columns) return;
    BusyScope busyscope(this);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    deboor::Boot b;
    const bool ok = deboor::bootstrap(spline, dat, monotoneCheck->isChecked(), gasdev, b, [this](int r) {
      ProgressBar1->setValue((r - 1) * 100 / deboor::kBootReplicates);
      pumpevents();
    });
    ProgressBar1->hide();
    if (ok) {
      limits = std::move(b);
      hasboot = true;
      confCheck->setEnabled(true);
    } else {
      hasboot = false;
      dialogs().error(QStringLiteral("Bootstrapping failed"));
    }
  }
  compute();
}

void TdeboorForm::columnsplot()
{
  if (!valid || !columns) return;
  deboor::PlotOptions o;
  o.points = pointsCheck->isChecked();
  o.labels = labelsCheck->isChecked();
  o.flip = flipCheck->isChecked();
  o.errorbars = errorbarCheck->isChecked();
  o.band = confCheck->isChecked();
  deboor::plot(PaintBox1->graph(), spline, *columns, dat, shown, hasboot ? &limits : nullptr, o);
  PaintBox1->redraw();
}

void TdeboorForm::fillgrid()
{
  if (!valid || !columns) return;
  deboor::fillgrids(Grid1->grid(), Grid2->grid(), *columns, dat, shown, hasboot ? &limits : nullptr);
}
