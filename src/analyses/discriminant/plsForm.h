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
  // The analysis of the held selection with the current options; false when it ended early.
  bool compute();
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
