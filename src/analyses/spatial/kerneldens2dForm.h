#pragma once
// The kernel density window: the intensity of a point pattern on a grid as a colour map, with
// optional contours, points, labels and group hulls, and as a table. Opening it only reads the
// points and proposes a radius; "Compute" fills the grid on a background task.

#include <QStringList>

#include "analyses/spatial/kerneldens2d.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class Tkerneldens2dForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit Tkerneldens2dForm(QWidget* owner);

  // The menu command: reads two columns of x and y, proposes a radius and shows the window.
  void execute();
  // Starts the grid on a background task; false when refused.
  bool compute();
  void columnsplot();
  void filltable();

  bool processing() const { return busy(); }
  bool computed() const { return done; }
  const TarrayDD& grid() const { return grd; }
  const kerneldens2d::Box& box() const { return bx; }
  double radius() const { return R; }

  QTabWidget* TabControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox* functionCombo = nullptr;
  QSpinBox* rowNumberBox = nullptr;
  QSpinBox* columnNumberBox = nullptr;
  QLineEdit* radiusEdit = nullptr;
  QPushButton* computeButton = nullptr;
  QCheckBox* dataCheck = nullptr;
  QCheckBox* labelsCheck = nullptr;
  QCheckBox* convexhullCheck = nullptr;
  QCheckBox* contourCheck = nullptr;
  QCheckBox* cropCheck = nullptr;
  QPushButton* graphsetButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  TarrayD arrx, arry;
  int arrM = 0;
  // Row attributes of each point's own row: name, colour and group.
  QStringList names;
  TarrayCol colors;
  TarrayI groups;
  int ngroups = 0;
  TarrayD convexx, convexy;
  kerneldens2d::Box bx;
  double R = 0;
  TarrayDD grd;
  bool done = false;
};
