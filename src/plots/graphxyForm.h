#pragma once
// "XY graph": scatter plots of column pairs with lines, labels, hulls, ellipses, the minimum
// spanning tree and group labels.

#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class TgraphxyForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TgraphxyForm(QWidget* owner);

  void columnsplot() override;

  QCheckBox *pointsCheck, *lineCheck, *silhouetteCheck, *logCheck, *avgCheck, *ellipseCheck, *convexCheck, *mstCheck,
      *labelsCheck, *grouplabelsCheck, *vankrevelenCheck, *flipCheck, *columnCheck;

  using AnalysisForm::columns;
  int N2 = 0;

protected:
  bool readselection() override;
};
