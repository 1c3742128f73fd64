#pragma once
// The modern analog technique window: leave-one-out estimates of the modern samples and
// reconstructions of the downcore samples from their closest modern analogs, the plot of observed
// against estimated values, the histogram of the modern dissimilarities and the semivariogram of
// the environmental variable against dissimilarity with its fitted model.

#include <memory>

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

  // The menu command: a new selection, its dissimilarities, threshold and estimates in a task.
  void execute();
  // The dissimilarities of the measure chosen and the threshold, in a task.
  void newdistance();
  // Estimates, semivariogram set-up, error, graphs and grids in a task; false after a message on
  // bad options.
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
  // The dissimilarities of one measure: of the modern samples among themselves, of the downcore
  // samples to them, the known ones of the modern pairs ascending and their threshold.
  struct Distances {
    TarrayDD moddist, crossdist;
    TarrayD vec;
    int ndist = 0;
    double threshold = 0;
  };
  struct Estimates {
    mat::ReconOptions options;
    TarrayD modrecon, palrecon;
    mat::Semivariogram semi;
  };
  // The options typed (the analogs and the threshold only when `typed`); false after a message.
  bool options(mat::ReconOptions& o, bool typed);
  // Computes in a task what `known` does not hold (the dissimilarities of the measure shown) and,
  // when `estimate`, the estimates and the semivariogram; the results replace those shown.
  void start(std::shared_ptr<const mat::Data> data, std::shared_ptr<const Distances> known,
             const mat::ReconOptions& typed, bool estimate);
  void showresults(std::shared_ptr<const mat::Data> data, std::shared_ptr<const Distances> dist, Estimates* est);
  void replot() override;
  void showmodel(int digits);
  mat::Data d;
  std::shared_ptr<const Distances> distances;
  double dist_threshold = 0;
  TarrayD modrecon, palrecon;
  mat::Semivariogram semi;
  bool havedata = false;
};
