#pragma once
// "Ternary plot": rows of three columns in the triangle; a fourth column as bubbles or a gridded
// map; a density map, group hulls and group names.

#include "plots/ternary.h"
#include "widgets/PlotWindow.h"
#include "workbench/selectionreaders.h"

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QRadioButton;

class TternaryForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TternaryForm(QWidget* owner);

  void columnsplot() override;

  QCheckBox *finegridCheck, *labelsCheck, *grouplabelsCheck, *convexCheck, *densityCheck, *subtractCheck;
  QGroupBox* GroupBox1;
  QRadioButton *bubblesRadio, *mapRadio;
  QLabel* Label1;
  QDoubleSpinBox* bubbleComboTrackBar;

  // The maps of the held selection (solved once) and what has been reported of it.
  TernaryMaps maps;

  using AnalysisForm::arr;

protected:
  bool readselection() override;
  void initgraph(grcontextP grc) override;
};
