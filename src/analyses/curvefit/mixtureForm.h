#pragma once
// The mixture analysis window: one column split into normal, exponential or Poisson components by
// EM from five random starts, with the likelihood, the Akaike criterion, the parameters, each
// value's weighted densities and the histogram with the component curves.

#include <memory>

#include "analyses/curvefit/mixture.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class TmixtureForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TmixtureForm(QWidget* owner);

  // The menu command: a new selection fitted in a task.
  void execute();
  // The held values fitted again with the distributions and groups shown, in a task.
  void compute();
  void fillgrid();
  void columnsplot();

  const mixture::Fit& result() const { return fit; }
  const mixture::PlotOptions& plotoptions() const { return options; }

  QTabWidget* PageControl1 = nullptr;
  QComboBox* modelCombo = nullptr;
  QSpinBox *groupSpin = nullptr, *binsSpin = nullptr;
  QLabel *lhoodLabel = nullptr, *akaLabel = nullptr;
  QLineEdit *startEdit = nullptr, *endEdit = nullptr;
  QCheckBox *kdeCheck = nullptr, *flipCheck = nullptr;
  QPushButton* graphsetButton = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid *Grid1 = nullptr, *Grid2 = nullptr;

private:
  void start(std::shared_ptr<const mixture::Values> v, bool newselection);
  mixture::Values values;
  mixture::Fit fit;
  mixture::PlotOptions options;
};
