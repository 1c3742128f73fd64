#pragma once
// The intraclass correlation window: the selected block as cases (rows) by raters (columns).

#include "widgets/AnalysisForm.h"

class ReportView;

class TintraclassForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TintraclassForm(QWidget* owner);
  // The menu command: reads the block, computes and shows the report; a refusal leaves the
  // window as it was.
  void execute();

  ReportView* anova_HTMLText = nullptr;
};
