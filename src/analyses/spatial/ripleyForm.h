#pragma once
// The Ripley's K window: K, L or L - d of a point pattern against the envelope of 400 random
// patterns simulated on a background task, and the table of all of them.

#include <memory>

#include "analyses/spatial/ripley.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TripleyForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TripleyForm(QWidget* owner);

  // The menu command: reads two columns of x and y, computes and shows the window. Does nothing
  // while the simulations run.
  void execute();
  // The observed K on the area in "Area:" and the start of the simulations; false when refused.
  bool compute();
  void columnsplot();
  void filltable();

  bool processing() const { return busy(); }
  bool computed() const { return done; }
  double area() const { return A; }
  const TarrayD& distances() const { return dist; }
  const TarrayD& observed() const { return kd; }
  const ripley::Envelope& envelope() const { return env; }

  QTabWidget* TabControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox* plotCombo = nullptr;
  QComboBox* curveCombo = nullptr;
  QCheckBox* confCheck = nullptr;
  QLineEdit* areaEdit = nullptr;
  QPushButton* computeButton = nullptr;
  QPushButton* graphsetButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  // The points of the results shown.
  // The points times `unit` (a power of two near the reciprocal of their extent), and their box.
  struct Pattern {
    TarrayD x, y;
    int N = 0;
    csr::Box box;
    double unit = 1;
  };
  // K of pattern p on `area` (of its points as the pattern holds them) and its simulations in a
  // task; the window takes the pattern, the area and the results when they are shown.
  bool start(std::shared_ptr<const Pattern> p, double area);
  std::shared_ptr<const Pattern> pattern;
  double A = 0;           // the area in the data's units (not a number beyond the range of numbers)
  double As = 0;          // the area of the points times the pattern's unit, which K takes
  TarrayD dist, kd;       // what the window shows, in the data's units; the task fills its own copies
  ripley::Envelope env;
  // K and its envelope of the points times `unit` (L is found from these, which neither vanish
  // nor overflow).
  TarrayD ks;
  ripley::Envelope envs;
  double unit = 1;
  bool done = false;
};
