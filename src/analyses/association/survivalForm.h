#pragma once
// The survival window: Kaplan-Meier curves of (time, code) column pairs, their table, and the
// averages and two-group tests of groups 1 and 2.

#include <vector>

#include "analyses/association/survival.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QTabWidget;
class ReportView;
class ResultGrid;

class TsurvivalForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TsurvivalForm(QWidget* owner);

  // The menu command: reads the column pairs, computes everything and shows the window.
  void execute();
  void fillgrid();
  void columnsplot();

  const std::vector<survival::Group>& groups() const { return curves; }

  QTabWidget* TabControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  QCheckBox* censorCheck = nullptr;
  QPushButton* graphsetButton = nullptr;
  ResultGrid* Grid1 = nullptr;
  ReportView* survival_HTMLText = nullptr;

private:
  std::vector<survival::Group> curves; // what is on view; kept when a new selection is refused
};
