#pragma once
// What the landmark regression windows (2-D and 3-D) share: the "Plot" of one coordinate against
// the variable with its line and statistics, the "Statistics" report with Wilks' test and the
// "Numbers" table of slopes, residuals or predictions, all drawn from one result. Each window adds
// its "Deformations" page and what it shows of the results.

#include "analyses/landmarks/landlinreg.h"
#include "widgets/AnalysisForm.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QTabWidget;
class ReportView;
class ResultGrid;

class LandLinregBaseForm : public AnalysisForm {
  Q_OBJECT
public:
  void columnsplot();
  void filltable();

  bool computed() const { return havecomputed; }
  bool processing() const { return computing(); }
  const landlinreg::Result& result() const { return res; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  QComboBox *varCombo = nullptr, *gridCombo = nullptr;
  QCheckBox* labelsCheck = nullptr;
  QLabel *slopeLabel = nullptr, *interceptLabel = nullptr, *errslopeLabel = nullptr, *errinterceptLabel = nullptr,
         *rLabel = nullptr, *pLabel = nullptr;
  QPushButton* graphsetButton = nullptr;
  ReportView* stat_HTMLText = nullptr;
  ResultGrid* Grid1 = nullptr;
  QProgressBar* AniIndicator1 = nullptr;

protected:
  // The three shared tabs; the window then adds its "Deformations" page and calls addbuttons.
  explicit LandLinregBaseForm(QWidget* owner);
  // Close, Copy and Print with the busy indicator below the tabs.
  void addbuttons();
  // The coordinates of the held selection into "Variate".
  void fillvariates();
  // The regression on the held selection as the window's background task, the window shown
  // meanwhile; its results, with the variates of their record, are shown by `published`. False
  // when a task runs already.
  bool startregression();
  // The window's part of showing new results (res and the variates are set): its own controls,
  // then showresults.
  virtual void published() = 0;
  // After a computation: the plot, the table and the report.
  void showresults();

  QBoxLayout* outer = nullptr;
  landlinreg::Result res;
  bool havecomputed = false;

private:
  bool hiddenbefore = false;
};
