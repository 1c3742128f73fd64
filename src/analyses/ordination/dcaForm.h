#pragma once
// The detrended correspondence analysis window: four eigenvalues, the integer scores of rows and
// columns on the first three axes, and their joint scatter plot with the group overlays of the rows.

#include "analyses/ordination/dca.h"
#include "analyses/shared/overlaychecksForm.h"
#include "widgets/AnalysisForm.h"
#include "workbench/readers.h"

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
  // One computation of four axes with the current options, a background task: on `fresh` (a
  // selection execute has just read, which the window holds once the task shows its results; a
  // table that did not fit then hides the window) or on the selection held. False when it could
  // not start.
  bool compute(TmyarrayP fresh = nullptr);
  void fillgrid();
  void columnsplot();

  bool processing() const { return busy(); }
  bool computed() const { return havecomputed; }
  const decorana::Result& result() const { return res; }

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
  static void scores(CellGrid& grid, const QStringList& names, const std::vector<bool>& has,
                     const std::vector<std::vector<int>>& score, int naxes);
  void optionschanged();
  void enablesegments();
  bool hideonfailure = false; // the running computation opened the window (execute, on a new selection)
  decorana::Result res;
  // The rows and columns the results belong to (names, symbols, colours, groups).
  Tmyarray shown;
  bool havecomputed = false;
};
