#pragma once
// The simple smoothers window: one column smoothed by one of seven smoothers, as a graph over
// the optional input and as a one-column table.

#include "analyses/timeseries/smooth.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class TsmoothForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TsmoothForm(QWidget* owner);
  void execute();
  void compute();
  void columnsplot();
  void fillgrid();
  void lambdaEditChange();

  const TarrayD& output() const { return vecout; }
  double lambdaValue() const { return lambda; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox* filtertypeCombo = nullptr;
  QSpinBox* avnSpin = nullptr;
  QDoubleSpinBox* alphaSpin = nullptr;
  QLineEdit* lambdaEdit = nullptr;
  QLabel *avnLabel = nullptr, *alphaLabel = nullptr, *lambdaLabel = nullptr;
  QCheckBox *origCheck = nullptr, *flipCheck = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  TarrayD vec, vecout;
  double lambda = 0; // the last valid lambda text
};
