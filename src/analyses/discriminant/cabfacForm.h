#pragma once
// The CABFAC factor analysis window: eigenvalues, varimax loadings of the samples and scores of
// the variables with their plots; with an environmental first column the quadratic calibration,
// its reconstructions (cross-validated on request) and the transfer-function file.

#include <memory>

#include "analyses/shared/cabfac.h"
#include "analyses/shared/overlaychecksForm.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"
#include "workbench/selectionreaders.h"
#include "workbench/selection.h"

class CellGrid;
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
  const cabfac::Factors& factors() const { return *fac; }
  // The predictions of the last reconstruction plot.
  const TarrayD& predictions() const { return *yhat; }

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
  // The selection of a sheet, read in the task.
  struct Fresh {
    std::shared_ptr<const DataSheet> sheet;
    SheetSelection selection;
  };
  // The decomposition of the selection `read` (none: the analysis shown) when given, the factors
  // of `f` when `refactor`, and the reconstructions of the cross-validation chosen, with their
  // tables and graphs, in a background task that shows them all at once. False when a task runs.
  struct Outcome;
  struct Shown {
    PreparedGraph plot1, plot2, plot3;
    std::shared_ptr<CellGrid> summary, factors, scores, env;
  };
  bool start(const Fresh& read, bool hasenv, bool refactor, int f);
  void publish(Outcome& out, const Shown& shownnow);
  // The graphs, made the same in the task and on the UI thread.
  static void scatterplot(grcontextP grc, const cabfac::Factors& fac, const Tmyarray& sel, const cabfac::Analysis& an,
                          int a, int c, const ordination::ScatterOverlays& o);
  static void scoreplot(grcontextP grc, const cabfac::Factors& fac, const cabfac::Analysis& an, int c);
  static void reconstructionplot(grcontextP grc, const cabfac::Analysis& an, const TarrayD& yhat, bool made,
                                 const Tmyarray& sel, const ordination::ScatterOverlays& o);
  void showfit();
  // The record the results belong to, without its numbers (they became the analysed rows).
  std::shared_ptr<const Tmyarray> record;
  // The results shown: the analysis, the factors, the reconstructions and their fit.
  std::shared_ptr<const cabfac::Analysis> an = std::make_shared<const cabfac::Analysis>();
  std::shared_ptr<const cabfac::Factors> fac = std::make_shared<const cabfac::Factors>();
  std::shared_ptr<const TarrayD> yhat = std::make_shared<const TarrayD>();
  bool predicted = false, fitted = false;
  double r2 = 0, rmse = 0;
  QString envname;
  bool havecomputed = false;
  bool filling = false;   // lists being refilled: their changes draw nothing
};
