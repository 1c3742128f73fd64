#pragma once
// The Mantel test window: two or three blocks of rows of the same objects, a measure for each
// block's distance matrix, and the (partial) correlation with its permutation p on "Compute".

#include "analyses/clustering/mantel.h"
#include "analyses/clustering/distancetestForm.h"

class QComboBox;
class QLabel;
class ReportView;

class TmantelForm : public DistanceTestForm {
  Q_OBJECT
public:
  explicit TmantelForm(QWidget* owner);

  void execute();
  void compute(TmyarrayP fresh) override;

  const mantel::Result& result() const { return shown; }

  QComboBox *corrCombo1 = nullptr, *corrCombo2 = nullptr, *corrCombo3 = nullptr;
  QLabel* Label2 = nullptr;
  ReportView* HTMLText1 = nullptr;

private:
  mantel::Blocks blocks; // of the selection held
  mantel::Result shown;
};
