#pragma once
// Cross-correlation of two series at negative and positive lags with p values, as a graph and a
// table.

#include "analyses/timeseries/crosscorr.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QTabWidget;
class ResultGrid;

class TcrosscorrForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TcrosscorrForm(QWidget* owner);
  void execute();
  void columnsplot();
  void filltable();

  const crosscorr::Result& result() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox* plotCombo = nullptr;
  QCheckBox* confCheck = nullptr;
  QLabel* lagLabel = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  crosscorr::Result res;
  bool computed = false;
};
