#pragma once
// Sample rarefaction (Mao's tau): expected taxa in h of the selected samples with a 95 % band,
// as a graph and a table.

#include "analyses/diversity/samprarefact.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QTabWidget;
class ResultGrid;

class TsamprarefactForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TsamprarefactForm(QWidget* owner);

  void execute();
  void compute();
  void fillgrid();
  void columnsplot();

  const samprarefact::Curve& curve() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QCheckBox* confCheck = nullptr;
  QComboBox* gridCombo = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  samprarefact::Curve res;
  bool computed = false;
};
