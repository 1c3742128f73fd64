#pragma once
// The REDFIT window: the segment-averaged Lomb-Scargle spectrum of one unevenly spaced series
// tested against red noise, with the significance curves the user ticks, tau, the bandwidth, the
// critical false-alarm level and the runs test, as a graph and a table. The computation is the
// window's background task.

#include "analyses/spectral/redfit.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QSpinBox;
class QTabWidget;
class QToolButton;
class ResultGrid;

class TredfitForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TredfitForm(QWidget* owner);

  // The menu command: reads and checks the selection and shows the window; computes nothing.
  void execute();
  void computeButtonClick();
  void compute();
  void columnsplot();
  void fillgrid();

  bool processing() const { return computing(); }
  bool computed() const { return havecomputed; }
  const redfit::Result& result() const { return res; }
  const redfit::Series& series() const { return data; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox* winCombo = nullptr;
  QSpinBox* ofacSpinBox = nullptr;
  QSpinBox* segSpinBox = nullptr;
  QCheckBox* monteCheck = nullptr;
  QPushButton* computeButton = nullptr;
  QPushButton* graphsetButton = nullptr;
  QToolButton* Expander1 = nullptr;
  QCheckBox *AR1Check = nullptr, *chi80Check = nullptr, *chi90Check = nullptr, *chi95Check = nullptr,
            *chi99Check = nullptr, *chicritCheck = nullptr, *mc80Check = nullptr, *mc90Check = nullptr,
            *mc95Check = nullptr, *mc99Check = nullptr;
  QLabel *tauLabel = nullptr, *bwLabel = nullptr, *alLabel = nullptr, *runsLabel = nullptr, *runsintLabel = nullptr;
  QLabel *redtestCaption = nullptr, *runsCaption = nullptr, *runsintCaption = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  void showresults();
  redfit::Series data;
  redfit::Result res;
  bool havecomputed = false;
};
