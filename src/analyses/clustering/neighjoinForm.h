#pragma once
// The neighbour-joining window: the tree of the selected rows from any distance of the list,
// rooted on its final branch or on a chosen row, with bootstrap supports and the Nexus file.

#include "analyses/shared/distancechoice.h"
#include "analyses/clustering/neighjoin.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"

class QComboBox;
class QLineEdit;
class QProgressBar;
class QScrollArea;

class TneighjoinForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TneighjoinForm(QWidget* owner);

  void execute();
  // The computation, a background task, on `fresh` (a selection execute has just read: the window
  // holds it once the task shows its tree, and a refusal frees it; the root goes back to the final
  // branch) or on the selection held; the publisher draws. False when refused.
  bool rerun(TmyarrayP fresh = nullptr);
  void saveButtonClick();
  void FormResize();

  const neighjoin::nodetype* root() const { return tree.root; }
  int errflag = 0;
  // The replicates behind the supports of the tree shown, and its rows and columns.
  int bootn = 0;
  int M = 0, N = 0;

  QComboBox *corrCombo = nullptr, *rootCombo = nullptr;
  QLineEdit* bootEdit = nullptr;
  QPushButton *recomputeButton = nullptr, *saveButton = nullptr, *graphsetButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  GraphView* PaintBox1 = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Outcome;
  void publish(Outcome& out, const PreparedGraph& plot);
  // No tree; `said`: the cause has given its message, which stays the only one.
  void failed(bool said = false);
  neighjoin::Tree tree;
  MixedMeasures mixed;
  bool drawn = false;
  bool opening = false; // the running computation was started by execute on a hidden window
};
