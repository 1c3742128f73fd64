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
#include "widgets/sheethost.h"

TautocorrForm::TautocorrForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Autocorrelation"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(419, 380), side);
  plotCombo = addplotstyle(side);
  confCheck = named(new QCheckBox(QStringLiteral("95% confidence"), Layout1), "confCheck");
  side->addWidget(confCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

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
  if (!numericcolumns(*fresh)) {
    err = 1;
    freecolumns(fresh);
    return;
  }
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
