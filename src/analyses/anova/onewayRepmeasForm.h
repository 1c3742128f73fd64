#pragma once
// The several-sample repeated measures window: subjects in rows, treatments in columns; the
// repeated-measures ANOVA with Tukey's grid, Friedman's test and pairwise Wilcoxon tests.

#include "analyses/anova/onewayRepmeas.h"
#include "widgets/AnalysisForm.h"

class QComboBox;
class QLabel;
class QTabWidget;
class ReportView;
class ResultGrid;

class TonewayrepmeasForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TonewayrepmeasForm(QWidget* owner);

  // The menu command: reads and checks the block, computes every tab and shows the window; a
  // refused block leaves the window as it was.
  void execute();
  // The Wilcoxon grid in the view chosen in mannwhitCombo, from the results on view.
  void fillwilcox();

  const repmeas::Anova& anovaresult() const { return res; }
  const repmeas::Friedman& friedmanresult() const { return fr; }
  const anova::Pairwise& wilcoxon() const { return wilcox; }

  QTabWidget* TabControl1 = nullptr;
  ReportView *anova_HTMLText = nullptr, *friedman_HTMLText = nullptr;
  ResultGrid *Grid1 = nullptr, *Grid2 = nullptr;
  QLabel* Label8 = nullptr;
  QComboBox* mannwhitCombo = nullptr;

private:
  // The results with the names they belong to, so that the views never reach back to a
  // selection.
  QStringList names;
  repmeas::Anova res;
  repmeas::Friedman fr;
  anova::Pairwise wilcox;
};
