#pragma once
// The discriminant analysis window: score plot (two histograms for two groups), scores,
// loadings, classification and confusion matrix.

#include <memory>

#include "analyses/discriminant/discrim.h"
#include "graphics/grcontext.h"
#include "widgets/AnalysisForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class ResultGrid;

class TdiscrimForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TdiscrimForm(QWidget* owner);

  void execute();
  void columnsplot();
  void filloadtable();
  void fillconfustable();

  QTabWidget* TabControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  QLabel* yLabel = nullptr;
  QComboBox* xCombo = nullptr;
  QComboBox* yCombo = nullptr;
  QLabel* binsLabel = nullptr;
  QSpinBox* binsSpin = nullptr;
  QCheckBox* ellipseCheck = nullptr;
  QCheckBox* hullCheck = nullptr;
  QCheckBox* labelCheck = nullptr;
  QCheckBox* grouplabelCheck = nullptr;
  QCheckBox* biplotCheck = nullptr;
  QLabel* eigLabel[4] = {};
  QLabel* percentLabel[4] = {};
  QWidget* eigRow[4] = {};
  ResultGrid* scoreGrid = nullptr;
  ResultGrid* loadGrid = nullptr;
  QRadioButton* cButton = nullptr;
  QRadioButton* wcovButton = nullptr;
  ResultGrid* classGrid = nullptr;
  ResultGrid* confusGrid = nullptr;
  QCheckBox* jackCheck = nullptr;
  QLabel* percentCorrect = nullptr;

  const discrim::Result& result() const { return *res; }

private:
  // What the plot shows: axes a and b (1-based), the overlays, and for two groups the histogram's
  // bins.
  struct Plot {
    int a = 1, b = 2;
    bool biplot = false, labels = false, ellipses = false, hulls = false, grouplabels = false;
    int numbins = 10;
    double startbin = 0, endbin = 0;
  };
  static void scatter(grcontextP grc, const discrim::Result& res, const Tmyarray& sel, const Plot& o);
  // The results of a run, with the message of a classification that failed and the bins of the
  // plot made for them.
  void publish(std::shared_ptr<const discrim::Result> fresh, const QString& message, const Plot& o);
  bool computed = false;
  // The results shown, of the record held (`arr`, its names and groups): the score and
  // classification tables read them when shown.
  std::shared_ptr<const discrim::Result> res = std::make_shared<const discrim::Result>();
  int numbins = 10;
  double startbin = 0, endbin = 0;
};
