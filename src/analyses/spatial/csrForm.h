#pragma once
// The common window of the point-pattern statistics tested against 999 simulated random
// patterns (correlation length, minimal spanning tree): the observed counts per distance class
// with the simulated envelope and mean, the observed and expected means and the p value, and the
// table. The simulations run on a background task; the window is busy until they are shown.

#include "analyses/spatial/csrenvelope.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TcsrForm : public AnalysisForm {
  Q_OBJECT
public:
  // The menu command: reads two columns of x and y, computes and shows the window. Does nothing
  // while the simulations run.
  void execute();
  // The observed statistic and the start of the simulations; false when refused.
  bool compute();
  void columnsplot();
  void filltable();

  bool processing() const { return busy(); }
  // Blocks until a running computation has shown its results (tests).
  void waitForResults();
  bool computed() const { return done; }
  const csr::Envelope& result() const { return res; }
  const csr::Box& rectangle() const { return rect; }

  QTabWidget* TabControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QLineEdit* binsEdit = nullptr;
  QCheckBox* confCheck = nullptr;
  QCheckBox* meanCheck = nullptr;
  QCheckBox* residCheck = nullptr;
  QPushButton* computeButton = nullptr;
  QPushButton* graphsetButton = nullptr;
  QLabel* distLabel = nullptr;
  QLabel* expLabel = nullptr;
  QLabel* pLabel = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

protected:
  // caption: the window's; letter: the table's function letter ("f" or "m"); defaultbins: the
  // classes after execute.
  TcsrForm(QWidget* owner, const QString& caption, const QString& letter, int defaultbins);
  // The statistic for `bins` classes of the pattern with the given observed ranges.
  virtual csr::Statistic statistic(int bins, double rangex, double rangey) const = 0;

private:
  QString letter;
  int defaultbins;
  int bins;
  TarrayD vec1, vec2;
  int N = 0;
  csr::Box rect;
  csr::Envelope res;
  bool done = false;
};
