#pragma once
// The logarithmic spiral window: a logarithmic or Archimedean spiral with its fitted centre
// through two selected columns, in a graph and a short report.

#include "analyses/curvefit/logspiral.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class ReportView;

class TlogspiralForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TlogspiralForm(QWidget* owner);

  // The menu command: reads two columns, fits and shows the window.
  void execute();
  // The fit of the spiral type checked, centre included.
  void compute();
  void columnsplot();
  void setlabels();

  bool computed = false;
  int N = 0;
  TarrayD vecx, vecy;
  const logspiral::Fit& fit() const { return result; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ReportView* stat_HTMLText = nullptr;
  QPushButton* graphsetButton = nullptr;
  QCheckBox* extraCheck = nullptr;
  QCheckBox* labelsCheck = nullptr;
  QLabel* wLabel = nullptr;
  QRadioButton* logRadioButton = nullptr;
  QRadioButton* archimedesRadioButton = nullptr;

private:
  TarrayI rows; // the data row of each point
  logspiral::Fit result;
};
