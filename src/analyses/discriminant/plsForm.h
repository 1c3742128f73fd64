#pragma once
// The two-block partial least squares window: singular values with permutation p values, scores
// and loadings with their plots.

#include "analyses/discriminant/pls.h"
#include "widgets/AnalysisForm.h"
#include "workbench/selectionreaders.h"
#include "workbench/selection.h"

#include <memory>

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
  // The selection of a sheet, read in the task.
  struct Fresh {
    std::shared_ptr<const DataSheet> sheet;
    SheetSelection selection;
  };
  // The analysis with the current options, a background task: on the selection `read` with `n1`
  // variables in the first block (read and checked in the task; the window holds it once the
  // task shows its results), or on the selection held. False when it does not start.
  bool compute(const Fresh& read = {}, int n1 = 0);
  void columnsplot();
  void columnsplot2();

  bool computed() const { return havecomputed; }
  const pls::Result& result() const { return *res; }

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
  ordination::ScatterOverlays scatteroverlays() const;
  // The selection the results belong to (its numbers for Recompute) and the results.
  std::shared_ptr<const Tmyarray> data;
  std::shared_ptr<const pls::Result> res = std::make_shared<const pls::Result>();
  int p1 = 0;
  bool havecomputed = false;
  bool filling = false;
};
