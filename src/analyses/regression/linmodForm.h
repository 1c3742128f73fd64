#pragma once
// The bivariate regression window: a line fitted to one column or to x-y column pairs by one of
// five methods, with its statistics, residuals, plots and the comparison of slopes.

#include "analyses/regression/linmod.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class ReportView;
class ResultGrid;

class TlinmodForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TlinmodForm(QWidget* owner);

  void execute();
  void compute();
  void fillstats();
  void fillresidualstats();
  void columnsplot();
  void columnsplot2();

  bool processing() const { return busy(); }
  const linmod::Results& results() const { return res; }
  linmod::Options options() const;

  QTabWidget* PageControl1 = nullptr;
  QRadioButton *OLSButton = nullptr, *RMAButton = nullptr, *MAButton = nullptr, *RobustButton = nullptr,
               *praisButton = nullptr;
  QCheckBox *zeroCheck = nullptr, *loglogCheck = nullptr, *confidenceCheck = nullptr, *labelsCheck = nullptr;
  QLabel *Label3 = nullptr, *slopeLabel = nullptr, *Label5 = nullptr, *intLabel = nullptr;
  QPushButton *graphsetButton = nullptr, *graphsetButton2 = nullptr;
  QComboBox *pairCombo = nullptr, *pairCombo2 = nullptr, *pairCombo3 = nullptr;
  QLabel *pairLabel = nullptr, *pairLabel2 = nullptr, *pairLabel3 = nullptr;
  QRadioButton *res_scatRadio = nullptr, *res_histRadio = nullptr;
  QCheckBox *normalCheck = nullptr, *kernelCheck = nullptr, *labelsCheck2 = nullptr;
  ResultGrid* Grid1 = nullptr;
  ReportView *stat_HTMLText = nullptr, *res_HTMLText = nullptr, *compare_HTMLText = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  GraphView *PaintBox1 = nullptr, *PaintBox2 = nullptr;

private:
  // Fits the `count` pairs of the held record with the options shown, in a task.
  void start(int count);
  bool ready() const { return columns && numreg > 0 && res.numreg == numreg; }
  int numreg = 0;
  linmod::Results res;
  linmod::Moments moments;
  bool filling = false;
};
