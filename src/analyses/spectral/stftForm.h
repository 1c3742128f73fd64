#pragma once
// The short-time Fourier transform window: the spectrogram of one evenly spaced series as an
// image of time against frequency and as a table, computed as the window's background task.

#include <memory>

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
  // Starts the run on a series: false when refused (its message shown) or busy.
  bool start(std::shared_ptr<const TarrayD> series);
};
