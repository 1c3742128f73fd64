#pragma once
// The ARMA window: an ARMA(p, q) fit by exact likelihood to one column, its residuals and the
// intervention analysis at the boundary of the analysed range.

#include "analyses/timeseries/arma.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class TarmaForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TarmaForm(QWidget* owner);
  void execute();
  void compute();
  void columnsplot();
  void filltables();
  void firstNeditChange();
  void lastNEditChange();

  const arma::Result& result() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid *Grid1 = nullptr, *Grid2 = nullptr, *Grid3 = nullptr;
  QSpinBox *pSpin = nullptr, *qSpin = nullptr;
  QLabel *lhoodLabel = nullptr, *akaLabel = nullptr, *magLabel = nullptr, *errLabel = nullptr, *deltaLabel = nullptr;
  QCheckBox *dataCheck = nullptr, *residualCheck = nullptr, *interventCheck = nullptr;
  QLineEdit *firstNedit = nullptr, *lastNEdit = nullptr;
  QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  TarrayD dat;
  arma::Result res;
  int firstsamp = 1, lastsamp = 0;
  bool fitted = false; // res holds a fit to draw and list
};
