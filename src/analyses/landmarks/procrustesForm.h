#pragma once
// The "Procrustes fit" window: its options, then the fit of the selected landmark rows written
// back into the sheet in place.

#include "analyses/landmarks/procrustes.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class QRadioButton;

class TprocrustesForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TprocrustesForm(QWidget* owner);

  // The menu command: reads the selection (kept for the OK run) and shows the options.
  void execute();
  // The checks, the fit and the write-back; false when refused.
  bool procrustes();
  void computeButtonClick();

  QRadioButton *Radio2D = nullptr, *Radio3D = nullptr;
  QCheckBox *majorCheck = nullptr, *rescaleCheck = nullptr, *addsizeCheck = nullptr;
  QPushButton* computeButton = nullptr;
};
