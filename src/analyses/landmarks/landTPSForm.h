#pragma once
// The "Thin-plate spline deformation" window: the spline from the mean shape (or one specimen)
// to one specimen as a warped grid with expansion factors, vectors, principal strains and links.

#include "analyses/landmarks/landTPS.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

class TlandTPSForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TlandTPSForm(QWidget* owner);

  // The menu command: reads the selection, fills the shape lists and draws from the mean shape.
  void execute();
  // Solves the spline and rebuilds the graph from the options.
  void columnsplot();
  // The last drawing found the spline system singular: no grid is shown.
  bool singular() const { return !solved; }

  QComboBox *fromCombo = nullptr, *toCombo = nullptr;
  QCheckBox *vectorCheck = nullptr, *splineCheck = nullptr, *jacobiCheck = nullptr, *linkCheck = nullptr,
            *strainCheck = nullptr, *extendxCheck = nullptr, *extendyCheck = nullptr;
  QSpinBox* gridlinesSpin = nullptr;
  QPushButton* graphsetButton = nullptr;
  QLabel* statusLabel = nullptr;
  GraphView* PaintBox1 = nullptr;

private:
  TarrayDD data; // the selection's matrix with missing cells filled
  int M = 0, k = 0;
  bool filling = false, solved = true;
  landTPS::Box box;
};
