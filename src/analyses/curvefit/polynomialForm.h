#pragma once
// The polynomial regression window: order 1 to 5 fitted to two selected columns, with the fit
// statistics, the equation, the graph and the residual grid.

#include "analyses/curvefit/polynomial.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class ReportView;
class ResultGrid;

class TpolynomialForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TpolynomialForm(QWidget* owner);

  void execute();
  void compute();
  void columnsplot();
  void fillgrid();

  const polynomial::Fit& result() const { return shown; }
  int err = 0;

  QTabWidget* PageControl1 = nullptr;
  QSpinBox* orderSpin = nullptr;
  QCheckBox *labelsCheck = nullptr, *flipCheck = nullptr;
  QPushButton* graphsetButton = nullptr;
  QLabel *chi2Label = nullptr, *aiccLabel = nullptr, *r2Label = nullptr, *FLabel = nullptr, *pLabel = nullptr;
  GraphView* PaintBox1 = nullptr;
  ReportView* stats_HTMLText = nullptr;
  ResultGrid* Grid1 = nullptr;

private:
  TarrayD vec1, vec2;
  int N = 0;
  double minx = 0, maxx = 0;
  polynomial::Fit shown; // the last valid fit, which the graph and grid show
  bool valid = false;
};
