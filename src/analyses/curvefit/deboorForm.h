#pragma once
// The smoothing-spline window: a cubic smoothing spline through points with standard errors, its
// smoothing factor typed or cross-validated, values interpolated at given x, a bootstrap band
// of 1000 replicates, a graph and two grids.

#include "analyses/curvefit/deboordata.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TdeboorForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TdeboorForm(QWidget* owner);

  void execute();
  // Fits with the factor typed (agterbergSF when it is no number); false when the fit stalled
  // (after its message; the shown results and the factor stay).
  bool compute();
  void crossvalButtonClick();
  void bootstrapButtonClick();
  void columnsplot();
  void fillgrid();

  bool processing() const { return busy(); }
  bool haveboot() const { return hasboot; }
  const deboor::Data& data() const { return dat; }
  const deboor::Fit& result() const { return shown; }
  const deboor::Boot& boot() const { return limits; }
  double agterbergSF = 1;

  QTabWidget* PageControl1 = nullptr;
  QLineEdit* smoothEdit = nullptr;
  QPushButton *computeButton = nullptr, *crossvalButton = nullptr, *bootstrapButton = nullptr,
              *graphsetButton = nullptr;
  QCheckBox *monotoneCheck = nullptr, *labelsCheck = nullptr, *pointsCheck = nullptr, *flipCheck = nullptr,
            *errorbarCheck = nullptr, *confCheck = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid *Grid1 = nullptr, *Grid2 = nullptr;

private:
  // Shows the fit at factor.
  void showfit(double factor, deboor::Fit&& f);
  Deboor spline;
  deboor::Gasdev gasdev;
  deboor::Data dat;
  deboor::Fit shown;
  deboor::Boot limits;
  bool hasboot = false, valid = false;
};
