#include "analyses/timeseries/autocorrForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <new>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/dialogs.h"
#include "workbench/mainForm.h"

namespace {
template <class T>
T* named(T* w, const char* name)
{
  w->setObjectName(QString::fromLatin1(name));
  return w;
}
} // namespace

TautocorrForm::TautocorrForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Autocorrelation"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = named(new QTabWidget(Layout1), "PageControl1");
  outer->addWidget(PageControl1, 1);
  setpages(PageControl1);

  auto* plot = new QWidget(PageControl1);
  auto* prow = new QHBoxLayout(plot);
  PaintBox1 = named(new GraphView(plot), "PaintBox1");
  PaintBox1->setMinimumSize(419, 380);
  prow->addWidget(PaintBox1, 1);
  watchgraph(PaintBox1);
  auto* side = new QVBoxLayout;
  prow->addLayout(side);
  side->addWidget(new QLabel(QStringLiteral("Plot style"), plot));
  plotCombo = named(new QComboBox(plot), "plotCombo");
  plotCombo->addItems({QStringLiteral("Line"), QStringLiteral("Bars"), QStringLiteral("Points")});
  side->addWidget(plotCombo);
  confCheck = named(new QCheckBox(QStringLiteral("95% confidence"), plot), "confCheck");
  side->addWidget(confCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), plot), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);
  PageControl1->addTab(plot, QStringLiteral("Plot"));

  Grid1 = named(new ResultGrid(PageControl1), "Grid1");
  PageControl1->addTab(Grid1, QStringLiteral("Numbers"));

  auto* bottom = new QHBoxLayout;
  outer->addLayout(bottom);
  addstandardbuttons(bottom, CloseBtn | CopyBtn | PrintBtn | HelpBtn, QStringLiteral("qarnhelp/autocorr.htm"));
  bottom->addStretch(1);

  connect(plotCombo, &QComboBox::currentIndexChanged, this, &TautocorrForm::columnsplot);
  connect(confCheck, &QCheckBox::toggled, this, &TautocorrForm::columnsplot);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(600, 444);
}

void TautocorrForm::execute()
{
  err = 0;
  TcolumnsP fresh = nullptr;
  if (!mainForm || !mainForm->getcolumns(fresh)) return;
  // Every column passes the test before anything is computed.
  for (const Tcolumn* c : fresh->columnlist)
    if (autocorrelation::zerovariance(c->vec)) {
      dialogs().error(QStringLiteral("Zero variance in column"));
      err = 1;
      freecolumns(fresh);
      return;
    }
  try {
    res = autocorrelation::correlograms(*fresh);
  } catch (const std::bad_alloc&) {
    dialogs().error(QStringLiteral("Out of memory"));
    err = 1;
    freecolumns(fresh);
    return;
  }
  holdcolumns(fresh);
  computed = true;
  show();
  columnsplot();
  autocorrelation::filltable(Grid1->grid(), res);
}

void TautocorrForm::columnsplot()
{
  if (!computed) return;
  autocorrelation::columnsplot(PaintBox1->graph(), res,
                               static_cast<autocorrelation::PlotStyle>(std::max(plotCombo->currentIndex(), 0)),
                               confCheck->isChecked());
  PaintBox1->redraw();
}
