#pragma once
// "Bubble plot": rows of three columns as circles whose radius, or colour, shows the third.

#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class QDoubleSpinBox;

class TbubbleplotForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TbubbleplotForm(QWidget* owner);

  void columnsplot() override;

  QCheckBox *labelsCheck, *ellipseCheck, *mstCheck, *flipCheck, *colorCheck, *subtractCheck;
  QDoubleSpinBox* bubbleComboTrackBar;

  using AnalysisForm::arr;

protected:
  bool readselection() override;
};
