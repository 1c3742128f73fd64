#pragma once
// The "Procrustes fit" window: its options, then the fit of the selected landmark rows written
// back into the sheet in place, after which the window closes. A large selection is fitted in the
// window's task; Cancel leaves the sheet and the window as they were.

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
  // OK: the checks, the fit and the write-back (at once, or in the task on a large selection), then
  // the window closes; a stopped run leaves it open.
  void computeButtonClick();

  QRadioButton *Radio2D = nullptr, *Radio3D = nullptr;
  QCheckBox *majorCheck = nullptr, *rescaleCheck = nullptr, *addsizeCheck = nullptr;
  QPushButton* computeButton = nullptr;

private:
  // The run in the task has written its results or refused: the window closes when it ends.
  bool ended = false;
};
