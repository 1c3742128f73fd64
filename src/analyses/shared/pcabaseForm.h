#pragma once
// What the principal components windows share: the "Summary" tab with its group, missing-value
// and bootstrap options, the score scatter plot, the "Scores" and "Loadings" tables, the scree
// plot, and the road from the menu command through the computation to the drawings. A window
// adds its own options, its fourth tab and its computation: as a background task (computework),
// or on the UI thread with its pumped bootstrap (computeresult) for a window not yet moved.

#include <functional>

#include "analyses/shared/pca.h"
#include "analyses/shared/overlaychecksForm.h"
#include "widgets/AnalysisForm.h"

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
  // Each window may label or arrange these its own way.
  virtual void fillscoretable();
  virtual void columnsplot1();
  virtual void columnsplot3();

  bool processing() const { return busy(); }
  bool computed() const { return havecomputed; }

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
  // (a library message says why). bootreset as for computeresult. A window that returns no work
  // computes on the UI thread through computeresult.
  using Adopt = std::function<void(PcaBaseForm& window)>;
  using Work = std::function<Adopt(const Tmyarray& sel, int bootn, bool& bootreset, const Keepgoing& keepgoing)>;
  virtual Work computework() { return {}; }
  // The window's own computation on the selection with its options, on the UI thread; on success
  // it keeps the new results (what pcres() returns) and true.
  virtual bool computeresult(const Tmyarray& sel, int bootn, bool& bootreset, const std::function<void(int)>& progress)
  {
    (void)sel, (void)bootn, (void)bootreset, (void)progress;
    return false;
  }
  virtual const pca::Result& pcres() const = 0;
  // After a computation: the window's own drawings and tables (its fourth tab, the loadings).
  virtual void drawresults() = 0;

  bool ready() const { return havecomputed && arr; }
  virtual void fillcombos();
  virtual void fillsummary();
  // One computation on `sel`; on success the results and `sel` become the window's (it holds it).
  // With a background task (computework): true once it has started on `sel`, which the window
  // then holds (its own again when the task ends without results); false when refused before.
  bool computeon(TmyarrayP sel);
  bool filling = false; // combos being refilled: their changes draw nothing

  // The windows of a common allometric component name their components "CAC", "RSC 1", ...; their
  // summary and scree plot show the residual components alone.
  static QString cacname(int j);
  void fillcaccombos(QComboBox* third);
  void fillcacsummary();
  void caccolumnheaders(CellGrid& g) const;
  void cacscreeplot();
  QVBoxLayout* summaryoptions = nullptr;

private:
  const char* sizemessage;
  bool havecomputed = false;
  QVBoxLayout* outer = nullptr;
  bool computenow(TmyarrayP sel, int bootn);
  static bool hasmissing(const Tmyarray& sel);
  bool starttask(TmyarrayP sel, int bootn, const Work& work);
  void drawall();
};
