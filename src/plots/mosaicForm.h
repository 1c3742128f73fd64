/*
 * Declares a plot window that keeps a checked array, its number of factors and the controls that
 * style its tiles.
 */
#pragma once
// "Mosaic plot": a two- or three-way contingency table as tiles.

#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class FractionSlider;
class QLabel;
class QRadioButton;

class TmosaicForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TmosaicForm(QWidget* owner);

  void columnsplot() override;

  FractionSlider* spacingTrack;
  QLabel* Label1;
  QRadioButton *noneRadio, *givenRadio, *percentRadio;
  QCheckBox* hidezeroCheck;
  // Set together with arr: 0 before the first accepted selection, then 2 or 3.
  int dims = 0;

  using AnalysisForm::arr;

protected:
  bool readselection() override;
  void initgraph(grcontextP grc) override;
};
