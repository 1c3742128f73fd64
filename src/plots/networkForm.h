#pragma once
// "Network plot": the rows as nodes joined where their rescaled similarity reaches a cut-off.

#include "analyses/shared/distancechoice.h"
#include "plots/network.h"
#include "widgets/PlotWindow.h"
#include "workbench/readers.h"

class QLineEdit;
class QPushButton;

class TnetworkForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TnetworkForm(QWidget* owner);

  // The similarity matrix, the degrees and the layout, from the held selection.
  void recompute();
  void columnsplot() override;
  // Reads the cut-off from its edit; a text that is not a number keeps the previous one.
  void cutoffEditChange();

  QComboBox *corrCombo, *algoCombo;
  QLineEdit* cutoffEdit;
  QPushButton* redrawButton;
  QCheckBox *labelsCheck, *scalenodesCheck, *edgelengthCheck;

  double cutoff = 50;
  Network net;

  using AnalysisForm::arr;

protected:
  bool readselection() override;
  void initgraph(grcontextP grc) override;

private:
  bool processing = false;
  MixedMeasures mixed;
  // recompute then columnsplot, once a selection is held.
  void relayout();
};
