#pragma once
// "Matrix plot": the selected block as a grid of cells coloured by the graph's colour scheme,
// with optional smoothing, ten contour lines and the row and column names.

#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class TmatrixplotForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TmatrixplotForm(QWidget* owner);

  void columnsplot() override;

  QCheckBox *interCheck, *contoursCheck, *xlabelsCheck, *ylabelsCheck;

  using AnalysisForm::arr;

protected:
  bool readselection() override;
  void initgraph(grcontextP grc) override;
};
