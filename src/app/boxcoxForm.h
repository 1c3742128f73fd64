#pragma once
// "Box-Cox": the maximum-likelihood exponent of the pooled selection, the log-likelihood of any
// exponent typed, and the transformation of the selected cells in place.

#include "widgets/AnalysisForm.h"
#include "workbench/boxcox.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TboxcoxForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TboxcoxForm(QWidget* owner);

  // Reads the selection, finds the exponent and shows the window; nothing on a refusal.
  void execute();
  // The exponent typed: checked, and its log-likelihood shown.
  void lambdaEditChange();
  // "Transform": the selected cells transformed with the exponent; the window closes.
  void computeButtonClick();

  QLineEdit* lambdaEdit = nullptr;
  QLabel* loglikeLabel = nullptr;
  QPushButton* computeButton = nullptr;
  double lambdaval = 0;

private:
  boxcox::Pool pooled;
};
