#pragma once
// The sum-of-sinusoids window: one to eight sinusoids with typed or searched periods fitted to two
// selected columns, with amplitudes, phases, statistics, the graph or spectrum and the residuals.

#include <array>
#include <memory>

#include "analyses/curvefit/sinusoidal.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class ResultGrid;

class TsinusoidalForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TsinusoidalForm(QWidget* owner);

  void execute();
  void compute();
  void enablepartials();
  void columnsplot();
  void fillgrid();

  bool processing() const { return busy(); }
  const sinusoidal::Fit& result() const { return shown; }
  const sinusoidal::Periods& periods() const { return pers; }
  int err = 0;

  QTabWidget* PageControl1 = nullptr;
  QComboBox *nCombo = nullptr, *phaseCombo = nullptr, *plotCombo = nullptr;
  QCheckBox* periodCheck = nullptr;
  // Rows 1..8: the period edits Edit1.., the amplitude labels a1Label.., the phase labels
  // p1Label.. and the row numbers Label1..
  std::array<QLineEdit*, 9> Edit{};
  std::array<QLabel*, 9> ampLabels{}, phaseLabels{}, rowLabels{};
  QLabel *constLabel = nullptr, *chi2Label = nullptr, *akaikeLabel = nullptr, *r2Label = nullptr, *pLabel = nullptr;
  QPushButton *Button1 = nullptr, *graphsetButton = nullptr;
  QProgressBar* AniIndicator1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  ResultGrid* Grid1 = nullptr;

private:
  // Fits d with the periods p, or with those typed where they are numbers; with "Fit periods" the
  // search runs in a task. A fresh selection's record is held for it. False when refused or the
  // fit failed at once (fresh is then not held).
  bool start(std::shared_ptr<const sinusoidal::Data> d, sinusoidal::Periods p, std::array<QString, 9> typed,
             TcolumnsP fresh);
  void showresult(const sinusoidal::Data& d, const sinusoidal::Periods& p, const std::array<QString, 9>& typed,
                  const sinusoidal::Fit& f);
  sinusoidal::Data data;
  sinusoidal::Periods pers{};
  sinusoidal::Fit shown; // the last valid fit, which labels, graph and grid show
  bool valid = false;
};
