#pragma once
// Diversity profiles: the Hill numbers of every selected sample over orders 0 to 3.96, with
// bootstrap limits on request, as curves and a table.

#include "analyses/diversity/divfamily.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TdivfamilyForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TdivfamilyForm(QWidget* owner);
  void execute();
  // Draws the profiles; with "95% confidence" ticked and no limits yet, starts drawing them in
  // the background (the plot shows them when they come).
  void columnsplot();
  void fillgrid();

  const divfamily::Profiles& profiles() const { return res; }

  QTabWidget* TabControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QCheckBox* bootCheck = nullptr;
  QPushButton* graphsetButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  // The limits in a task, of the profiles shown or, for a new selection, with its profiles.
  void start(bool shownprofiles);
  divfamily::Profiles res;
  bool computed = false;
};
