#pragma once
// "Regular interpolation": an unevenly spaced series resampled in place onto an even spacing,
// to a new number of rows or a new spacing.

#include "widgets/AnalysisForm.h"
#include "workbench/reginterpol.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TreginterpolForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TreginterpolForm(QWidget* owner);

  // Reads the selection, sorts the positions and shows the window; nothing on a refusal.
  void execute();
  // "Apply" of the new N and of the new spacing: resample, then close.
  void nButtonClick();
  void dtButtonClick();

  QLabel *nLabel = nullptr, *dtLabel = nullptr;
  QRadioButton *nearestRadio = nullptr, *linearRadio = nullptr, *quadraticRadio = nullptr, *antialiasRadio = nullptr;
  QLineEdit *nEdit = nullptr, *dtEdit = nullptr;
  QPushButton *nButton = nullptr, *dtButton = nullptr;
  int M = 0, N = 0, newM = 0;
  double meandt = 0, newdt = 0;

private:
  reginterpol::Method method() const;
  bool compute();
  reginterpol::Series series;
};
