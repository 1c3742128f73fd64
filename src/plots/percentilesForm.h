#pragma once
// "Percentile plot": the percentile curves of the selected columns, and their numbers.

#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class QRadioButton;
class QTabWidget;
class ResultGrid;

class TpercentilesForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TpercentilesForm(QWidget* owner);

  void columnsplot() override;

  QTabWidget* TabControl1;
  ResultGrid* Grid;
  QRadioButton *roundingRadio, *interpolRadio;
  QCheckBox* flipCheck;

  using AnalysisForm::columns;

protected:
  bool readselection() override;
  void initgraph(grcontextP grc) override;
};
