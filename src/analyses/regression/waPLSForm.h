#pragma once
// The WA-PLS calibration window: the fit of 1 to 20 components to the modern samples with its
// apparent and leave-one-out errors, the plot of observed against estimated values, the
// reconstructions of the downcore samples and the cross-validation table.

#include "analyses/regression/waPLS.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class TwaPLSForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TwaPLSForm(QWidget* owner);

  void execute();
  void compute();
  void plot_x_vs_xhat();

  bool computed() const { return havedata; }
  const wapls::Result& results() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  QCheckBox *labelsCheck = nullptr, *ellipseCheck = nullptr, *convexCheck = nullptr;
  QSpinBox* ncompSpin = nullptr;
  QLabel *r2Label = nullptr, *rmseLabel = nullptr, *rmsepLabel = nullptr;
  QPushButton* graphsetButton1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid *Grid1 = nullptr, *Grid2 = nullptr;

private:
  wapls::Data d;
  wapls::Result res;
  bool havedata = false;
};
