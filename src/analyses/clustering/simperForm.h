#pragma once
// The SIMPER window: the variables ranked by their share of the average dissimilarity between
// two groups, or between all groups pooled.

#include "analyses/clustering/simper.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class ResultGrid;

class TsimperForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TsimperForm(QWidget* owner);

  void execute();
  // The computation, a background task: on `fresh` (a selection execute has just read and
  // checked, which the window holds once the task shows its results, comparing its first two
  // groups) or on the selection held with the groups chosen.
  void compute(TmyarrayP fresh = nullptr);

  QComboBox *groupCombo1 = nullptr, *groupCombo2 = nullptr, *distCombo = nullptr;
  QCheckBox* poolCheck = nullptr;
  QPushButton* recomputeButton = nullptr;
  QLabel* deltaLabel = nullptr;
  ResultGrid* simperGrid = nullptr;
};
