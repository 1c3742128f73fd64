/*
 * Runs the ternary plot window: it builds the option controls, takes in a selection of three or
 * four columns and redraws the triangle from the current options. Reading replaces the held array
 * and empties the cached maps; drawing then gathers the controls into a TernaryOptions and passes
 * it with the array and the maps to ternaryplot. The maps outlive a single drawing, so a changed
 * option need not solve the spline or the density again. They describe the held array only, so the
 * two must be replaced together.
 */
#include "plots/ternaryForm.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "plots/plotoptionsForm.h"
#include "widgets/GraphView.h"
#include "workbench/dialogs.h"

TternaryForm::TternaryForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Ternary plot"))
{
  resize(541, 420);
  PaintBox1->resize(360, 380);
  Panel2->setFixedWidth(181);
  // The viewport is the unit square: drawn to one scale across and up, the triangle is equilateral.
  keepaspect(1);
  auto redraw = [this] {
    if (hasselection()) columnsplot();
  };
  finegridCheck = addcheck("finegridCheck", QStringLiteral("Fine grid"), false);
  labelsCheck = addcheck("labelsCheck", QStringLiteral("Row labels"), false);
  grouplabelsCheck = addcheck("grouplabelsCheck", QStringLiteral("Group labels"), false);
  convexCheck = addcheck("convexCheck", QStringLiteral("Convex hulls"), false);
  densityCheck = addcheck("densityCheck", QStringLiteral("Density map"), false);
  GroupBox1 = addoptiongroup(Panel2, options(), "GroupBox1", QStringLiteral("Fourth column as"));
  bubblesRadio = addoptionradio(GroupBox1, "bubblesRadio", QStringLiteral("Bubbles"), true, redraw);
  mapRadio = addoptionradio(GroupBox1, "mapRadio", QStringLiteral("Gridded map"), false, redraw);
  Label1 = named(new QLabel(QStringLiteral("Bubble size"), Panel2), "Label1");
  options()->addWidget(Label1);
  bubbleComboTrackBar = named(new QDoubleSpinBox(Panel2), "bubbleComboTrackBar");
  bubbleComboTrackBar->setRange(0, 100);
  bubbleComboTrackBar->setDecimals(3);
  bubbleComboTrackBar->setValue(0);
  options()->addWidget(bubbleComboTrackBar);
  connect(bubbleComboTrackBar, &QDoubleSpinBox::valueChanged, this, redraw);
  subtractCheck = addcheck("subtractCheck", QStringLiteral("Subtract minimum"), false);
  options()->addStretch();
}

void TternaryForm::initgraph(grcontextP grc)
{
  grc->axes = true;
  grc->ternary = true;
  grc->frame = false;
}

bool TternaryForm::readselection()
{
  TmyarrayP fresh = nullptr;
  // A refused selection returns before anything is replaced, so the earlier array and its maps
  // still match.
  if (!readchecked(fresh, false, ternarycheck)) return false;
  holdarray(fresh);
  // Left as they were, the made flags would pass off the previous selection's maps as this one's,
  // and the reported flags would suppress its messages.
  maps = TernaryMaps();
  const bool four = arr->numcolumns == 4;
  for (QWidget* w : {static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(bubbleComboTrackBar),
                     static_cast<QWidget*>(Label1), static_cast<QWidget*>(subtractCheck)})
    w->setVisible(four);
  return true;
}

void TternaryForm::columnsplot()
{
  if (!arr) return;
  TernaryOptions o;
  o.finegrid = finegridCheck->isChecked();
  o.labels = labelsCheck->isChecked();
  o.grouplabels = grouplabelsCheck->isChecked();
  o.hulls = convexCheck->isChecked();
  o.density = densityCheck->isChecked();
  o.gridded = mapRadio->isChecked();
  o.size = bubbleComboTrackBar->value();
  o.subtract = subtractCheck->isChecked();
  // With three columns readselection has hidden these controls, and setting them here would bring
  // them back whenever bubbles are chosen.
  if (arr->numcolumns == 4) {
    bubbleComboTrackBar->setVisible(!o.gridded);
    Label1->setVisible(!o.gridded);
    subtractCheck->setVisible(!o.gridded);
  }
  QStringList messages;
  const bool drawn = ternaryplot(graph(), *arr, o, maps, messages);
  // Shown even when drawing stopped, since the messages may tell why no graph follows.
  for (const QString& m : messages) dialogs().error(m);
  if (drawn) drawgraph();
}
