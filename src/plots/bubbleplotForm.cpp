/*
 * Collects the bubble plot's settings and passes them with the held matrix to bubbleplot.
 * readselection accepts a matrix only after bubbleplotcheck has approved it, so columnsplot can
 * rely on three columns. Changing the bubble size redraws from the held matrix without reading the
 * sheet again.
 */
#include "plots/bubbleplotForm.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QVBoxLayout>

#include "plots/bubbleplot.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TbubbleplotForm::TbubbleplotForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Bubble plot"))
{
  labelsCheck = addcheck("labelsCheck", QStringLiteral("Row labels"), false);
  ellipseCheck = addcheck("ellipseCheck", QStringLiteral("95% ellipses"), false);
  mstCheck = addcheck("mstCheck", QStringLiteral("Min. span tree"), false);
  flipCheck = addcheck("flipCheck", QStringLiteral("Flip axes"), false);
  colorCheck = addcheck("colorCheck", QStringLiteral("Color map"), false);
  options()->addWidget(named(new QLabel(QStringLiteral("Bubble size"), Panel2), "Label1"));
  bubbleComboTrackBar = named(new QDoubleSpinBox(Panel2), "bubbleComboTrackBar");
  bubbleComboTrackBar->setRange(0, 100);
  bubbleComboTrackBar->setDecimals(3);
  bubbleComboTrackBar->setValue(0);
  options()->addWidget(bubbleComboTrackBar);
  // Connected after the range and starting value are set, so those calls cause no redraw.
  connect(bubbleComboTrackBar, &QDoubleSpinBox::valueChanged, this, [this] {
    if (hasselection()) columnsplot();
  });
  subtractCheck = addcheck("subtractCheck", QStringLiteral("Subtract minimum"), false);
  options()->addStretch();
}

bool TbubbleplotForm::readselection()
{
  if (!mainForm) return false;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return false;
  // Checked before the form takes the matrix over: a refused one is freed here, and the one held
  // before is not replaced.
  const QString refusal = bubbleplotcheck(*fresh);
  if (!refusal.isEmpty()) {
    freearray(fresh);
    dialogs().error(refusal);
    return false;
  }
  holdarray(fresh);
  return true;
}

void TbubbleplotForm::columnsplot()
{
  if (!arr) return;
  BubblePlotOptions o;
  o.labels = labelsCheck->isChecked();
  o.ellipses = ellipseCheck->isChecked();
  o.spantree = mstCheck->isChecked();
  o.flip = flipCheck->isChecked();
  o.colormap = colorCheck->isChecked();
  o.subtract = subtractCheck->isChecked();
  o.size = bubbleComboTrackBar->value();
  // bubbleplot ignores the subtraction when it maps colours, so the box is greyed out then.
  subtractCheck->setEnabled(!o.colormap);
  bubbleplot(graph(), *arr, o);
  drawgraph();
}
