#pragma once
// The nonlinear fit window: one of ten curve models fitted to two selected columns, with its
// parameters, the Akaike criterion and the graph, and optionally bootstrapped 95 % limits of the
// parameters and a 95 % band of the curve.

#include <memory>

#include "analyses/curvefit/nonlinear.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;

class TnonlinearForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TnonlinearForm(QWidget* owner);

  void execute();
  void compute();
  void columnsplot();

  bool processing() const { return busy(); }
  const nonlinear::Fit& result() const { return shown; }
  const nonlinear::Boot& bootresult() const { return boot; }
  int err = 0;
  // Draws a bootstrap may make before it gives up.
  int maxattempts = 9999;

  QListWidget* TableView1 = nullptr;
  QCheckBox *zeroCheck = nullptr, *confCheck = nullptr, *labelsCheck = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label5 = nullptr, *Label4 = nullptr;
  QLabel *aLabel = nullptr, *bLabel = nullptr, *cLabel = nullptr, *dLabel = nullptr, *aicLabel = nullptr;
  QLabel *aconfLabel = nullptr, *bconfLabel = nullptr, *cconfLabel = nullptr, *dconfLabel = nullptr;
  // What the limits rest on after a bootstrap that stopped early.
  QLabel* bootLabel = nullptr;
  QLabel* originLabel = nullptr; // the origin the parameters are written about, when not 0
  QPushButton* graphsetButton = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  GraphView* PaintBox1 = nullptr;

private:
  // Fits `model` to d, with the bootstrap in a task when "95% confidence" is ticked; a fresh
  // selection's record is held for it. False when the fit failed at once or the task did not start.
  bool start(std::shared_ptr<const nonlinear::Data> d, int model, TcolumnsP fresh);
  void showresult(const nonlinear::Data& d, const nonlinear::Fit& f, const nonlinear::Boot* b);
  // The model list follows the fit shown.
  void showmodel();
  void showlimits(const nonlinear::Fit& f);
  nonlinear::Data data;
  nonlinear::Fit shown;  // the last good fit, which labels and graph show
  nonlinear::Boot boot;
  bool valid = false;
  bool bandshown = false;
  bool rowclicked = false; // the current row changed under the mouse: its click is the same choice
};
