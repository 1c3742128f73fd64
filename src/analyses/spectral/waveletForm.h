#pragma once
// The continuous wavelet transform window: the scalogram of one evenly spaced series with its
// significance contour and cone of influence, the table of coefficients, and one scale along time,
// computed as the window's background task.

#include <memory>

#include "analyses/spectral/wavelet.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTabWidget;
class ResultGrid;

class TwaveletForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TwaveletForm(QWidget* owner);

  void execute();
  void compute();
  void columnsplot();
  void columnsplot2();
  void fillgrid();
  void computeButtonClick();

  const wavelet::Result& result() const { return res; }
  double lagval = 0, interval = 1;

  QTabWidget* TabControl1 = nullptr;
  GraphView *PaintBox1 = nullptr, *PaintBox2 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox* basisCombo = nullptr;
  QCheckBox *powerCheck = nullptr, *linearCheck = nullptr, *coiCheck = nullptr, *sigCheck = nullptr,
            *filtcoiCheck = nullptr;
  QLabel *Label1 = nullptr, *scaleLabel = nullptr, *logscaleLabel = nullptr;
  QLineEdit *lagEdit = nullptr, *intervalEdit = nullptr;
  QPushButton *computeButton = nullptr, *graphsetButton = nullptr, *graphsetButton2 = nullptr;
  QSlider* scaleTrack = nullptr;

private:
  void start(std::shared_ptr<const TarrayD> series, double lag, double interval);
  TarrayD vec;
  wavelet::Result res;
  bool computed = false;
};
