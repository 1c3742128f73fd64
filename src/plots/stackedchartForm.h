#pragma once
// "Stacked chart": each selected row as a stack of its values, as bars or areas.

#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class TstackedchartForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TstackedchartForm(QWidget* owner);

  void columnsplot() override;

  QComboBox* typeComboBox;
  QCheckBox *flipCheck, *percCheck;

  using AnalysisForm::arr;

protected:
  bool readselection() override;
};
