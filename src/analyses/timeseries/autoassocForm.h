#pragma once
// Autoassociation of a nominal series: association and p value at each lag, the exhaustive test
// on a background task, as a graph and a table.

#include <vector>

#include "analyses/timeseries/autoassoc.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TautoassocForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TautoassocForm(QWidget* owner);
  void execute();
  // Starts the background computation: the exhaustive test when "No repetitions" is ticked, the
  // association and chi-square p values anew otherwise.
  void compute();
  void columnsplot();
  void filltable();

  bool processing() const { return busy(); }
  const autoassoc::Result& result() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox* plotCombo = nullptr;
  QCheckBox *confCheck = nullptr, *norepCheck = nullptr;
  QLabel* expLabel = nullptr;
  QPushButton* graphsetButton = nullptr;
  QProgressBar* AniIndicator1 = nullptr;

private:
  void start(std::vector<double> x);
  std::vector<double> series;
  autoassoc::Result res;
  bool computed = false;
  bool shownnorep = false; // the p values shown are those without repetitions
};
