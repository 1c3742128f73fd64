#pragma once
// The short-time Fourier transform window: the spectrogram of one evenly spaced series as an
// image of time against frequency and as a table, computed on the interface thread with a
// progress bar.

#include <functional>

#include "analyses/spectral/stft.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QComboBox;
class QLabel;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TstftForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TstftForm(QWidget* owner);

  void execute();
  bool compute();
  void columnsplot();
  void fillgrid();

  const stftwin::Result& result() const { return res; }
  bool hasresult() const { return computed; }
  // Called with each progress step while compute runs (tests act from inside a computation).
  std::function<void(int)> onProgress;

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QLabel* thinLabel = nullptr; // above the table when it shows only some samples
  QComboBox *winCombo = nullptr, *winsizeCombo = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  TarrayD vec;
  stftwin::Result res;
  bool computed = false;
  void setoptions(bool enabled);
};
