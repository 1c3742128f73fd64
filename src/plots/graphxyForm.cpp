/*
 * Draws scatter plots of column pairs as a set of check boxes directs. readselection takes over
 * new columns once xyplotcheck has passed them, so a refused selection leaves the held one in
 * place. columnsplot then copies the held columns and the state of the boxes and hands both to
 * buildgraph as a builder that uses no widget or member of the window.
 */
#include "plots/graphxyForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "plots/graphplot.h"
#include "widgets/GraphView.h"
#include "workbench/dialogs.h"
#include "widgets/sheethost.h"

TgraphxyForm::TgraphxyForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("XY graph"))
{
  options()->addWidget(new QLabel(QStringLiteral("Plot style"), Panel2));
  // Points alone starts ticked, as in the defaults of XYPlotOptions; columnsplot overwrites all of
  // those defaults, so the boxes decide.
  pointsCheck = addcheck("pointsCheck", QStringLiteral("Points"), true);
  lineCheck = addcheck("lineCheck", QStringLiteral("Line"), false);
  silhouetteCheck = addcheck("silhouetteCheck", QStringLiteral("Silhouette"), false);
  logCheck = addcheck("logCheck", QStringLiteral("Log Y"), false);
  avgCheck = addcheck("avgCheck", QStringLiteral("3-point average"), false);
  ellipseCheck = addcheck("ellipseCheck", QStringLiteral("95% ellipses"), false);
  convexCheck = addcheck("convexCheck", QStringLiteral("Convex hulls"), false);
  mstCheck = addcheck("mstCheck", QStringLiteral("Min. spanning tree"), false);
  labelsCheck = addcheck("labelsCheck", QStringLiteral("Labels"), false);
  grouplabelsCheck = addcheck("grouplabelsCheck", QStringLiteral("Group labels"), false);
  vankrevelenCheck = addcheck("vankrevelenCheck", QStringLiteral("van Krevelen"), false);
  flipCheck = addcheck("flipCheck", QStringLiteral("Flip axes"), false);
  columnCheck = addcheck("columnCheck", QStringLiteral("Group by columns"), false);
  options()->addStretch();
  graphintask = true;
  addbusyindicator(qobject_cast<QBoxLayout*>(Panel1->layout()), QStringLiteral("ProgressBar1"));
}

bool TgraphxyForm::readselection()
{
  if (!mainForm) return false;
  TcolumnsP newcolumns = nullptr;
  if (!mainForm->getcolumns(newcolumns)) return false;
  const QString refusal = xyplotcheck(*newcolumns);
  if (!refusal.isEmpty()) {
    // Until holdcolumns takes the record it belongs to this method, so a refusal has to free it.
    freecolumns(newcolumns);
    dialogs().error(refusal);
    return false;
  }
  holdcolumns(newcolumns);
  // Columns go in pairs (x, y): six give N2 = 3. Grouping by columns needs at least two pairs to
  // tell apart.
  N2 = columns->numcolumns / 2;
  columnCheck->setEnabled(N2 != 1);
  return true;
}

void TgraphxyForm::columnsplot()
{
  if (!columns) return;
  XYPlotOptions o;
  o.points = pointsCheck->isChecked();
  o.line = lineCheck->isChecked();
  o.silhouette = silhouetteCheck->isChecked();
  o.logy = logCheck->isChecked();
  o.average = avgCheck->isChecked();
  o.ellipses = ellipseCheck->isChecked();
  o.hulls = convexCheck->isChecked();
  o.spantree = mstCheck->isChecked();
  o.labels = labelsCheck->isChecked();
  o.grouplabels = grouplabelsCheck->isChecked();
  o.vankrevelen = vankrevelenCheck->isChecked();
  o.flip = flipCheck->isChecked();
  o.bycolumns = columnCheck->isChecked();
  // A symbol for each of hundreds of thousands of pairs: built and drawn in a task
  // beyond a few thousand.
  const std::shared_ptr<const Tcolumns> data = copycolumns(*columns);
  // The size is rows times columns, so 50000 rows of 4 columns count as 200000. The lambda holds
  // the shared pointer and the options by value, so the data lives as long as the builder, even if
  // another selection is read meanwhile.
  buildgraph(static_cast<double>(data->numrows) * data->numcolumns, [data, o](grcontextP grc) { graphxyplot(grc, *data, o); });
}
