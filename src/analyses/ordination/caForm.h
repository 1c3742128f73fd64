#pragma once
// The correspondence analysis window: the inertia summary, the joint scatter plot of rows and
// columns in one of two scalings with the group overlays of the rows, and the two score tables.

#include <memory>

#include "analyses/ordination/ca.h"
#include "analyses/shared/overlaychecksForm.h"
#include "widgets/AnalysisForm.h"
#include "graphics/grcontext.h"
#include "workbench/selectionreaders.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TcorrespondForm : public AnalysisForm, public ordination::OverlayChecks {
  Q_OBJECT
public:
  explicit TcorrespondForm(QWidget* owner);

  // The menu command: reads and checks the selection, computes, shows.
  void execute();
  void fillgrid();
  void columnsplot();

  bool processing() const { return busy(); }
  bool computed() const { return havecomputed; }
  const ca::Result& result() const { return *res; }

  QTabWidget* PageControl1 = nullptr;
  ResultGrid *summaryGrid = nullptr, *Grid1 = nullptr, *Grid2 = nullptr;
  QProgressBar* AniIndicator1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  QComboBox *pc1Combo = nullptr, *pc2Combo = nullptr, *scaleCombo = nullptr;
  QCheckBox *rowsCheck = nullptr, *columnsCheck = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  void fillcombos();
  // The joint plot of axes a and b (1-based).
  static void scatter(grcontextP grc, const ca::Result& res, const Tmyarray& shown, int a, int b, bool colprincipal,
                      bool rows, bool cols, const ordination::ScatterOverlays& o);
  // Shared with the score tables, which read it when shown.
  std::shared_ptr<const ca::Result> res = std::make_shared<const ca::Result>();
  // The rows and columns the results belong to: a later refused or failed run leaves them.
  Tmyarray shown;
  bool havecomputed = false;
  bool filling = false;
};
