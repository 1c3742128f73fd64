#pragma once
// The FIR filter window: a lowpass, highpass, bandpass or bandstop filter designed by the Remez
// exchange for one column, its gain or taps, and the series filtered by it.

#include "analyses/timeseries/filter.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QTabWidget;
class ResultGrid;

class TfilterForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TfilterForm(QWidget* owner);
  void execute();
  void computeFilter();
  void filterData();
  void columnsplot();
  void fillgrid();

  const fir::Design& design() const { return des; }
  const TarrayD& output() const { return vecout; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox *filtertypeCombo = nullptr, *plotCombo = nullptr;
  QDoubleSpinBox *fromSpin = nullptr, *toSpin = nullptr, *tapsSpin = nullptr, *transSpin = nullptr;
  QPushButton *applyButton = nullptr, *graphsetButton = nullptr;
  QCheckBox* flipCheck = nullptr;

private:
  void redesign();
  QString colname;
  TarrayD vec, vecout;
  fir::Design des;
  int tapn = 67;
  double startfreq = 0, endfreq = 0.1, transition = 0.02;
};
