#pragma once
// The multivariate regression window (1 independent, n dependent): a line per dependent with its
// plot, the MANOVA report and the grids of lines, residuals and predictions.

#include "analyses/shared/linmultivar.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class ReportView;
class ResultGrid;

class TlinmultivarForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TlinmultivarForm(QWidget* owner);

  void execute();
  void filltable();
  void columnsplot();
  const linmultivar::Result& results() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  QComboBox *varCombo = nullptr, *gridCombo = nullptr;
  QCheckBox* labelsCheck = nullptr;
  QLabel *slopeLabel = nullptr, *intLabel = nullptr, *erraLabel = nullptr, *errbLabel = nullptr, *rLabel = nullptr,
         *pLabel = nullptr;
  QPushButton* graphsetButton = nullptr;
  ReportView* stat_HTMLText = nullptr;
  ResultGrid* Grid1 = nullptr;

  bool computed = false;
  int error = 0;

private:
  linmultivar::Result res;
  bool filling = false;
};
