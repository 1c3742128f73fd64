/*
 * Shows a radar chart of the held array and redraws it when its options change. readselection
 * takes a new array only once radarcheck has passed it. columnsplot turns the radio buttons and
 * the check box into a RadarOptions and starts a task that builds the chart from a private copy of
 * the array.
 */
#include "plots/radarForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

#include "plots/plotoptionsForm.h"
#include "plots/radar.h"
#include "widgets/GraphView.h"
#include "workbench/taskrunner.h"

TradarForm::TradarForm(QWidget* owner)
    : PlotWindow(owner, QStringLiteral("Radar chart"), QStringLiteral("qarnhelp/radar.htm"))
{
  // The graph and its settings live on over a new run; only the objects are rebuilt.
  keepgraph = true;
  PaintBox1->resize(381, 380);
  // The radio buttons share this handler. It does nothing until a selection is held, so options
  // can be set beforehand.
  auto redraw = [this] {
    if (hasselection()) columnsplot();
  };
  QGroupBox* type = addoptiongroup(Panel2, options(), "GroupBox1", QStringLiteral("Grid type"));
  typeNonebutton = addoptionradio(type, "typeNonebutton", QStringLiteral("None"), false, redraw);
  typeRadarbutton = addoptionradio(type, "typeRadarbutton", QStringLiteral("Radar"), true, redraw);
  typePolarbutton = addoptionradio(type, "typePolarbutton", QStringLiteral("Polar"), false, redraw);
  QGroupBox* density = addoptiongroup(Panel2, options(), "GroupBox2", QStringLiteral("Grid density"));
  densityCoarsebutton = addoptionradio(density, "densityCoarsebutton", QStringLiteral("Coarse"), true, redraw);
  densityFinebutton = addoptionradio(density, "densityFinebutton", QStringLiteral("Fine"), false, redraw);
  pointsCheck = addcheck("pointsCheck", QStringLiteral("Show points"), false);
  options()->addStretch();
  addbusyindicator(qobject_cast<QBoxLayout*>(Panel1->layout()), QStringLiteral("ProgressBar1"));
}

// radarplot draws its own spokes and grid, so the rectangular axes and the frame are turned off.
void TradarForm::initgraph(grcontextP grc)
{
  grc->axes = false;
  grc->frame = false;
  grc->filledpoly = true;
}

bool TradarForm::readselection()
{
  TmyarrayP fresh = nullptr;
  // A refused selection returns before holdarray, so the array of the last chart stays held.
  if (!readchecked(fresh, true, radarcheck)) return false;
  holdarray(fresh);
  return true;
}

void TradarForm::columnsplot()
{
  if (!arr) return;
  RadarOptions o;
  // Radar is the choice left when neither None nor Polar is checked.
  o.grid = typeNonebutton->isChecked() ? RadarGrid::None : typePolarbutton->isChecked() ? RadarGrid::Polar : RadarGrid::Radar;
  o.fine = densityFinebutton->isChecked();
  o.points = pointsCheck->isChecked();
  // A polygon and a legend line for each of tens of thousands of rows: built and drawn in a task.
  auto data = std::make_shared<const Tmyarray>(*arr);
  // The lambda shares ownership of the copied array and has its own copy of the options, so a
  // later run or a changed control cannot alter a chart being built.
  drawintask(PaintBox1, [data, o](grcontextP grc) {
    // The context is fetched inside the drawing function, where it belongs to the running task.
    // Without one the callback always answers true and the chart is finished; with one, cancelling
    // makes radarplot stop at its next check.
    const TaskContext* task = TaskContext::current();
    radarplot(grc, *data, o, [task] { return !task || !task->cancelled(); });
  });
}
