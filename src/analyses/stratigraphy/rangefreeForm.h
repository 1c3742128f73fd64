#pragma once
// Distribution-free confidence intervals on the ranges of the selected taxa
// (analyses/stratigraphy/rangefree.h): the grid of ranks and bounds and the plot of the levels
// with the extensions of the chosen confidence level.

#include "analyses/stratigraphy/rangefree.h"
#include "widgets/AnalysisForm.h"

class QPushButton;
class QRadioButton;
class QTabWidget;
class ResultGrid;

class TrangefreeForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TrangefreeForm(QWidget* owner);

  void execute();
  void columnsplot();

  const rangefree::Result& result() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  ResultGrid* stringgrid1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  QRadioButton* Radio50 = nullptr;
  QRadioButton* Radio80 = nullptr;
  QRadioButton* Radio95 = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  // The levels of all columns; a graph of more is drawn in the task.
  static std::size_t count(const std::vector<rangefree::Column>& columns);
  static constexpr std::size_t drawatonce = 5000;
  std::vector<rangefree::Column> data;
  rangefree::Result res;
  bool done = false;
};
