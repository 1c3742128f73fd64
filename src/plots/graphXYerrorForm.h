#pragma once
// "XY graph with error bars": points or lines of column groups (x, y, x error, y error) with
// their error bars and the overlays of the XY graph.

#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class QRadioButton;

class TgraphXYerrorForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TgraphXYerrorForm(QWidget* owner);

  void columnsplot() override;

  QRadioButton *lineRadioButton, *pointsRadioButton;
  QCheckBox *ellipseCheck, *convexCheck, *mstCheck, *labelsCheck, *grouplabelsCheck, *flipCheck;

  using AnalysisForm::columns;
  int N2 = 0;

protected:
  bool readselection() override;
};
