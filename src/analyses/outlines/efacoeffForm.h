#pragma once
// The elliptic Fourier coefficients window: size and 30 normalised harmonics of every outline row
// of the selection, and any one outline redrawn from a chosen number of harmonics.

#include <vector>

#include "analyses/outlines/efacoeff.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class TefacoeffForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TefacoeffForm(QWidget* owner);

  // The menu command: reads and checks the selection, computes every outline, fills the table
  // and the shape list, draws the first outline and shows the window.
  void execute();
  // Rebuilds the outline chosen in shapeCombo from the first "Modes:" harmonics.
  void drawshape();
  void rotCheckChange();

  // The coefficients shown, one per row of the held selection.
  const std::vector<efacoeff::Outline>& outlines() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  ResultGrid* coeffGrid = nullptr;
  QCheckBox* rotCheck = nullptr;
  QComboBox* shapeCombo = nullptr;
  QSpinBox* modesSpin = nullptr;
  QPushButton* graphsetButton = nullptr;
  GraphView* PaintBox1 = nullptr;

  int M = 0;    // outlines (rows)
  int N2 = 0;   // points per outline

private:
  // Computes on sel (a fresh selection, which becomes the window's with the results, or the one
  // held) at once or in the task. Started, a fresh selection is the run's (the window's with its
  // results, freed without them).
  enum class Outcome { NotStarted, Started };
  Outcome compute(TmyarrayP sel, bool fresh);

  std::vector<efacoeff::Outline> res;
  int published = 0;  // runs whose results were shown
  bool filling = false;
};
