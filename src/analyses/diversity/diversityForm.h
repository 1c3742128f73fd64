#pragma once
// The alpha diversity window: thirteen indices of each selected sample with bootstrap limits, as
// a grid and as a plot of one index over the samples.

#include "analyses/diversity/diversity.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TdiversityForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TdiversityForm(QWidget* owner);

  // The menu command: reads the selection, warns about non-integer counts, shows the window and
  // computes.
  void execute();
  // Every sample from the held selection with the current options ("Recompute"); the indices and
  // their bootstrap run in the background and replace those shown when they end.
  void compute();
  // Draws the chosen index from the results shown.
  void columnsplot();

  bool processing() const { return busy(); }
  const diversity::Results& results() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  ResultGrid* divGrid = nullptr;
  QLineEdit* bootEdit = nullptr;
  QComboBox* bootCombo = nullptr;
  QCheckBox* unbiasCheck = nullptr;
  QPushButton* computeButton = nullptr;
  GraphView* PaintBox1 = nullptr;
  QComboBox* indexCombo = nullptr;
  QCheckBox *errorCheck = nullptr, *fenceCheck = nullptr, *flipCheck = nullptr;
  QPushButton* graphsetButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  // Checks the samples of a fresh selection (held for the run) or of the held one and the options,
  // and starts the computation on them; false after one message (fresh is then not held).
  bool start(TcolumnsP fresh);
  diversity::Results res;
  bool computed = false;
};
