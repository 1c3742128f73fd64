#pragma once
// The "Landmarks linear regression" window: two-dimensional landmark coordinates regressed on
// one variable, with the per-coordinate plot, the report with Wilks' test, the tables, and the
// shape predicted for any value of the variable drawn as a deformation of the shape predicted
// at the middle of its range.

#include "analyses/landmarks/landlinregbaseForm.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

class TlandlinregForm : public LandLinregBaseForm {
  Q_OBJECT
public:
  explicit TlandlinregForm(QWidget* owner);

  // The menu command: reads and checks the selection, shows the window and computes.
  void execute();
  // The computation on the held selection as the window's background task, which shows every
  // drawing and table; false when a task runs already.
  bool compute();

protected:
  void published() override;

public:
  void columnsplot2();

  GraphView* PaintBox2 = nullptr;
  QCheckBox *vectorCheck = nullptr, *splineCheck = nullptr, *jacobiCheck = nullptr, *linkCheck = nullptr;
  QLabel* indvarLabel = nullptr;
  QSpinBox* gridlinesSpin = nullptr;
  QDoubleSpinBox* scoreSpin = nullptr;
  QPushButton* graphsetButton2 = nullptr;

private:
  bool first = true;        // the next deformation drawing with a grid fixes its extent
  double xstart = 0, xend = 1, ystart = 0, yend = 1;
  double shownmiddle = 0;   // the value control at the middle of x, as its decimals show it
};
