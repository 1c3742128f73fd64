#pragma once
// The one-way ANCOVA window: one x and one y column per group; the ANCOVA table with the test
// for equal slopes, the plot of every group with its own line, and the groups' adjusted means.

#include <vector>

#include "analyses/anova/ancova.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QTabWidget;
class ReportView;
class ResultGrid;

class TancovaForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TancovaForm(QWidget* owner);

  // The menu command: reads and checks the columns, computes and shows the window; a refusal
  // leaves an open window with what it showed.
  void execute();
  // Draws the plot of the held groups.
  void columnsplot();

  const ancova::Result& result() const { return res; }

  QTabWidget* TabControl1 = nullptr;
  ReportView* ancova_HTMLText = nullptr;
  GraphView* PaintBox1 = nullptr;
  QCheckBox* labelsCheck = nullptr;
  QPushButton* graphsetButton = nullptr;
  ResultGrid* Grid1 = nullptr;

private:
  std::vector<ancova::Group> groups;
  ancova::Result res;
};
