#pragma once
// The two-way repeated-measures ANOVA window: one data column against three group columns (factor
// A, factor B, subject) in long form, with the graph of the cell means.

#include "analyses/anova/twowayrepmeas.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QTabWidget;
class ReportView;

class TtwowayrepmeasForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TtwowayrepmeasForm(QWidget* owner);

  // The menu command: reads and checks the selection, computes and shows the window; a refusal
  // leaves the window as it was.
  void execute();
  // The graph of means of the results on view.
  void columnsplot();

  const twowayrepmeas::Result& result() const { return res; }

  QTabWidget* TabControl1 = nullptr;
  ReportView* anova_HTMLText = nullptr;
  GraphView* PaintBox1 = nullptr;
  QCheckBox* flipCheck = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton *ARadio = nullptr, *BRadio = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  // The results with the names they were computed with, so that the graph never reads a
  // selection.
  twowayrepmeas::Result res;
  QStringList anames, bnames;
  QString valuename;
  bool computed = false;
};
