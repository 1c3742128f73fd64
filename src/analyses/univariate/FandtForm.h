#pragma once
// F and t tests of two samples typed in as mean, variance and size.

#include "widgets/AnalysisForm.h"

class QLineEdit;
class ReportView;

class TFandtForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TFandtForm(QWidget* owner);

  // The menu command: shows the window with its edits and report as they are.
  void execute();
  void computeButtonClick();

  QLineEdit* mean1Edit = nullptr;
  QLineEdit* var1Edit = nullptr;
  QLineEdit* N1Edit = nullptr;
  QLineEdit* mean2Edit = nullptr;
  QLineEdit* var2Edit = nullptr;
  QLineEdit* N2Edit = nullptr;
  QPushButton* computeButton = nullptr;
  ReportView* p_HTMLText = nullptr;
};
