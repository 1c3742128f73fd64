#pragma once
// What the principal components windows share: the "Summary" tab with its group, missing-value
// and bootstrap options, the score scatter plot, the "Scores" and "Loadings" tables, the scree
// plot, and the road from the menu command through the computation (with its pumped bootstrap)
// to the drawings. A window adds its own options, its fourth tab and its computation.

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
  // The whole computation from the held selection; false when it ended at a message.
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

  // The window's own computation on the selection with its options; on success it keeps the new
  // results (what pcres() returns) and true.
  virtual bool computeresult(const Tmyarray& sel, int bootn, bool& bootreset, const std::function<void(int)>& progress) = 0;
  virtual const pca::Result& pcres() const = 0;
  // After a computation: the window's own drawings and tables (its fourth tab, the loadings).
  virtual void drawresults() = 0;

  bool ready() const { return havecomputed && arr; }
  virtual void fillcombos();
  virtual void fillsummary();
  // One computation on `sel`; on success the results and `sel` become the window's (it holds it).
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
};
