#pragma once
// The "Remove size from distances" window: the size component removed from a block of distance
// measurements in place, by Burnaby's projection (raw or logarithmic) or against a standard.

#include "analyses/landmarks/remsizedist.h"
#include "widgets/AnalysisForm.h"

class QRadioButton;

class TremsizedistForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TremsizedistForm(QWidget* owner);

  // The menu command: reads the selection (kept for the OK run) and shows the options.
  void execute();
  // The computation of the chosen method and the write-back; false when refused.
  bool burnaby();
  void computeButtonClick();

  QRadioButton *RadioIsoBurnaby = nullptr, *RadioAlloBurnaby = nullptr, *RadioAlloStandard = nullptr;
  QPushButton* computeButton = nullptr;
};
