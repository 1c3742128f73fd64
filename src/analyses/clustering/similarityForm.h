#pragma once
// The full row-by-row matrix of one similarity or distance measure of the selected rows.

#include "analyses/shared/distancechoice.h"
#include "widgets/AnalysisForm.h"

class QComboBox;
class ResultGrid;

class TsimilarityForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TsimilarityForm(QWidget* owner);

  void execute();
  void recompute();

  int M = 0, N = 0;
  QComboBox* corrCombo = nullptr;
  ResultGrid* simGrid = nullptr;

private:
  MixedMeasures mixed;
};
