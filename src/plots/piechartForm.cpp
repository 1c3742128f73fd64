/*
 * Runs the pie chart window. readselection takes over a new set of columns, refills the list of
 * slices that can be moved out and fixes the picture's proportions; columnsplot then gathers the
 * controls into a PieChartOptions and has piechartplot rebuild the graph. The combo's order
 * carries meaning, since its index is passed on as the slice number.
 */
#include "plots/piechartForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>

#include "plots/piechart.h"
#include "widgets/GraphView.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TpiechartForm::TpiechartForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Pie chart"))
{
  keepgraph = true;
  PaintBox1->resize(385, 405);
  // The column names keep clear of the pies at the picture's size.
  rebuildonresize();
  rowlabelsCheck = addcheck("rowlabelsCheck", QStringLiteral("Row labels"), false);
  doughCheck = addcheck("doughCheck", QStringLiteral("Doughnut"), false);
  explodeCheck = addcheck("explodeCheck", QStringLiteral("Explode all"), false);
  explodeCombo = addcombo("explodeCombo", QStringLiteral("Explode one"), {QStringLiteral("None")});
  connect(explodeCombo, &QComboBox::currentIndexChanged, this, [this] {
    if (hasselection()) columnsplot();
  });
  legendCheck = addcheck("legendCheck", QStringLiteral("Legend"), true);
  options()->addStretch();
}

void TpiechartForm::initgraph(grcontextP grc)
{
  grc->axes = false;
  grc->frame = false;
}

bool TpiechartForm::readselection()
{
  if (!mainForm) return false;
  TcolumnsP fresh = nullptr;
  if (!mainForm->getcolumns(fresh)) return false;
  const QString refusal = piechartcheck(*fresh);
  if (!refusal.isEmpty()) {
    freecolumns(fresh);
    dialogs().error(refusal);
    return false;
  }
  // The columns must be held before the steps below, which read them through the columns member.
  holdcolumns(fresh);
  // Filling the combo must not draw before the new graph exists.
  const QSignalBlocker quiet(explodeCombo);
  explodeCombo->clear();
  explodeCombo->addItem(QStringLiteral("None"));
  // "None" sits at index 0, so index i is record row i, the numbering explodeone uses. The first
  // column's nall sets the length of the list.
  if (!columns->columnlist.empty())
    for (int i = 1; i <= columns->columnlist[0]->nall; ++i) explodeCombo->addItem(columns->rownames.value(i - 1));
  explodeCombo->setCurrentIndex(0);
  // Two columns give 360 / 760, a picture a little under half as high as wide.
  keepaspect(piechartaspect(static_cast<int>(columns->columnlist.size())));
  return true;
}

void TpiechartForm::columnsplot()
{
  if (!columns) return;
  PieChartOptions o;
  o.rowlabels = rowlabelsCheck->isChecked();
  o.doughnut = doughCheck->isChecked();
  o.explodeall = explodeCheck->isChecked();
  // A combo without a current item reports -1, which becomes 0 for no slice.
  o.explodeone = std::max(explodeCombo->currentIndex(), 0);
  o.legend = legendCheck->isChecked();
  piechartplot(graph(), *columns, o);
  drawgraph();
}
