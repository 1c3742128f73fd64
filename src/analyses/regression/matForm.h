#pragma once
// The modern analog technique window: leave-one-out estimates of the modern samples and
// reconstructions of the downcore samples from their closest modern analogs, the plot of observed
// against estimated values, the histogram of the modern dissimilarities and the semivariogram of
// the environmental variable against dissimilarity with its fitted model.

#include "analyses/regression/mat.h"
#include "analyses/regression/matcalibrationForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ResultGrid;

class TmatForm : public CalibrationForm {
  Q_OBJECT
public:
  explicit TmatForm(QWidget* owner);

  void execute();
  // The dissimilarities of the measure chosen and the threshold.
  void newdistance();
  void compute_threshold();
  // Estimates, semivariogram set-up, error, graphs and grids; false after a message on bad options.
  bool compute();
  void plot();
  void plotdistances();
  void semiplot();
  void optimButtonClick();

  bool computed() const { return havedata; }
  const mat::Data& data() const { return d; }
  const TarrayD& modreconenv() const { return modrecon; }
  const TarrayD& palreconenv() const { return palrecon; }
  const mat::Semivariogram& semivariogram() const { return semi; }
  double threshold() const { return dist_threshold; }

  QCheckBox* jumpCheck = nullptr;
  QComboBox *weightCombo = nullptr, *corrCombo = nullptr;
  QLineEdit *distEdit = nullptr, *NanaEdit = nullptr, *jumpEdit = nullptr;
  QLabel *r2Label = nullptr, *rmsepLabel = nullptr;
  QPushButton *computeButton = nullptr, *graphsetButton1 = nullptr;
  QPushButton* graphsetButton2 = nullptr;
  GraphView* PaintBox2 = nullptr;
  QComboBox* modelCombo = nullptr;
  QLineEdit *nuggetEdit = nullptr, *rangeEdit = nullptr, *scaleEdit = nullptr, *binsEdit = nullptr;
  QPushButton *optimButton = nullptr, *graphsetButton3 = nullptr;
  QLabel* r2matLabel = nullptr;
  QRadioButton *semiRadio = nullptr, *countRadio = nullptr;
  GraphView* PaintBox3 = nullptr;

private:
  void replot() override;
  void showmodel(int digits);
  mat::Data d;
  TarrayDD moddist, crossdist;
  TarrayD moddist_vec;
  int ndist = 0;
  double dist_threshold = 0;
  TarrayD modrecon, palrecon;
  mat::Semivariogram semi;
  bool havedata = false;
};
