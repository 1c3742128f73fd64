#pragma once
// The seriation window: the reordered presence matrix as a grid of black cells, its criterion,
// the comparison with randomised matrices, and the matrix saved as an SVG drawing.

#include <memory>
#include <vector>

#include "analyses/ordination/seriation.h"
#include "widgets/AnalysisForm.h"
#include "workbench/selection.h"

class QLabel;
class QRadioButton;
class ResultGrid;

class TseriationForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TseriationForm(QWidget* owner);

  // The menu command: reads and checks the selection, computes, shows.
  void execute();
  // The computation on the selection held, a background task.
  void compute();
  void saveButtonClick();

  bool computed() const { return havecomputed; }
  const seriation::Result& result() const { return *res; }

  ResultGrid* seriGrid = nullptr;
  QRadioButton *constrainedRadio = nullptr, *unconstrainedRadio = nullptr;
  QLabel *critLabel = nullptr, *meanLabel = nullptr, *stdLabel = nullptr, *zLabel = nullptr, *pLabel = nullptr;
  QPushButton* saveButton = nullptr;

private:
  // The computation as a task on the record held, or (`held` null) on the selection the task
  // reads from `sheet`, which the window holds once the task shows its results.
  bool start(const Tmyarray* held, std::shared_ptr<const std::vector<double>> heldnumbers, std::shared_ptr<const DataSheet> sheet,
             const SheetSelection& selection);
  // The numbers of the record held (`arr`, whose own numbers were freed once copied here), row by row,
  // missing cells as 0: the next run's matrix.
  std::shared_ptr<const std::vector<double>> numbers;
  // The results shown: the grid reads them when a cell is shown.
  std::shared_ptr<const seriation::Result> res = std::make_shared<const seriation::Result>();
  bool havecomputed = false;
  // The Monte Carlo captions and values, shown in constrained mode only.
  std::vector<QLabel*> montecarlo;
};
