#pragma once
// The LOESS window: a robust locally weighted smooth of two selected columns, optionally with a
// 95 % residual bootstrap band, in a graph and a grid.

#include <memory>

#include "analyses/curvefit/loess.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TloessForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TloessForm(QWidget* owner);

  void execute();
  void compute();
  void columnsplot();
  void fillgrid();

  bool processing() const { return busy(); }
  const loess::Pairs& pairs() const { return data; }
  const loess::Smooth& result() const { return fit; }
  double smoothfact = 0.2;

  QTabWidget* PageControl1 = nullptr;
  QLineEdit* smoothEdit = nullptr;
  QPushButton *computeButton = nullptr, *graphsetButton = nullptr;
  QCheckBox *bootCheck = nullptr, *pointsCheck = nullptr, *labelsCheck = nullptr, *flipCheck = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;

private:
  // Smooths the pairs with factor f (and the bootstrap when ticked) in a task.
  void start(std::shared_ptr<const loess::Pairs> p, double f);
  loess::Pairs data;
  loess::Smooth fit;
  bool valid = false;
};
