#pragma once
// SHE analysis: ln S, H and ln E of the samples pooled in column order, as a graph and a table.

#include "analyses/diversity/she.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QTabWidget;
class ResultGrid;

class TsheForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TsheForm(QWidget* owner);

  void execute();
  void columnsplot();

  const she::Pools& pools() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QCheckBox *lognCheck = nullptr, *flipCheck = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  she::Pools res;
  bool computed = false;
};
