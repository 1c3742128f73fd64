/*
 * Plots column groups of four with their error bars. readselection lets xyerrorplotcheck judge the
 * fresh columns before the form holds them, so columnsplot draws only groups of four columns with
 * equal length. The option widgets are read anew for each drawing, which graphxyerrorplot does
 * from the held record.
 */
#include "plots/graphXYerrorForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "plots/graphplot.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

TgraphXYerrorForm::TgraphXYerrorForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("XY graph with error bars"))
{
  auto* style = named(new QGroupBox(QStringLiteral("Plot style"), Panel2), "styleGroupBox");
  auto* s = new QVBoxLayout(style);
  lineRadioButton = named(new QRadioButton(QStringLiteral("Line"), style), "lineRadioButton");
  pointsRadioButton = named(new QRadioButton(QStringLiteral("Points"), style), "pointsRadioButton");
  // Set before the signals are connected, so the default choice does not start a drawing.
  pointsRadioButton->setChecked(true);
  s->addWidget(lineRadioButton);
  s->addWidget(pointsRadioButton);
  options()->addWidget(style);
  // Changing the style toggles both buttons, one off and one on. Reacting only to the one switched
  // on gives a single redraw.
  for (QRadioButton* r : {lineRadioButton, pointsRadioButton})
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      if (on && hasselection()) columnsplot();
    });
  ellipseCheck = addcheck("ellipseCheck", QStringLiteral("95% ellipses"), false);
  convexCheck = addcheck("convexCheck", QStringLiteral("Convex hulls"), false);
  mstCheck = addcheck("mstCheck", QStringLiteral("Min. span tree"), false);
  labelsCheck = addcheck("labelsCheck", QStringLiteral("Labels"), false);
  grouplabelsCheck = addcheck("grouplabelsCheck", QStringLiteral("Group labels"), false);
  flipCheck = addcheck("flipCheck", QStringLiteral("Flip axes"), false);
  options()->addStretch();
}

bool TgraphXYerrorForm::readselection()
{
  if (!mainForm) return false;
  TcolumnsP fresh = nullptr;
  if (!mainForm->getcolumns(fresh)) return false;
  bool closing = false;
  // closing comes back true only for unequal lengths; an empty selection or a wrong number of
  // columns leaves the window open.
  const QString refusal = xyerrorplotcheck(*fresh, closing);
  if (!refusal.isEmpty()) {
    freecolumns(fresh);
    dialogs().error(refusal);
    // Columns of unequal length close the window (its record goes with it), once execute has
    // returned: a running window refuses to close.
    if (closing) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
  }
  holdcolumns(fresh);
  // The check has ensured a multiple of four, so the division leaves no remainder: eight columns
  // make two groups.
  N2 = columns->numcolumns / 4;
  return true;
}

void TgraphXYerrorForm::columnsplot()
{
  if (!columns) return;
  XYErrorPlotOptions o;
  // The two buttons exclude each other, so this one alone tells line from points.
  o.line = lineRadioButton->isChecked();
  o.ellipses = ellipseCheck->isChecked();
  o.hulls = convexCheck->isChecked();
  o.spantree = mstCheck->isChecked();
  o.labels = labelsCheck->isChecked();
  o.grouplabels = grouplabelsCheck->isChecked();
  o.flip = flipCheck->isChecked();
  graphxyerrorplot(graph(), *columns, o);
  drawgraph();
}
