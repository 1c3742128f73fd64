#pragma once
// The two-block partial least squares window: singular values with permutation p values, scores
// and loadings with their plots.

#include "analyses/discriminant/pls.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ResultGrid;

class TplsForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TplsForm(QWidget* owner);

  void execute();
  // The analysis with the current options, a background task: on `fresh` with `n1` variables in
  // the first block (a selection execute has just read and checked, which the window holds once
  // the task shows its results; a refusal frees it), or on the selection held. False when refused.
  bool compute(TmyarrayP fresh = nullptr, int n1 = 0);
  void columnsplot();
  void columnsplot2();

  bool computed() const { return havecomputed; }
  const pls::Result& result() const { return res; }

  QTabWidget* TabControl1 = nullptr;
  ResultGrid* summaryGrid = nullptr;
  QLabel* sqcovarLabel = nullptr;
  QComboBox* matrixCombo = nullptr;
  QLineEdit* permutEdit = nullptr;
  QPushButton* recomputeButton = nullptr;
  GraphView* PaintBox1 = nullptr;
  QComboBox *xaxisCombo = nullptr, *xblockCombo = nullptr, *yaxisCombo = nullptr, *yblockCombo = nullptr;
  QCheckBox *ellipseCheck = nullptr, *convexCheck = nullptr, *mstCheck = nullptr, *labelsCheck = nullptr,
            *biplotCheck = nullptr;
  ResultGrid* Grid1 = nullptr;
  GraphView* PaintBox2 = nullptr;
  QRadioButton *block1Radio = nullptr, *block2Radio = nullptr;
  QComboBox* axisCombo = nullptr;
  ResultGrid* Grid2 = nullptr;

private:
  pls::Result res;
  int p1 = 0;
  bool havecomputed = false;
  bool filling = false;
};
