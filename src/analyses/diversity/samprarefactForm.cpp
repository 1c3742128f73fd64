/*
 * Shows a sample rarefaction curve as a plot and as a table. A run takes the selection from the
 * sheet, stores the curve in res and fills both views from it. Toggling the band or choosing
 * another sigma column refreshes one view from res without computing again. Until a first run has
 * set the computed flag, the view methods and the graph settings button do nothing.
 */
#include "analyses/diversity/samprarefactForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TsamprarefactForm::TsamprarefactForm(QWidget* owner) : AnalysisForm(owner)
{
  setWindowTitle(QStringLiteral("Sample rarefaction"));
  auto* outer = new QVBoxLayout(Layout1);
  PageControl1 = addtabs(outer, "PageControl1");

  auto* side = new QVBoxLayout;
  PaintBox1 = addgraphpage(PageControl1, QStringLiteral("Plot"), "PaintBox1", QSize(381, 345), side);
  confCheck = named(new QCheckBox(QStringLiteral("95% confidence"), Layout1), "confCheck");
  confCheck->setChecked(true);
  side->addWidget(confCheck);
  graphsetButton = named(new QPushButton(QStringLiteral("Graph settings"), Layout1), "graphsetButton");
  side->addWidget(graphsetButton);
  side->addStretch(1);

  auto* numbers = named(new QWidget(PageControl1), "TabItemNumbers");
  auto* ncol = new QVBoxLayout(numbers);
  gridCombo = named(new QComboBox(numbers), "gridCombo");
  // The position of an item is the gridmode passed to samprarefact::fillgrid (0 one sigma, 1 two
  // sigma, 2 none), so the order must not change.
  gridCombo->addItems({QStringLiteral("One-sigma"), QStringLiteral("Two-sigma"), QStringLiteral("None")});
  ncol->addWidget(gridCombo, 0, Qt::AlignLeft);
  Grid1 = named(new ResultGrid(numbers), "Grid1");
  ncol->addWidget(Grid1, 1);
  PageControl1->addTab(numbers, QStringLiteral("Numbers"));

  addbuttonrow(outer, CloseBtn | CopyBtn | PrintBtn);

  connect(confCheck, &QCheckBox::toggled, this, &TsamprarefactForm::columnsplot);
  connect(gridCombo, &QComboBox::currentIndexChanged, this, &TsamprarefactForm::fillgrid);
  connect(graphsetButton, &QPushButton::clicked, this, [this] {
    if (computed) graphsettings(PaintBox1);
  });
  resize(600, 430);
}

void TsamprarefactForm::execute()
{
  TmyarrayP fresh = nullptr;
  if (!mainForm || !mainForm->getarray(fresh, false)) return;
  // Refused before holdarray is reached, so the curve on view stays; fresh still belongs to this
  // method and has to be freed.
  if (fresh->numrows < 2 || fresh->numcolumns < 2) {
    dialogs().error(QStringLiteral("Need at least two rows (taxa) and two columns (samples)"));
    freearray(fresh);
    return;
  }
  holdarray(fresh);
  compute();
  show();
}

void TsamprarefactForm::compute()
{
  if (!arr) return;
  res = samprarefact::compute(arr->arr, arr->numrows, arr->numcolumns);
  // Must be set before the two calls below, which return at once while it is false.
  computed = true;
  columnsplot();
  fillgrid();
}

void TsamprarefactForm::fillgrid()
{
  if (!computed) return;
  // currentIndex is -1 when no item is chosen; that falls back to 0, one sigma.
  samprarefact::fillgrid(Grid1->grid(), res, std::max(gridCombo->currentIndex(), 0));
}

void TsamprarefactForm::columnsplot()
{
  if (!computed) return;
  samprarefact::columnsplot(PaintBox1->graph(), res, confCheck->isChecked());
  PaintBox1->redraw();
}
