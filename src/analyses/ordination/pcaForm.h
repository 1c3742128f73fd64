#pragma once
// The principal components window: summary, scores and loadings tables, and the scatter,
// loadings and scree plots of the selection.

#include "analyses/ordination/pca.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class ResultGrid;

class TpcaForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TpcaForm(QWidget* owner);

  // The menu command: reads and checks the selection, computes, and shows the window.
  void execute();
  // The whole computation from the held selection; false when it ended at a message.
  bool recompute();
  void fillscoretable();
  void filloadtable();
  void columnsplot1();
  void columnsplot2(bool loadtable);
  void columnsplot3();

  bool processing() const { return busy(); }
  // The results shown (valid while computed() is true).
  const pca::Result& result() const { return res; }
  bool computed() const { return havecomputed; }

  QTabWidget* PageControl1 = nullptr;
  ResultGrid* summaryGrid = nullptr;
  ResultGrid* Grid1 = nullptr;
  ResultGrid* Grid2 = nullptr;
  QComboBox *matrixCombo = nullptr, *groupsCombo = nullptr, *missingCombo = nullptr;
  QLineEdit* bootEdit = nullptr;
  QPushButton* recomputeButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  GraphView *PaintBox1 = nullptr, *PaintBox2 = nullptr, *PaintBox3 = nullptr;
  QComboBox *pc1Combo = nullptr, *pc2Combo = nullptr, *compoCombo = nullptr;
  QCheckBox *ellipseCheck = nullptr, *convexCheck = nullptr, *mstCheck = nullptr, *labelsCheck = nullptr,
            *grouplabelsCheck = nullptr, *biplotCheck = nullptr, *scaleCheck = nullptr, *brstickCheck = nullptr;
  QRadioButton *coeffRadio = nullptr, *corrRadio = nullptr;
  QPushButton *graphsetButton = nullptr, *graphsetButton2 = nullptr, *graphsetButton3 = nullptr;

private:
  bool computeon(TmyarrayP sel);
  void fillcombos();
  bool ready() const { return havecomputed && arr; }
  pca::Result res;
  bool havecomputed = false;
  bool filling = false; // combos being refilled: their changes draw nothing
};
