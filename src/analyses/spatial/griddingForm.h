#pragma once
// The gridding window: interpolation of points (x, y, z) onto a grid by inverse distance, thin-plate
// spline, multiquadric or kriging, with the semivariogram tab, the colour map, the table of grid
// values and the cross-validation table.

#include <memory>

#include "analyses/spatial/gridding.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class ResultGrid;

class TgriddingForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TgriddingForm(QWidget* owner);

  // The menu command: reads three columns, prepares the semivariogram and shows the window.
  void execute();
  // The grid by the chosen method; false when it stopped at a message.
  bool compute();
  void columnsplot();
  void fillnumbers();
  void fillcrossval();
  void semicolumnsplot();
  void optimButtonClick();

  bool processing() const { return busy(); }
  bool computed() const { return havecomputed; }
  const gridding::Points& points() const { return *pts; }
  const gridding::Variogram& variogram() const { return vario; }
  const TarrayDD& grid() const { return grd; }
  const TarrayDD& stderrors() const { return varians; }
  const gridding::Extent& extent() const { return ext; }
  int semivarmodel() const { return vario.model; }

  QTabWidget* TabControl1 = nullptr;
  QRadioButton *inverseRadio = nullptr, *splineRadio = nullptr, *multiRadio = nullptr, *krigingRadio = nullptr;
  QLineEdit *NNEdit = nullptr, *columnEdit = nullptr, *rowEdit = nullptr;
  QCheckBox* crossvalCheck = nullptr;
  QPushButton* computeButton = nullptr;
  QComboBox* modelCombo = nullptr;
  QLineEdit *nuggetEdit = nullptr, *rangeEdit = nullptr, *scaleEdit = nullptr, *binsEdit = nullptr;
  QPushButton* optimButton = nullptr;
  QLabel* r2Label = nullptr;
  QRadioButton *semiRadio = nullptr, *countRadio = nullptr;
  QPushButton *graphsetButton = nullptr, *graphsetButton2 = nullptr;
  GraphView *PaintBox1 = nullptr, *PaintBox2 = nullptr;
  QCheckBox *dataCheck = nullptr, *labelsCheck = nullptr, *contourCheck = nullptr, *convexCheck = nullptr;
  QGroupBox* plotGroupBox = nullptr;
  QRadioButton *valuesRadio = nullptr, *stdRadio = nullptr;
  ResultGrid *numbersGrid = nullptr, *crossvalGrid = nullptr;
  QLabel* mseLabel = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

private:
  int method() const;
  void setedits();
  void floatedit(QLineEdit* edit, double& field, bool positive);
  // The points of the selection, and those of the grid shown: a new selection keeps the grid, map
  // and tables until Compute.
  std::shared_ptr<const gridding::Points> pts = std::make_shared<const gridding::Points>(), drawn = pts;
  // What a run computes, for the window to take when it is shown.
  struct Result {
    TarrayDD grd, varians;
    gridding::Extent ext;
    TarrayD jack;
  };
  gridding::Variogram vario;
  gridding::Bins bins;
  int numbins = 10;
  // The number of classes `bins` was made with (0: none yet); rebin makes them for numbins.
  int binned = 0;
  void rebin();
  TarrayDD grd, varians;
  gridding::Extent ext;
  int M = 0, N = 0;
  TarrayD jack;
  bool havejack = false;
  bool havecomputed = false;
  bool haveprepared = false;
};
