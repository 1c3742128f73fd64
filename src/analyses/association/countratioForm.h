#pragma once
// The ratio (a + c) / (b + c) of three typed counts with its parametric and bootstrap intervals.

#include "widgets/AnalysisForm.h"

class QLabel;
class QLineEdit;
class ReportView;

class TcountratioForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TcountratioForm(QWidget* owner);

  // The menu command: shows the window; edits and report stay as they are.
  void execute();
  void compute();
  void computeButtonClick() { compute(); }

  QLabel* Label1 = nullptr;
  QLineEdit* aEdit = nullptr;
  QLineEdit* bEdit = nullptr;
  QLineEdit* cEdit = nullptr;
  QPushButton* computeButton = nullptr;
  ReportView* p_HTMLText = nullptr;
};
