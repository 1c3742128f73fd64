#pragma once
// The Lomb periodogram window: the spectrum of one unevenly spaced series, computed in the
// background, with its peak and two significance levels, as a graph and a table.

#include "analyses/spectral/spectral.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QLabel;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TspectralForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TspectralForm(QWidget* owner);

  // The menu command: reads and checks the selection, shows the window and starts the
  // computation; does nothing while one runs.
  void execute();
  void columnsplot();
  void fillgrid();

  bool processing() const { return busy(); }
  const spectral::Periodogram& result() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QLabel *fLabel = nullptr, *powLabel = nullptr, *pLabel = nullptr, *Label001 = nullptr, *Label005 = nullptr;
  QPushButton* graphsetButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  spectral::Periodogram res;
  bool computed = false;
};
