#pragma once
// The Mantel test window: two or three blocks of rows of the same objects, a measure for each
// block's distance matrix, and the (partial) correlation with its permutation p on "Compute".

#include "analyses/clustering/mantel.h"
#include "widgets/AnalysisForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class ReportView;

class TmantelForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TmantelForm(QWidget* owner);

  void execute();
  void compute();
  bool processing() const { return busy(); }
  void waitForResults();

  const mantel::Result& result() const { return shown; }

  QLineEdit* NEdit = nullptr;
  QComboBox *corrCombo1 = nullptr, *corrCombo2 = nullptr, *corrCombo3 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* recomputeButton = nullptr;
  ReportView* HTMLText1 = nullptr;

private:
  mantel::Blocks blocks;
  mantel::Result shown;
  MixedMeasures mixed;
};
