#pragma once
// "Pie chart": one pie per selected column, up to five side by side.

#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class TpiechartForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TpiechartForm(QWidget* owner);

  void columnsplot() override;

  QCheckBox *rowlabelsCheck, *doughCheck, *explodeCheck, *legendCheck;
  QComboBox* explodeCombo;

  using AnalysisForm::columns;

protected:
  bool readselection() override;
  void initgraph(grcontextP grc) override;
};
