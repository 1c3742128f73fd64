#include "analyses/curvefit/loessForm.h"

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

TloessForm::TloessForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("LOESS smoothing"));
  auto* outer = new QHBoxLayout(Layout1);
  auto* side = new QVBoxLayout;
  outer->addLayout(side);
  auto* form = new QFormLayout;
  side->addLayout(form);
  smoothEdit = named(new QLineEdit(Layout1), "smoothEdit");
  form->addRow(QStringLiteral("Smoothing factor:"), smoothEdit);
  computeButton = named(new QPushButton(QStringLiteral("Compute"), Layout1), "computeButton");
  bootCheck = named(new QCheckBox(QStringLiteral("Bootstrap"), Layout1), "bootCheck");
  pointsCheck = named(new QCheckBox(QStringLiteral("Data points"), Layout1), "pointsCheck");
  pointsCheck->setChecked(true);
  labelsCheck = named(new QCheckBox(QStringLiteral("Labels"), Layout1), "labelsCheck");
  flipCheck = named(new QCheckBox(QStringLiteral("Flip axes"), Layout1), "flipCheck");
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  for (QWidget* w : {static_cast<QWidget*>(computeButton), static_cast<QWidget*>(bootCheck),
                     static_cast<QWidget*>(pointsCheck), static_cast<QWidget*>(labelsCheck),
                     static_cast<QWidget*>(flipCheck), static_cast<QWidget*>(graphsetButton)})
    side->addWidget(w);
  side->addStretch(1);
  ProgressBar1 = addprogressbar(side);
  auto* buttons = new QHBoxLayout;
  side->addLayout(buttons);
  addstandardbuttons(buttons, CloseBtn | CopyBtn | PrintBtn);
  addstartbutton(closeButton);
  addstartbutton(computeButton);
  // Options stay locked while the bootstrap pumps events, so none starts a second run.
  addstartbutton(bootCheck);

  PageControl1 = addtabs(outer, "PageControl1");
  PaintBox1 = named(new GraphView(PageControl1), "PaintBox1");
  PaintBox1->setMinimumSize(381, 345);
  watchgraph(PaintBox1);
  PageControl1->addTab(PaintBox1, QStringLiteral("Plot"));
  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  Grid1->setFixed(1, 1);
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));

  connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
  connect(bootCheck, &QCheckBox::toggled, this, [this] { compute(); });
  for (QCheckBox* c : {pointsCheck, labelsCheck, flipCheck})
    connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
  connect(graphsetButton, &QPushButton::clicked, this, [this] { graphsettings(PaintBox1); });
  resize(760, 480);
}

void TloessForm::execute()
{
  if (computing()) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  loess::Pairs p;
  if (!loess::readpairs(*fresh, p)) {
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  data = std::move(p);
  fit = loess::Smooth{};
  valid = false;
  smoothfact = 0.2;
  smoothEdit->setText(QLocale().toString(smoothfact, 'g', 15));
  compute();
  show();
}

void TloessForm::compute()
{
  RunGuard guard(this);
  if (!guard || !arr || data.nomiss < 1) return;
  bool ok = false;
  const double f = QLocale().toDouble(smoothEdit->text().trimmed(), &ok);
  if (ok && std::isfinite(f)) smoothfact = f;
  loess::Smooth s = loess::smooth(data, smoothfact);
  if (bootCheck->isChecked()) {
    BusyScope busyscope(this);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    loess::bootstrap(data, smoothfact, s, [this](int r) {
      ProgressBar1->setValue((100 * r - 100) / 999);
      pumpevents();
    });
    ProgressBar1->hide();
  }
  fit = std::move(s);
  valid = true;
  columnsplot();
  fillgrid();
}

void TloessForm::columnsplot()
{
  if (!valid || !arr) return;
  loess::plot(PaintBox1->graph(), *arr, data, fit, pointsCheck->isChecked(), labelsCheck->isChecked(),
              flipCheck->isChecked());
  PaintBox1->redraw();
}

void TloessForm::fillgrid()
{
  if (!valid || !arr) return;
  loess::fillgrid(Grid1->grid(), *arr, data, fit);
}
