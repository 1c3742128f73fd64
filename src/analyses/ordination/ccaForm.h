#pragma once
// The canonical correspondence window: the triplot of sites, species and environmental
// variables in two scalings, the score and eigenvalue tables, and the permutation test of the
// axes and the trace, run in the background.

#include <memory>

#include "analyses/ordination/cca.h"
#include "analyses/shared/overlaychecksForm.h"
#include "graphics/grcontext.h"
#include "widgets/AnalysisForm.h"
#include "workbench/selectionreaders.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TccaForm : public AnalysisForm, public ordination::OverlayChecks {
  Q_OBJECT
public:
  explicit TccaForm(QWidget* owner);

  // The menu command: asks for the number of environmental variables; a task reads the
  // selection, checks, computes and makes the tables and the plot, which are shown at once.
  void execute();
  void scatplot();
  void fillgrid1();
  void fillgrid2();
  void fillgrid3();
  // The permutation test of "Compute", in the background.
  void permutation();

  bool processing() const { return busy(); }
  bool computed() const { return havecomputed; }
  const cca::Result& result() const { return *res; }
  const cca::TestResult& test() const { return tested; }

  QTabWidget* TabControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid *Grid1 = nullptr, *Grid2 = nullptr, *Grid3 = nullptr;
  QComboBox *pc1Combo = nullptr, *pc2Combo = nullptr;
  QCheckBox *rowCheck = nullptr, *rowlabelsCheck = nullptr, *dotCheck = nullptr, *labelCheck = nullptr,
            *triplotCheck = nullptr, *scalingCheck = nullptr;
  QDoubleSpinBox* triplotSpin = nullptr;
  QPushButton *graphsetButton = nullptr, *permButton = nullptr;
  QLineEdit* permEdit = nullptr;
  QLabel *traceLabel = nullptr, *tracepLabel = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  // What the triplot shows, read from the controls.
  struct PlotOptions {
    int a = 1, b = 2; // the axes, 1-based
    bool type2 = false, sitedots = true, sitelabels = true, speciesdots = true, specieslabels = true, triplot = false;
    double amplifier = 1;
    ordination::ScatterOverlays overlays;
  };
  PlotOptions plotoptions() const;
  static void scatter(grcontextP grc, const cca::Result& r, const Tmyarray& names, const PlotOptions& o);
  std::shared_ptr<const cca::Result> res;
  // The names, symbols, colours and groups of the rows the results belong to (no numbers).
  std::shared_ptr<const Tmyarray> shown;
  cca::TestResult tested;
  bool havecomputed = false;
  bool havetested = false;
  bool filling = false;
};
