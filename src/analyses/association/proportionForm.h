#pragma once
// A single proportion typed in with its sample size: exact and normal intervals and the z test
// against a hypothetical proportion.

#include "widgets/AnalysisForm.h"

class QLineEdit;
class ReportView;

class TproportionForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TproportionForm(QWidget* owner);

  // The menu command: shows the window with its edits as they are and the report cleared.
  void execute();
  void tcomputeButtonClick();

  QLineEdit* obsEdit = nullptr;
  QLineEdit* nEdit = nullptr;
  QLineEdit* hypEdit = nullptr;
  QPushButton* tcomputeButton = nullptr;
  ReportView* p_HTMLText = nullptr;
};
