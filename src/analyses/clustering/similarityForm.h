#pragma once
// The full row-by-row matrix of one similarity or distance measure of the selected rows.

#include "analyses/shared/distancechoice.h"
#include "widgets/AnalysisForm.h"

class QComboBox;
class QProgressBar;
class ResultGrid;

class TsimilarityForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TsimilarityForm(QWidget* owner);

  // The menu command: reads the selection and computes its matrix in a background task (ten
  // thousand rows make a table of a hundred million cells); the selection is held, and the grid
  // replaced, when the matrix is shown.
  void execute();
  // The matrix of the held selection under the chosen measure, in a background task.
  void recompute();

  int M = 0, N = 0;
  QComboBox* corrCombo = nullptr;
  ResultGrid* simGrid = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  void start();
  MixedMeasures mixed;
};
