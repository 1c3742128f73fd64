#pragma once
// The two-way ANOVA without replication window: the selected block as a rows-by-columns table.

#include "widgets/AnalysisForm.h"

class ReportView;

class TtwowaynorepForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TtwowaynorepForm(QWidget* owner);
  // The menu command: reads the block, computes and shows the report; a refusal leaves the
  // window as it was.
  void execute();

  ReportView* anova_HTMLText = nullptr;
};
