#pragma once
// The principal coordinates window: the eigenvalue summary, the scatter plot of two coordinates
// with the group overlays, and the table of coordinates.

#include "analyses/ordination/pco.h"
#include "analyses/shared/overlaychecksForm.h"
#include "widgets/AnalysisForm.h"
#include "workbench/selectionreaders.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TpcoForm : public AnalysisForm, public ordination::OverlayChecks {
  Q_OBJECT
public:
  explicit TpcoForm(QWidget* owner);

  // The menu command: reads and checks the selection, shows the window and computes.
  void execute();
  // The computation on the held selection in a background task; false when it did not start.
  // The window keeps what it showed until the results arrive, and when the computation fails or
  // is stopped.
  bool recompute();
  void fillscores();
  void columnsplot();

  bool processing() const { return busy(); }
  const pco::Result& result() const { return res; }
  bool computed() const { return havecomputed; }

  QTabWidget* PageControl1 = nullptr;
  ResultGrid* summaryGrid = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox *corrCombo = nullptr, *exponentCombo = nullptr;
  QPushButton* recomputeButton = nullptr;
  QProgressBar* AniIndicator1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  QComboBox *pc1Combo = nullptr, *pc2Combo = nullptr;
  QCheckBox* scaleCheck = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  void publish(pco::Result&& fresh, const Tmyarray& rows);
  void fillcombos();
  pco::Result res;
  // The rows the results belong to (names, symbols, groups): a later selection whose
  // computation ended early does not change what the plot and the table show.
  Tmyarray shownrows;
  MixedMeasures mixed;
  bool havecomputed = false;
  bool filling = false; // combos being refilled: their changes draw nothing
};
