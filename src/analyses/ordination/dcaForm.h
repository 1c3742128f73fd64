#pragma once
// The detrended correspondence analysis window: four eigenvalues, the integer scores of rows and
// columns on the first three axes, and their joint scatter plot with the group overlays of the rows.

#include "analyses/ordination/dca.h"
#include "analyses/shared/overlaychecksForm.h"
#include "widgets/AnalysisForm.h"
#include "workbench/selectionreaders.h"
#include "workbench/selection.h"

#include <memory>

class CellGrid;
class GraphView;
class QCheckBox;
class QLabel;
class QProgressBar;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class TdetrendForm : public AnalysisForm, public ordination::OverlayChecks {
  Q_OBJECT
public:
  explicit TdetrendForm(QWidget* owner);

  // The menu command: reads and checks the selection, shows the window and computes.
  void execute();
  // One computation of four axes with the current options on the selection held, a background
  // task. False when it could not start.
  bool compute();
  void fillgrid();
  void columnsplot();

  bool processing() const { return busy(); }
  bool computed() const { return havecomputed; }
  const decorana::Result& result() const { return *res; }

  QTabWidget* PageControl1 = nullptr;
  ResultGrid *Grid1 = nullptr, *Grid2 = nullptr;
  QProgressBar* AniIndicator1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  QCheckBox *detrendCheck = nullptr, *axisCheck = nullptr, *rowsCheck = nullptr, *columnsCheck = nullptr;
  QSpinBox* MKSpin = nullptr;
  QLabel* Label1 = nullptr;
  QLabel *e1Label = nullptr, *e2Label = nullptr, *e3Label = nullptr, *e4Label = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  // What the plot shows: the second and third axes or the first two, rows, columns, overlays.
  struct Shown {
    bool second = false, rows = true, columns = true;
    ordination::ScatterOverlays overlays;
  };
  static void scatter(grcontextP grc, const decorana::Result& res, const Tmyarray& shown, const Shown& view);
  // The row (or column) scores of the results, read from them when a cell is shown.
  static void scores(CellGrid& grid, const QStringList& names, const std::shared_ptr<const decorana::Result>& res, bool rows);
  // The computation as a task on the record held, or (`held` null) on the selection the task
  // reads from `sheet`, which the window holds once the task shows its results.
  bool start(const Tmyarray* held, std::shared_ptr<const DataSheet> sheet, const SheetSelection& selection);
  void optionschanged();
  void enablesegments();
  bool hideonfailure = false; // the running computation opened the window (execute, on a new selection)
  // The results shown, of the record held (`arr`): the score tables read them when shown.
  std::shared_ptr<const decorana::Result> res = std::make_shared<const decorana::Result>();
  bool havecomputed = false;
};
