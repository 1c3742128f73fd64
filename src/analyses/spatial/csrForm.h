#pragma once
// The common window of the point-pattern statistics tested against 999 simulated random
// patterns (correlation length, minimal spanning tree): the observed counts per distance class
// with the simulated envelope and mean, the observed and expected means and the p value, and the
// table. The simulations run on a background task; the window is busy until they are shown.

#include <memory>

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
  // "Compute": the statistic and its simulations for the classes typed; false when refused.
  bool compute();
  void columnsplot();
  void filltable();

  bool processing() const { return busy(); }
  bool computed() const { return done; }
  const csr::Envelope& result() const { return res; }
  const csr::Box& rectangle() const { return pattern ? pattern->box : nobox; }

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
  // The points of the results shown.
  // The points times `unit` (a power of two near the reciprocal of their extent).
  struct Pattern {
    TarrayD x, y;
    int N = 0;
    csr::Box box;
    double unit = 1;
  };
  // The observed statistic and the simulations of pattern p in a task; the window takes the
  // pattern, the classes and the results when they are shown.
  bool start(std::shared_ptr<const Pattern> p, int classes);
  QString letter;
  int defaultbins;
  int bins;
  std::shared_ptr<const Pattern> pattern;
  csr::Envelope res;
  csr::Box nobox;
  bool done = false;
};
