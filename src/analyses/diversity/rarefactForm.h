#pragma once
// Individual rarefaction: the rarefaction curves of the selected samples with their standard
// errors, and the expected Shannon and Simpson diversities of subsamples, as a graph and a table.

#include "analyses/diversity/rarefact.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QTabWidget;
class ResultGrid;

class TrarefactForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TrarefactForm(QWidget* owner);

  void execute();
  void compute();
  void fillgrid();
  void columnsplot();

  const rarefact::Curves& curves() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QComboBox *sampleCombo = nullptr, *indexCombo = nullptr, *confCombo = nullptr, *gridCombo = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  // The curves of the held selection in a task; a new selection's sample list comes with them.
  void start(bool newselection);
  void indexchange();
  rarefact::Curves res;
  bool computed = false;
};
