#pragma once
// Exact 95% intervals of the proportions of the selected rows (percentage, size): the plot with
// its bars and the table of the numbers.

#include "analyses/association/multipleprop.h"
#include "widgets/PlotWindow.h"

class QTabWidget;
class ResultGrid;

class TmultiplepropForm : public PlotWindow {
  Q_OBJECT
public:
  explicit TmultiplepropForm(QWidget* owner);

  void columnsplot() override;

  QTabWidget* TabControl1;
  QWidget *TabItemPlot, *TabItemScores;
  ResultGrid* Grid1;
  QCheckBox *confidenceCheck, *fenceCheck, *flipCheck;

  const multipleprop::Intervals& intervals() const { return iv; }

protected:
  bool readselection() override;

private:
  multipleprop::Intervals iv;
};
