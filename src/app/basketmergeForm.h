#pragma once
// "Merged basket graphics": one graph of the basket, or the objects of all of them merged on
// common axes, in a graph of its own with the default settings of a new graph.

#include "widgets/PlotWindow.h"

class TbasketForm;

class TbasketmergeForm : public PlotWindow {
  Q_OBJECT
public:
  // owner: the basket window, whose graphs are shown.
  explicit TbasketmergeForm(QWidget* owner);

  // Shows basket entry index (0-based) with its stored viewport, or with -1 all entries merged
  // and scaled to their common extent. The graph is rebuilt from the basket as it is now.
  void execute(int index);
  void columnsplot() override;

  int indx = -1;

protected:
  bool readselection() override { return true; }

private:
  TbasketForm* source() const;
};
