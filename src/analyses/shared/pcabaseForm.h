#pragma once
// What the principal components windows share: the "Summary" tab with its group, missing-value
// and bootstrap options, the score scatter plot, the "Scores" and "Loadings" tables, the scree
// plot, and the road from the menu command through the computation to the drawings. A window
// adds its own options, its fourth tab and its computation, which runs as the window's background
// task (computework).

#include <functional>
#include <memory>

#include "analyses/shared/pca.h"
#include "analyses/shared/pcagraphs.h"
#include "analyses/shared/overlaychecksForm.h"
#include "widgets/AnalysisForm.h"
#include "workbench/selection.h"

class CellGrid;

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class QVBoxLayout;
class ResultGrid;

class PcaBaseForm : public AnalysisForm, public ordination::OverlayChecks {
  Q_OBJECT
public:
  // The menu command: reads and checks the selection, computes, and shows the window.
  void execute();
  // The whole computation from the held selection; false when it ended at a message (for a
  // background task: when it was refused before it started).
  bool recompute();
  // The scores table, the score plot and the scree plot of the results shown, with the options
  // shown (a window of a common allometric component names its components so).
  void fillscoretable();
  void columnsplot1();
  void columnsplot3();

  bool processing() const { return busy(); }
  bool computed() const { return havecomputed; }
  // Component j of a common allometric component window: "CAC", "RSC 1", ...
  static QString cacname(int j);

  QTabWidget* PageControl1 = nullptr;
  ResultGrid *summaryGrid = nullptr, *Grid1 = nullptr, *Grid2 = nullptr;
  QComboBox *groupsCombo = nullptr, *missingCombo = nullptr;
  QLineEdit* bootEdit = nullptr;
  QPushButton* recomputeButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  GraphView *PaintBox1 = nullptr, *PaintBox2 = nullptr, *PaintBox3 = nullptr;
  QComboBox *pc1Combo = nullptr, *pc2Combo = nullptr, *compoCombo = nullptr;
  QCheckBox *biplotCheck = nullptr, *scaleCheck = nullptr, *brstickCheck = nullptr;
  QPushButton *graphsetButton = nullptr, *graphsetButton2 = nullptr, *graphsetButton3 = nullptr;

protected:
  // Builds the "Summary", "Scatter plot" and "Scores" tabs; the window then adds its own options
  // to `summaryoptions` (index 0 is above "Groups"), builds its fourth tab with graphpage and
  // calls finishpages.
  PcaBaseForm(QWidget* owner, const QString& caption, const QStringList& missingitems, const char* sizemessage);
  void graphpage(const char* tab, const char* box, GraphView*& view, QVBoxLayout*& side);
  // The "Loadings" and "Scree plot" tabs and the bottom panel.
  void finishpages(const QString& helppage);

  // The window's own computation as a background task. Called on the UI thread, it reads the
  // window's options into values and returns the work, which computes on the task's own copy of
  // the selection with those values alone, asks `keepgoing` in its long loops (an answer of
  // false: it returns nothing) and returns what makes its results the window's (what pcres()
  // returns), run by the publisher before the drawings. Nothing returned means stopped or failed
  // (a library message says why). bootreset is set when a bootstrap was refused (its count goes
  // back to 0).
  // The work returns `adopt` and, for the tables and graphs the task makes before it (summary,
  // scores, loadings, score and scree plots), `pc`, the components inside the results adopt takes
  // (valid until adopt runs), the names of the loadings' rows (the selection's columns when
  // empty) and the builder of the window's own graph (PaintBox2, its fourth tab) on the selection,
  // with the options read when the work was made. A default Outcome: stopped or failed.
  using Adopt = std::function<void(PcaBaseForm& window)>;
  struct Outcome {
    Adopt adopt;
    const pca::Result* pc = nullptr;
    QStringList loadingnames;
    std::function<void(grcontextP grc, const Tmyarray& sel)> ownplot;
  };
  using Work = std::function<Outcome(const Tmyarray& sel, int bootn, bool& bootreset, const Keepgoing& keepgoing)>;
  virtual Work computework() = 0;
  virtual const pca::Result& pcres() const = 0;
  // After a computation: what the window shows of its own besides the graph of `ownplot`.
  virtual void drawresults() = 0;
  // The components of a common allometric component window: "CAC", "RSC 1", ..., its summary and
  // scree plot of the residual components alone, no biplot.
  virtual bool cacwindow() const { return false; }
  // The loadings table shows correlations rather than coefficients.
  virtual bool loadingcorrelations() const { return false; }
  // The loadings table of the results shown, its rows named `names` (the selection's columns when
  // empty).
  void fillloadings(const QStringList& names);

  bool ready() const { return havecomputed && arr; }
  virtual void fillcombos();
  // One computation on `sel` in the window's task: true once it has started on `sel`, which the
  // window then holds (its own only when the task shows its results); false when refused before.
  bool computeon(TmyarrayP sel);
  bool filling = false; // combos being refilled: their changes draw nothing

  // The windows of a common allometric component name their components "CAC", "RSC 1", ...; their
  // summary and scree plot show the residual components alone.
  void fillcaccombos(QComboBox* third);
  QVBoxLayout* summaryoptions = nullptr;

private:
  const char* sizemessage;
  bool havecomputed = false;
  QVBoxLayout* outer = nullptr;
  static bool hasmissing(const Tmyarray& sel);
  // The selection the task reads from a copy of the sheet, when no record is handed to it.
  struct Fresh {
    std::shared_ptr<const DataSheet> sheet;
    SheetSelection selection;
  };
  bool starttask(TmyarrayP sel, const Fresh& fresh, int bootn, const Work& work);
  // The views of results `pc` on selection `sel`: each made the same on the UI thread and in a
  // task.
  struct ViewOptions {
    pca::ScatterOptions scatter;
    bool brokenstick = false, correlations = false, cac = false;
  };
  ViewOptions viewoptions() const;
  static void summary(CellGrid& g, const pca::Result& pc, bool cac);
  static bool scores(CellGrid& g, const pca::Result& pc, const Tmyarray& sel, bool eigscale, bool cac,
                     const Keepgoing& keepgoing = {});
  static bool loadings(CellGrid& g, const pca::Result& pc, const Tmyarray& sel, const QStringList& names, bool correlations,
                       bool cac,
                       const Keepgoing& keepgoing = {});
  static void scatter(grcontextP grc, const pca::Result& pc, const Tmyarray& sel, const pca::ScatterOptions& o, bool cac);
  static void scree(grcontextP grc, const pca::Result& pc, bool brokenstick, bool cac);
};
