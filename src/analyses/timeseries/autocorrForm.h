#pragma once
// The autocorrelation window: the correlogram of each selected column with its 95 % band, as a
// graph and as a table.

#include <memory>

#include "analyses/timeseries/autocorr.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QTabWidget;
class ResultGrid;

class TautocorrForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TautocorrForm(QWidget* owner);

  // The menu command: reads and checks the selection, computes and shows the window. A refused
  // selection leaves the window as it was.
  void execute();
  // Draws the correlograms computed last with the current plot options.
  void columnsplot();

  // 1 when the last computation was refused.
  int err = 0;
  const autocorrelation::Result& result() const { return *res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox* plotCombo = nullptr;
  QCheckBox* confCheck = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  // Shared with a redraw in the task.
  std::shared_ptr<const autocorrelation::Result> res = std::make_shared<const autocorrelation::Result>();
  bool computed = false;
};
