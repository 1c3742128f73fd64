#pragma once
// The point events spectrum window: R and the mean phase of event times over 500 trial periods
// with a simulated 95% level, computed as a background task.

#include <memory>

#include "analyses/spectral/pointspectrum.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class ResultGrid;

class TpointspectrumForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TpointspectrumForm(QWidget* owner);

  void execute();
  void compute();
  void columnsplot();
  void filltable();

  bool processing() const { return busy(); }
  const pointspectrum::Result& result() const { return res; }
  bool hasresult() const { return computed; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QRadioButton *gamma1Radio = nullptr, *gamma2Radio = nullptr, *gamma3Radio = nullptr;
  QCheckBox *wrapCheck = nullptr, *sigCheck = nullptr, *phaseCheck = nullptr;
  QPushButton* graphsetButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  void start(std::shared_ptr<const TarrayD> times);
  TarrayD vec;
  pointspectrum::Result res;
  bool computed = false;
};
