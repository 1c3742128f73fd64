#pragma once
// The nearest-neighbour window: histogram of the nearest-neighbour distances against the Poisson
// expectation, the report of Clark and Evans' test, and the table of distances and directions.

#include "analyses/spatial/neighbour.h"
#include "widgets/AnalysisForm.h"

#include <memory>

class GraphView;
class QComboBox;
class QSpinBox;
class QTabWidget;
class ReportView;
class ResultGrid;

class TneighbourForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TneighbourForm(QWidget* owner);

  // The menu command: reads two columns of x and y and shows the window while it computes.
  void execute();
  // The analysis of the points read last with the options shown, in a background task; at "Zero
  // area" the results shown stay, and so do the options they were computed with. False when
  // refused at once.
  bool compute();
  // The histogram in the current number of bins.
  void columnsplot();

  const neighbour::Result& result() const { return res; }
  bool computed() const { return res.N > 0; }

  QTabWidget* TabControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ReportView* HTMLText1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox* areaCombo = nullptr;
  QComboBox* edgeCombo = nullptr;
  QSpinBox* binsSpin = nullptr;
  QPushButton* graphsetButton = nullptr;

  double startbin = 0, endbin = 0;

private:
  // The analysis of n points with the options shown, in a task; `fresh`, the record they were
  // read from, becomes the window's with the results.
  bool start(std::shared_ptr<TarrayD> x, std::shared_ptr<TarrayD> y, int n, TcolumnsP fresh);
  TarrayD vec1, vec2;
  int N = 0;
  neighbour::Result res;
  bool settingbins = false;
};
