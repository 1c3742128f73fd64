#pragma once
// The WA-PLS calibration window: the fit of 1 to 20 components to the modern samples with its
// apparent and leave-one-out errors, the plot of observed against estimated values, the
// reconstructions of the downcore samples and the cross-validation table.

#include <memory>

#include "analyses/regression/waPLS.h"
#include "analyses/regression/matcalibrationForm.h"

class GraphView;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class TwaPLSForm : public CalibrationForm {
  Q_OBJECT
public:
  explicit TwaPLSForm(QWidget* owner);

  void execute();
  void compute();
  void plot_x_vs_xhat();

  bool computed() const { return havedata; }
  const wapls::Result& results() const { return res; }

  QSpinBox* ncompSpin = nullptr;
  QLabel *r2Label = nullptr, *rmseLabel = nullptr, *rmsepLabel = nullptr;
  QPushButton* graphsetButton1 = nullptr;

private:
  // The fit and its leave-one-out estimates with the components shown, in a task: of the data
  // held, or of the selection of `sheet`, read in the task and held once its results are shown.
  void start(std::shared_ptr<const wapls::Data> held, std::shared_ptr<const DataSheet> sheet, const SheetSelection& selection);
  void replot() override { plot_x_vs_xhat(); }
  // The data of the results shown, shared with the task of a recomputation.
  std::shared_ptr<const wapls::Data> d;
  wapls::Result res;
  bool havedata = false;
};
