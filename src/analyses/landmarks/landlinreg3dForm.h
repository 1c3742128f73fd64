#pragma once
// The "Landmarks linear regression" window for landmarks with x, y and z coordinates: a line per
// coordinate on one independent variable, Wilks' lambda of all slopes together, the tables of
// slopes, residuals and predictions, and the configuration predicted for any value of the
// variable shown as a three-dimensional landmark scene.

#include "analyses/landmarks/landlinreg.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class LandScene3DPage;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QTabWidget;
class ReportView;
class ResultGrid;

class Tlandlinreg3dForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit Tlandlinreg3dForm(QWidget* owner);

  void execute();
  void compute();
  void columnsplot();
  void filltable();
  void plotpoints();
  void setsticksize();

  const landlinreg::Result& result() const { return res; }
  bool computed() const { return havecomputed; }
  bool processing() const { return busy(); }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  QComboBox *varCombo = nullptr, *gridCombo = nullptr;
  QCheckBox* labelsCheck = nullptr;
  QLabel *slopeLabel = nullptr, *interceptLabel = nullptr, *errslopeLabel = nullptr, *errinterceptLabel = nullptr,
         *rLabel = nullptr, *pLabel = nullptr;
  QPushButton* graphsetButton = nullptr;
  ReportView* stat_HTMLText = nullptr;
  ResultGrid* Grid1 = nullptr;
  LandScene3DPage* deformPage = nullptr;
  QProgressBar* AniIndicator1 = nullptr;

private:
  landlinreg::Result res;
  bool havecomputed = false;
  bool error = false;
};
