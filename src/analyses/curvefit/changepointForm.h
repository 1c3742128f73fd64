#pragma once
// The change-point window: fills the gaps of a block of rows (positions) and columns (variables),
// runs the change-point sampler on a background task with progress and Cancel, and shows how often a
// boundary lies at each position, the average model of one variable or the log-likelihood trace,
// and the table of the average model.

#include <memory>

#include "analyses/curvefit/changepoint.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class ResultGrid;

class TchangepointForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TchangepointForm(QWidget* owner);

  // The menu command: reads the selection, fills its missing values and shows the window; the
  // results of an earlier selection are no longer drawn. Nothing happens while a run goes on.
  void execute();
  // Starts a run with the settings as typed; false when refused.
  bool compute();
  void columnsplot();
  void filltable();

  bool processing() const { return busy(); }
  bool computed = false;
  // The results last published (empty before the first run).
  const changepoint::Result* result() const { return res.get(); }
  const Tmyarray* data() const { return arr; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QLineEdit* chpmaxEdit = nullptr;
  QLineEdit* NsimEdit = nullptr;
  QPushButton* computeButton = nullptr;
  QRadioButton* cpRadio = nullptr;
  QRadioButton* modelRadio = nullptr;
  QRadioButton* historyRadio = nullptr;
  QComboBox* varComboBox = nullptr;
  QLabel* nLabel = nullptr;
  QCheckBox* flipCheck = nullptr;
  QPushButton* graphsetButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  // Published by the task on the UI thread only; the worker fills its own.
  std::shared_ptr<const changepoint::Result> res;
};
