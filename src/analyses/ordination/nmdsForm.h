#pragma once
// The non-metric multidimensional scaling window: scatter plot with group overlays and
// environmental vectors, the scores and correlations table, and the Shepard plot with the stress
// and the axes' R^2. The ordination runs on "Compute" only.

#include "analyses/ordination/nmds.h"
#include "analyses/shared/overlaychecksForm.h"
#include "widgets/AnalysisForm.h"

class CellGrid;
class GraphView;
class PreparedGraph;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class ResultGrid;

class TnmdsForm : public AnalysisForm, public ordination::OverlayChecks {
  Q_OBJECT
public:
  explicit TnmdsForm(QWidget* owner);

  // The menu command: reads and checks the selection and shows the window, ready for "Compute".
  void execute();
  // "Compute": the distances of the held selection and the 11 runs in a background task; false
  // when refused or when a task already runs.
  bool recompute();
  void plotplot();
  void plotshepard();
  void fillscores();

  bool processing() const { return busy(); }
  bool computed() const { return havecomputed; }
  const nmds::Result& result() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView *PaintBox1 = nullptr, *PaintBox2 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox *corrCombo = nullptr, *dataCombo = nullptr;
  QRadioButton *dim2DRadio = nullptr, *dim3DRadio = nullptr, *ax12Radio = nullptr, *ax23Radio = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QLineEdit* envirEdit = nullptr;
  QPushButton *recomputeButton = nullptr, *graphsetButton = nullptr, *graphsetButton2 = nullptr;
  QLabel *stressLabel = nullptr, *R2Label1 = nullptr, *R2Label2 = nullptr, *R2Label3 = nullptr, *axis3Label = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  // The results of a run with the graphs and the table its task made.
  void publish(nmds::Result&& fresh, const PreparedGraph& scatter, const PreparedGraph& shepard, CellGrid& table);
  // The stress and the axes' R^2 under the Shepard plot.
  void showstress();
  nmds::Result res;
  MixedMeasures mixed;
  bool havecomputed = false;
};
