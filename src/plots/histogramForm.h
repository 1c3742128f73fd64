#pragma once
// "Histogram": histograms of the selected columns over common bins, with fitted normal and kernel
// density curves, 95% intervals of the counts or a bihistogram, and the bins with their counts on
// a "Numbers" page.

#include <vector>

#include "graphics/grhistogram.h"
#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class QLineEdit;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class ThistogramForm : public PlotWindow {
  Q_OBJECT
public:
  explicit ThistogramForm(QWidget* owner);

  void columnsplot() override;
  // The "Numbers" page.
  void fillgrid();

  void binsSpinChange();
  void startEditChange();
  void endEditChange();

  QTabWidget* TabControl1;
  QWidget *TabItem1, *TabItem2;
  ResultGrid* Grid1;
  QSpinBox* binsSpin;
  QLineEdit *startEdit, *endEdit;
  QCheckBox *confidenceCheck, *normalCheck, *kernelCheck, *flipCheck, *bihistogramCheck;

  using AnalysisForm::columns;
  int numbins = 2;
  double startbin = 0, endbin = 0;

protected:
  bool readselection() override;

private:
  // The present values of each held column, in row order.
  std::vector<TarrayD> samples() const;
  // Set while execute writes the proposed bins into the controls.
  bool loading = false;
  HistogramRefusal refusal;
};
