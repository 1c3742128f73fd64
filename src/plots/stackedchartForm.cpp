/*
 * Connects the stacked chart's controls to its drawing routine. A selection is read into the held
 * array, and plotting copies that array and the three options into a job for buildgraph.
 */
#include "plots/stackedchartForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>
#include <memory>

#include "plots/stackedchart.h"
#include "widgets/GraphView.h"
#include "widgets/sheethost.h"

TstackedchartForm::TstackedchartForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Stacked chart"))
{
  keepgraph = true;
  typeComboBox = addcombo("typeComboBox", QStringLiteral("Graph style"),
                          {QStringLiteral("Stacked bar"), QStringLiteral("Stacked area")});
  connect(typeComboBox, &QComboBox::currentIndexChanged, this, [this] {
    // Changing the style before there is a selection must not start a plot.
    if (hasselection()) columnsplot();
  });
  flipCheck = addcheck("flipCheck", QStringLiteral("Flip axes"), false);
  percCheck = addcheck("percCheck", QStringLiteral("Percentages"), false);
  options()->addStretch();
  graphintask = true;
  addbusyindicator(qobject_cast<QBoxLayout*>(Panel1->layout()), QStringLiteral("ProgressBar1"));
}

bool TstackedchartForm::readselection()
{
  if (!mainForm) return false;
  TmyarrayP fresh = nullptr;
  // On failure nothing is handed to holdarray, so the array held before stays as it was.
  if (!mainForm->getarray(fresh, false)) return false;
  holdarray(fresh);
  return true;
}

void TstackedchartForm::columnsplot()
{
  if (!arr) return;
  StackedChartOptions o;
  o.area = typeComboBox->currentIndex() == 1;
  o.flip = flipCheck->isChecked();
  o.percentages = percCheck->isChecked();
  // A bar or area for each of hundreds of thousands of cells: built and drawn in a task
  // beyond a few thousand.
  const auto data = std::make_shared<const Tmyarray>(*arr);
  // The lambda shares ownership of a constant copy, so a task can go on reading it after arr is
  // replaced. Casting to double first keeps the cell count from overflowing int.
  buildgraph(static_cast<double>(data->numrows) * data->numcolumns, [data, o](grcontextP grc) { stackedchartplot(grc, *data, o); });
}
