#pragma once
// The "Landmarks linear regression" window: two-dimensional landmark coordinates regressed on
// one variable, with the per-coordinate plot, the report with Wilks' test, the tables, and the
// shape predicted for any value of the variable drawn as a deformation of the shape predicted
// at the middle of its range.

#include "analyses/landmarks/landlinreg.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class ReportView;
class ResultGrid;

class TlandlinregForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TlandlinregForm(QWidget* owner);

  // The menu command: reads and checks the selection, shows the window and computes.
  void execute();
  // The computation on the held selection and every drawing and table; false when it ended at
  // "Zero variance on X".
  bool compute();
  void columnsplot();
  void columnsplot2();
  void filltable();

  bool computed() const { return havecomputed; }
  bool processing() const { return computing(); }
  const landlinreg::Result& result() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView *PaintBox1 = nullptr, *PaintBox2 = nullptr;
  QComboBox *varCombo = nullptr, *gridCombo = nullptr;
  QCheckBox *labelsCheck = nullptr, *vectorCheck = nullptr, *splineCheck = nullptr, *jacobiCheck = nullptr,
            *linkCheck = nullptr;
  QLabel *slopeLabel = nullptr, *interceptLabel = nullptr, *errslopeLabel = nullptr, *errinterceptLabel = nullptr,
         *rLabel = nullptr, *pLabel = nullptr, *indvarLabel = nullptr;
  QSpinBox* gridlinesSpin = nullptr;
  QDoubleSpinBox* scoreSpin = nullptr;
  QPushButton *graphsetButton = nullptr, *graphsetButton2 = nullptr;
  ReportView* stat_HTMLText = nullptr;
  ResultGrid* Grid1 = nullptr;

private:
  landlinreg::Result res;
  bool havecomputed = false;
  bool first = true;        // the next deformation drawing with a grid fixes its extent
  double xstart = 0, xend = 1, ystart = 0, yend = 1;
};
