#pragma once
// "Radar chart": a spoke per variable and a polygon per row, over a web or ring grid.

#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class QRadioButton;

class TradarForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TradarForm(QWidget* owner);

  void columnsplot() override;

  QRadioButton *typeNonebutton, *typeRadarbutton, *typePolarbutton;
  QRadioButton *densityCoarsebutton, *densityFinebutton;
  QCheckBox* pointsCheck;

  using AnalysisForm::arr;

protected:
  bool readselection() override;
  void initgraph(grcontextP grc) override;
};
