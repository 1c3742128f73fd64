#pragma once
// The spatial autocorrelation window: Moran's I correlogram of z over distance classes with the
// pair counts and 5 % critical values, as a plot (tab "Plot") and a table (tab "Numbers").

#include <memory>

#include "analyses/spatial/spatautocorr.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class ResultGrid;

class TspatautocorrForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TspatautocorrForm(QWidget* owner);

  // The menu command: reads x, y and z, computes with the classes of "Bins:" and shows the window.
  void execute();
  // A new "Bins:" text: classes, plot and table anew in the window's task; a text that is no
  // integer is reported and changes nothing.
  void calcbins();
  void columnsplot();
  void fillgrid();

  const spatautocorr::Points& points() const { return pts; }
  const spatautocorr::Bins& bins() const { return bns; }

  QTabWidget* TabControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QRadioButton* moranRadio = nullptr;
  QRadioButton* countsRadio = nullptr;
  QCheckBox* critCheck = nullptr;
  QPushButton* graphsetButton = nullptr;

private:
  // The classes of "Bins:" (false after a message, or for a text that is no integer).
  bool classes(int& k);
  // The run on points p with k classes; fresh points need their largest distance first.
  void start(std::shared_ptr<spatautocorr::Points> p, int k, bool fresh);
  spatautocorr::Points pts;
  spatautocorr::Bins bns;
};
