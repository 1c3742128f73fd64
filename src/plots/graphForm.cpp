/*
 * Shows the selection as series, taken either from its columns or from its rows. readselection
 * stores the same selection twice, as columns and as a matrix, because graphplot uses the first
 * for column series and the second for row series. columnsplot gathers the options and leaves the
 * building to buildgraph, which receives copies of the data.
 */
#include "plots/graphForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>
#include <memory>

#include "plots/graphplot.h"
#include "widgets/GraphView.h"
#include "widgets/sheethost.h"

TgraphForm::TgraphForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Graph"))
{
  typeComboBox = addcombo("typeComboBox", QStringLiteral("Plot style"),
                          {QStringLiteral("Line"), QStringLiteral("Points"), QStringLiteral("Line+points"),
                           QStringLiteral("Barchart"), QStringLiteral("Steps"), QStringLiteral("Stems")});
  connect(typeComboBox, &QComboBox::currentIndexChanged, this, &TgraphForm::typeComboBoxChange);
  silhouetteCheck = addcheck("silhouetteCheck", QStringLiteral("Silhouette"), false);
  logCheck = addcheck("logCheck", QStringLiteral("Log Y"), false);
  avgCheck = addcheck("avgCheck", QStringLiteral("3-point average"), false);
  xlabelsCheck = addcheck("xlabelsCheck", QStringLiteral("Row labels"), false);
  flipCheck = addcheck("flipCheck", QStringLiteral("Flip axes"), false);
  rowsCheck = addcheck("rowsCheck", QStringLiteral("Plot rows"), false);
  options()->addStretch();
  graphintask = true;
  addbusyindicator(qobject_cast<QBoxLayout*>(Panel1->layout()), QStringLiteral("ProgressBar1"));
}

// Only the columns are required. Without a matrix columnsplot passes a null table, and graphplot
// then leaves a plot of rows empty.
bool TgraphForm::readselection()
{
  if (!mainForm) return false;
  TcolumnsP newcolumns = nullptr;
  if (!mainForm->getcolumns(newcolumns)) return false;
  TmyarrayP newarr = nullptr;
  mainForm->getarray(newarr, true);
  holdcolumns(newcolumns);
  holdarray(newarr);
  return true;
}

void TgraphForm::typeComboBoxChange()
{
  if (hasselection()) columnsplot();
  // Indices 0 to 3 are line, points, line with points and bars; graphplot fills no silhouette for
  // steps and stems, so the limit must match the one there.
  silhouetteCheck->setEnabled(typeComboBox->currentIndex() <= 3);
}

void TgraphForm::columnsplot()
{
  if (!columns) return;
  GraphPlotOptions o;
  o.type = typeComboBox->currentIndex();
  o.silhouette = silhouetteCheck->isChecked();
  o.logy = logCheck->isChecked();
  o.average = avgCheck->isChecked();
  o.rowlabels = xlabelsCheck->isChecked();
  o.flip = flipCheck->isChecked();
  o.rows = rowsCheck->isChecked();
  // A line or symbol for each of hundreds of thousands of cells: built and drawn in a task
  // beyond a few thousand.
  const std::shared_ptr<const Tcolumns> data = copycolumns(*columns);
  const auto table = arr ? std::make_shared<const Tmyarray>(*arr) : nullptr;
  // The lambda owns its data through shared pointers and holds the options by value, so a new
  // selection cannot pull them away while the graph is built. The cast comes before the product
  // because a large sheet could overflow int: 100000 rows by 30000 columns are 3000000000 cells.
  buildgraph(static_cast<double>(data->numrows) * data->numcolumns, [data, table, o](grcontextP grc) { graphplot(grc, *data, table.get(), o); });
}
