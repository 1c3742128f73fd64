#pragma once
// The seriation window: the reordered presence matrix as a grid of black cells, its criterion,
// the comparison with randomised matrices, and the matrix saved as an SVG drawing.

#include "analyses/ordination/seriation.h"
#include "widgets/AnalysisForm.h"

class QLabel;
class QRadioButton;
class ResultGrid;

class TseriationForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TseriationForm(QWidget* owner);

  // The menu command: reads and checks the selection, computes, shows.
  void execute();
  // The computation, a background task: on `fresh` (a selection execute has just read and
  // checked, which the window holds once the task shows its results) or on the selection held.
  void compute(TmyarrayP fresh = nullptr);
  void saveButtonClick();

  bool computed() const { return havecomputed; }
  const seriation::Result& result() const { return res; }

  ResultGrid* seriGrid = nullptr;
  QRadioButton *constrainedRadio = nullptr, *unconstrainedRadio = nullptr;
  QLabel *critLabel = nullptr, *meanLabel = nullptr, *stdLabel = nullptr, *zLabel = nullptr, *pLabel = nullptr;
  QPushButton* saveButton = nullptr;

private:
  seriation::Result res;
  bool havecomputed = false;
  // The Monte Carlo captions and values, shown in constrained mode only.
  std::vector<QLabel*> montecarlo;
};
