#pragma once
// The parametric confidence interval on one stratigraphic range (analyses/stratigraphy/rangeconf.h):
// three typed values and a report; nothing is read from the sheet.

#include "widgets/AnalysisForm.h"

class QLineEdit;
class QPushButton;
class ReportView;

class TrangeconfForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TrangeconfForm(QWidget* owner);

  void execute() { show(); }
  void computeButtonClick();

  QLineEdit* NEdit = nullptr;
  QLineEdit* x1Edit = nullptr;
  QLineEdit* x2Edit = nullptr;
  QPushButton* computeButton = nullptr;
  ReportView* p_HTMLText = nullptr;
};
