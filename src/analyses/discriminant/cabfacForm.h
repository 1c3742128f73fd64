#pragma once
// The CABFAC factor analysis window: eigenvalues, varimax loadings of the samples and scores of
// the variables with their plots; with an environmental first column the quadratic calibration,
// its reconstructions (cross-validated on request) and the transfer-function file.

#include <memory>

#include "analyses/shared/cabfac.h"
#include "analyses/shared/overlaychecksForm.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class TcabfacForm : public AnalysisForm, public ordination::OverlayChecks {
  Q_OBJECT
public:
  explicit TcabfacForm(QWidget* owner);

  void execute();
  // The solution for the current factor count from the held eigen-decomposition, with the
  // reconstructions of the cross-validation chosen: a background task.
  void compute();
  void columnsplot1();
  void columnsplot2();
  void columnsplot3();
  void saveButtonClick();

  bool computed() const { return havecomputed; }
  const cabfac::Analysis& analysis() const { return *an; }
  const cabfac::Factors& factors() const { return fac; }
  // The predictions of the last reconstruction plot.
  const TarrayD& predictions() const { return yhat; }

  QTabWidget* TabControl1 = nullptr;
  ResultGrid* summaryGrid = nullptr;
  QSpinBox* factorsSpin = nullptr;
  QPushButton* saveButton = nullptr;
  GraphView* PaintBox1 = nullptr;
  QComboBox *pc1Combo = nullptr, *pc2Combo = nullptr;
  ResultGrid* factorsGrid = nullptr;
  GraphView* PaintBox2 = nullptr;
  QComboBox* compoCombo = nullptr;
  ResultGrid* scoresGrid = nullptr;
  GraphView* PaintBox3 = nullptr;
  QComboBox* crossvalCombo = nullptr;
  QCheckBox *reconellipseCheck = nullptr, *reconvexCheck = nullptr, *reconlabelsCheck = nullptr,
            *recongroupCheck = nullptr;
  QLabel *r2Label = nullptr, *rmsepLabel = nullptr;
  ResultGrid* reconGrid = nullptr;
  QWidget *reconplotPage = nullptr, *reconPage = nullptr;

private:
  void setreconstruction(bool on);
  // The decomposition of `fresh` (read by execute, held once the task shows its results) when
  // given, the factors of `f` when `refactor`, and the reconstructions of the cross-validation
  // chosen, in a background task that shows them all at once.
  struct Outcome;
  void start(TmyarrayP fresh, bool hasenv, bool refactor, int f);
  void publish(Outcome& out);
  // The results shown: the analysis, the factors, the reconstructions and their fit.
  std::shared_ptr<const cabfac::Analysis> an = std::make_shared<const cabfac::Analysis>();
  cabfac::Factors fac;
  TarrayD yhat;
  bool predicted = false, fitted = false;
  double r2 = 0, rmse = 0;
  QString envname;
  bool havecomputed = false;
  bool filling = false;   // lists being refilled: their changes draw nothing
};
