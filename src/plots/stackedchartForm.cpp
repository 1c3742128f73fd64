#include "plots/stackedchartForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>

#include "plots/stackedchart.h"
#include "widgets/sheethost.h"

TstackedchartForm::TstackedchartForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Stacked chart"))
{
  keepgraph = true;
  typeComboBox = addcombo("typeComboBox", QStringLiteral("Graph style"),
                          {QStringLiteral("Stacked bar"), QStringLiteral("Stacked area")});
  connect(typeComboBox, &QComboBox::currentIndexChanged, this, [this] {
    if (hasselection()) columnsplot();
  });
  flipCheck = addcheck("flipCheck", QStringLiteral("Flip axes"), false);
  percCheck = addcheck("percCheck", QStringLiteral("Percentages"), false);
  options()->addStretch();
}

bool TstackedchartForm::readselection()
{
  if (!mainForm) return false;
  TmyarrayP fresh = nullptr;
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
  stackedchartplot(graph(), *arr, o);
  drawgraph();
}
