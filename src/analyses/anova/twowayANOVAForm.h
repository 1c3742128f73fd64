#pragma once
// The two-way ANOVA window: one data column against two group columns as a fixed, random or
// nested design, with the graph of the cell means and Tukey's post-hoc grid.

#include "analyses/anova/twowayANOVA.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QTabWidget;
class ReportView;
class ResultGrid;

class TtwowayANOVAForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TtwowayANOVAForm(QWidget* owner);

  // The menu command: reads and checks the selection, computes and shows the window.
  void execute();
  // Computes from the held selection with the current model and fills report and grid; false
  // (after one error dialog) when the computation is refused, the views unchanged.
  bool twoanova();
  void columnsplot();

  const twoway::Result& result() const { return res; }

  QComboBox *anovaCombo = nullptr, *posthocCombo = nullptr;
  QTabWidget* TabControl1 = nullptr;
  ReportView* anova_HTMLText = nullptr;
  GraphView* PaintBox1 = nullptr;
  QCheckBox* flipCheck = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton *ARadio = nullptr, *BRadio = nullptr;
  QPushButton* graphsetButton = nullptr;
  ResultGrid* Grid2 = nullptr;
  // Says on the post-hoc page why it holds no grid (the nested model, an empty cell); Copy takes it.
  ReportView* posthocNote = nullptr;

protected:
  QWidget* currentview() const override;

private:
  bool computeon(TmyarrayP sel);
  // Shows text in place of the post-hoc grid and its combo, or with empty text the grid again.
  void shownote(const QString& text);

  twoway::Result res;
  bool computed = false;
};
