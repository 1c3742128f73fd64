#pragma once
// The point-alignment window: segments through the points whose neighbours within a radius lie
// along a common axis, over the points (tab "Plot"), and their table (tab "Numbers").

#include <memory>

#include "analyses/spatial/pointalign.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class ResultGrid;

class TpointalignForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TpointalignForm(QWidget* owner);

  // The menu command: reads x and y, proposes the radius, computes and shows the window.
  void execute();
  // The search with the radius, alpha and filter of the controls, in the window's task; false
  // when a value was refused (the alignments found last stay).
  bool compute();
  void columnsplot();

  const pointalign::Result& result() const { return res; }

  QTabWidget* TabControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QLineEdit* radiusEdit = nullptr;
  QLineEdit* alphaEdit = nullptr;
  QCheckBox* dispersionCheck = nullptr;
  QPushButton* computeButton = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  // The search on points p; its results bring the radius and level into the edits.
  bool start(std::shared_ptr<pointalign::Points> p, double radius, double level);
  pointalign::Points pts;
  pointalign::Result res;
};
