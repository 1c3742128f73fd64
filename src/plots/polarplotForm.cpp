/*
 * Offers the polar plot's options in a window and draws the held columns with them. readselection
 * replaces the held columns only after polarcheck accepts the new ones. columnsplot then gathers
 * the state of the controls into a PolarOptions and passes it to polarplot with a copy of the
 * data, so the drawing reads neither the controls nor the held columns.
 */
#include "plots/polarplotForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "plots/plotoptionsForm.h"
#include "plots/polarplot.h"
#include "widgets/GraphView.h"

TpolarplotForm::TpolarplotForm(QWidget* owner) : PlotWindow(owner, QStringLiteral("Polar plot"))
{
  PaintBox1->resize(360, 380);
  Panel2->setFixedWidth(181);
  // Changing the grid type before anything has been read must not start a plot, hence the test for
  // a selection.
  auto redraw = [this] {
    if (hasselection()) columnsplot();
  };
  columnCheck = addcheck("columnCheck", QStringLiteral("Group by columns"), false);
  labelsCheck = addcheck("labelsCheck", QStringLiteral("Labels"), false);
  pointsCheck = addcheck("pointsCheck", QStringLiteral("Points"), true);
  QGroupBox* box = addoptiongroup(Panel2, options(), "GroupBox1", QStringLiteral("Grid type"));
  noneRadio = addoptionradio(box, "noneRadio", QStringLiteral("None"), false, redraw);
  coarseRadio = addoptionradio(box, "coarseRadio", QStringLiteral("Coarse"), false, redraw);
  fineRadio = addoptionradio(box, "fineRadio", QStringLiteral("Fine"), true, redraw);
  geoCheck = addcheck("geoCheck", QStringLiteral("Geogr. convention"), false);
  convexCheck = addcheck("convexCheck", QStringLiteral("Convex hulls"), false);
  lineCheck = addcheck("lineCheck", QStringLiteral("Line"), false);
  arrowCheck = addcheck("arrowCheck", QStringLiteral("Spokes"), false);
  radvalsCheck = addcheck("radvalsCheck", QStringLiteral("Radius values"), false);
  options()->addStretch();
  graphintask = true;
  addbusyindicator(qobject_cast<QBoxLayout*>(Panel1->layout()), QStringLiteral("ProgressBar1"));
}

// Turns off the rectangular axes and the frame, as polarplot draws its own grid and angle labels.
void TpolarplotForm::initgraph(grcontextP grc)
{
  grc->axes = false;
  grc->polargrid = true;
  grc->frame = false;
}

bool TpolarplotForm::readselection()
{
  // On failure readchecked has already dealt with the fresh record and the message, so the columns
  // held so far stay in place.
  TcolumnsP fresh = nullptr;
  if (!readchecked(fresh, polarcheck)) return false;
  holdcolumns(fresh);
  return true;
}

void TpolarplotForm::columnsplot()
{
  if (!columns) return;
  PolarOptions o;
  o.bycolumns = columnCheck->isChecked();
  o.labels = labelsCheck->isChecked();
  o.points = pointsCheck->isChecked();
  o.geographic = geoCheck->isChecked();
  o.hulls = convexCheck->isChecked();
  o.line = lineCheck->isChecked();
  o.spokes = arrowCheck->isChecked();
  o.radiusvalues = radvalsCheck->isChecked();
  // Fine is what remains when neither of the other two radios is checked.
  o.grid = noneRadio->isChecked() ? PolarGrid::None : coarseRadio->isChecked() ? PolarGrid::Coarse : PolarGrid::Fine;
  // A symbol for each of hundreds of thousands of pairs: built and drawn in a task
  // beyond a few thousand.
  const std::shared_ptr<const Tcolumns> data = copycolumns(*columns);
  // The product is taken in double so that a large sheet cannot overflow an int. The lambda owns a
  // share of the copy and holds the options by value, so both last as long as the drawing needs
  // them, even if a new selection is read meanwhile.
  buildgraph(static_cast<double>(data->numrows) * data->numcolumns, [data, o](grcontextP grc) { polarplot(grc, *data, o); });
}
