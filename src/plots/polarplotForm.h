#pragma once
// "Polar plot": pairs of angle and radius columns as points, spokes, lines and hulls.

#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class QRadioButton;

class TpolarplotForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TpolarplotForm(QWidget* owner);

  void columnsplot() override;

  QCheckBox *columnCheck, *labelsCheck, *pointsCheck, *geoCheck, *convexCheck, *lineCheck, *arrowCheck,
      *radvalsCheck;
  QRadioButton *noneRadio, *coarseRadio, *fineRadio;

  using AnalysisForm::columns;

protected:
  bool readselection() override;
  void initgraph(grcontextP grc) override;
};
