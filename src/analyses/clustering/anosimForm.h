#pragma once
// The one-way ANOSIM window: the overall test of the groups of the first group column, the
// pairwise tests with their corrections, and box plots of the ranked distances.

#include <memory>

#include "analyses/clustering/anosim.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class ReportView;
class ResultGrid;

class TanosimForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TanosimForm(QWidget* owner);

  void execute();
  void compute();
  void fillstringgrid();
  void columnsplot();
  bool processing() const { return busy(); }
  // Blocks until a running computation has published (tests).
  void waitForResults();

  const anosim::OneWayResult& result() const { return shown; }

  QTabWidget* TabControl1 = nullptr;
  QComboBox *corrCombo = nullptr, *pairwiseCombo = nullptr;
  QLineEdit* NEdit = nullptr;
  QPushButton *recomputeButton = nullptr, *graphsetButton = nullptr;
  ReportView* HTMLText1 = nullptr;
  ResultGrid* pairGrid = nullptr;
  GraphView* PaintBox1 = nullptr;
  QCheckBox* outlierCheck = nullptr;
  QRadioButton *roundingRadio = nullptr, *interpRadio = nullptr;

private:
  std::shared_ptr<const anosim::OneWayData> data; // of the shown result
  anosim::OneWayResult shown;
  bool computed = false;
  MixedMeasures mixed;
};
