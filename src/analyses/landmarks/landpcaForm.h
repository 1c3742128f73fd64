#pragma once
// The "Landmarks PCA" window: relative warps of two-dimensional landmarks with summary, scores
// and loadings tables, the score scatter plot, the deformation of one component on the mean
// shape (vectors, links, thin-plate grid) and the scree plot.

#include "analyses/landmarks/landpca.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QProgressBar;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class TlandpcaForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TlandpcaForm(QWidget* owner);

  // The menu command: reads and checks the selection, computes, and shows the window.
  void execute();
  // The whole computation from the held selection; false when it ended at a message.
  bool recompute();
  void fillscoretable();
  void filloadtable();
  void columnsplot1();
  void columnsplot2();
  void columnsplot3();

  bool processing() const { return busy(); }
  const landpca::Result& result() const { return res; }
  bool computed() const { return havecomputed; }

  QTabWidget* PageControl1 = nullptr;
  ResultGrid *summaryGrid = nullptr, *Grid1 = nullptr, *Grid2 = nullptr;
  QComboBox *groupsCombo = nullptr, *missingCombo = nullptr;
  QLineEdit* bootEdit = nullptr;
  QPushButton* recomputeButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  GraphView *PaintBox1 = nullptr, *PaintBox2 = nullptr, *PaintBox3 = nullptr;
  QComboBox *pc1Combo = nullptr, *pc2Combo = nullptr, *compoCombo = nullptr;
  QCheckBox *ellipseCheck = nullptr, *convexCheck = nullptr, *mstCheck = nullptr, *labelsCheck = nullptr,
            *grouplabelsCheck = nullptr, *biplotCheck = nullptr, *scaleCheck = nullptr, *brstickCheck = nullptr;
  QCheckBox *vectorCheck = nullptr, *splineCheck = nullptr, *jacobiCheck = nullptr, *linkCheck = nullptr,
            *eigenvalCheck = nullptr;
  QSpinBox* gridlinesSpin = nullptr;
  QDoubleSpinBox* scoreSpin = nullptr;
  QPushButton *graphsetButton = nullptr, *graphsetButton2 = nullptr, *graphsetButton3 = nullptr;

private:
  bool computeon(TmyarrayP sel);
  void fillcombos();
  bool ready() const { return havecomputed && arr; }
  landpca::Result res;
  bool havecomputed = false;
  bool filling = false;  // combos or the score being reset: their changes draw nothing
  bool first = true;     // the next deformation drawing is the first after a computation
  bool extentfixed = false;
  double xstart = 0, xend = 1, ystart = 0, yend = 1;
};
