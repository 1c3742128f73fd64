/*
 * Rebuilds the layout of the base plot window into two tabs, one with the plot and its options and
 * one with the numbers. Both are fed from `iv`: readselection replaces it and fills the grid, and
 * columnsplot draws from it with the current check boxes, without reading the sheet again.
 */
#include "analyses/association/multiplepropForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>

#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TmultiplepropForm::TmultiplepropForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Multiple proportion CIs"))
{
  confidenceCheck = addcheck("confidenceCheck", QStringLiteral("95% confidence"), true);
  fenceCheck = addcheck("fenceCheck", QStringLiteral("Connecting line"), false);
  flipCheck = addcheck("flipCheck", QStringLiteral("Flip axes"), false);
  options()->addStretch();
  // Taken out of its old layout first, as a Qt widget belongs to one layout at a time.
  Panel1->layout()->removeWidget(graphsetButton);
  options()->addWidget(graphsetButton);

  // The plot with its options on one page, the numbers on the other.
  auto* all = qobject_cast<QBoxLayout*>(Layout1->layout());
  // takeAt hands the item over to the caller, hence the delete below. Deleting a layout does not
  // delete the widgets it arranged, so PaintBox1 and Panel2 can move to the new page.
  QLayoutItem* top = all->takeAt(0);
  if (QLayout* l = top->layout()) {
    l->removeWidget(PaintBox1);
    l->removeWidget(Panel2);
  }
  delete top;
  TabControl1 = named(new QTabWidget(Layout1), "TabControl1");
  TabItemPlot = named(new QWidget, "TabItemPlot");
  auto* plotpage = new QHBoxLayout(TabItemPlot);
  plotpage->setContentsMargins(0, 0, 0, 0);
  plotpage->addWidget(PaintBox1, 1);
  plotpage->addWidget(Panel2);
  TabControl1->addTab(TabItemPlot, QStringLiteral("Plot"));
  TabItemScores = named(new QWidget, "TabItemScores");
  auto* numberspage = new QVBoxLayout(TabItemScores);
  numberspage->setContentsMargins(0, 0, 0, 0);
  Grid1 = named(new ResultGrid(TabItemScores), "Grid1");
  Grid1->setFixed(1, 0);
  Grid1->setDefaultColumnWidth(103);
  Grid1->setSelectionMode(QAbstractItemView::NoSelection);
  numberspage->addWidget(Grid1);
  TabControl1->addTab(TabItemScores, QStringLiteral("Numbers"));
  all->insertWidget(0, TabControl1, 1);
  setpages(TabControl1);
}

bool TmultiplepropForm::readselection()
{
  if (!mainForm) return false;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return false;
  const QString message = multipleprop::check(*fresh);
  // On refusal the new array is freed before anything is replaced, so the held array, `iv` and the
  // grid stay as they were.
  if (!message.isEmpty()) {
    freearray(fresh);
    dialogs().error(message);
    return false;
  }
  holdarray(fresh);
  iv = multipleprop::intervals(*arr);
  multipleprop::filltable(Grid1->grid(), iv);
  return true;
}

void TmultiplepropForm::columnsplot()
{
  // Without a held array there is nothing in `iv` to draw.
  if (!arr) return;
  grcontextP g = graph();
  grclear(g);
  multipleprop::plot(g, iv, confidenceCheck->isChecked(), fenceCheck->isChecked(), flipCheck->isChecked());
  drawgraph();
}
