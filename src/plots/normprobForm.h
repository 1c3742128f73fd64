#pragma once
// "Normal probability plot": the selected columns against the normal order statistic medians,
// their correlations beside the graph and the numbers on a second page.

#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class QTabWidget;
class ReportView;
class ResultGrid;

class TnormprobForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TnormprobForm(QWidget* owner);

  void columnsplot() override;

  QTabWidget* TabControl1;
  ReportView* HTMLText1;
  ResultGrid* Grid;

  using AnalysisForm::columns;

protected:
  bool readselection() override;
  void initgraph(grcontextP grc) override;
};
