#pragma once
// "Graph": the selected columns (or rows) as series against their position.

#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class TgraphForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TgraphForm(QWidget* owner);

  void columnsplot() override;
  void typeComboBoxChange();

  QComboBox* typeComboBox;
  QCheckBox *silhouetteCheck, *logCheck, *avgCheck, *xlabelsCheck, *flipCheck, *rowsCheck;

  using AnalysisForm::arr;
  using AnalysisForm::columns;

protected:
  bool readselection() override;
};
