#pragma once
// The hierarchical clustering window: the dendrogram of the selected rows (and in two-way mode
// the column tree and the data matrix), the cophenetic correlation, bootstrap support of the
// nodes and the Nexus tree file.

#include "analyses/clustering/cluster.h"
#include "analyses/clustering/clusterplot.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QScrollArea;

class TclusterForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TclusterForm(QWidget* owner);

  // The menu command: reads the selection, shows the window and computes.
  void execute();
  // The whole computation, a background task, on `fresh` (a selection execute has just read: the
  // window holds it once the task shows its tree, and a refusal frees it) or on the selection
  // held; the publisher draws. False when refused.
  bool dendroplot(TmyarrayP fresh = nullptr);
  void saveButtonClick();
  // The picture's size follows the scroll box (and the rows, or the two-way matrix).
  void FormResize();

  bool processing() const { return busy(); }
  // What the tree shown was computed from: 0 after a tree was shown, 1 after a refusal or a
  // failure (Save then writes nothing); the replicates behind its supports; its rows and columns.
  int errflag = 1;
  int bootn = 0;
  int M = 0, N = 0;
  double leaflevel = 0;
  TarrayI qpermut, rpermut;
  cluster::nodetype* root() const { return rowtree.root; }
  cluster::nodetype* root2() const { return coltree.root; }

  QComboBox *algoCombo = nullptr, *corrCombo = nullptr;
  QCheckBox *twowayCheck = nullptr, *collapseCheck = nullptr;
  QRadioButton *noneRadio = nullptr, *stratRadio = nullptr, *groupRadio = nullptr;
  QLineEdit* bootEdit = nullptr;
  QPushButton *recomputeButton = nullptr, *saveButton = nullptr, *graphsetButton = nullptr;
  QLabel *cophLabel1 = nullptr, *cophLabel2 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  GraphView* PaintBox1 = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // What the task of one computation hands the window.
  struct Outcome {
    cluster::Tree rowtree, coltree;
    cluster::Cophenetic coph;
    cluster::Options options;
    double leaflevel = 0;
    int bootn = 0, M = 0, N = 0;
    bool twoway = false, ok = false, colok = false, bootok = true, replicatefailed = false;
    bool said = false; // the failure gave its own message (a measure without common values)
    // The picture, laid out and drawn in the task.
    TarrayI qpermut, rpermut;
    cluster::TwoWaySizes sizes;
    bool picture = false;
  };
  // In the task: the tree's picture for a scroll box of `box`.
  static void drawtree(Outcome& out, const PreparedGraph& plot, QSize box, int scrollbar, bool collapse, const TarrayDD& data);
  void publish(Outcome& out, const PreparedGraph& plot);
  // No tree; `said`: the cause has given its message, which stays the only one.
  void failed(bool said = false);
  void algoComboChange();
  // The measure box and "Collapse to groups" as the settings shown want them (settings put back
  // have sent no signals).
  void enablesettings();
  cluster::Options options() const;
  cluster::Tree rowtree, coltree;
  MixedMeasures mixed;
  cluster::TwoWaySizes twowaysizes;
  bool drawn = false;      // the graph has been drawn once
  bool twowayshown = false; // the picture shows the two-way plot
  bool opening = false;     // the running computation was started by execute on a hidden window
};
