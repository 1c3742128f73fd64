#pragma once
// The generalized linear model window: one response column on one predictor column for a chosen
// family and link, with its report and the data plotted with the fitted curve.

#include "analyses/regression/glim.h"
#include "widgets/AnalysisForm.h"

class GraphView;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class ReportView;

class TglimForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TglimForm(QWidget* owner);

  void execute();
  void compute();
  void columnsplot();
  const glim::Fit& results() const { return fitted; }
  bool hasfit() const { return havefit; }

  QTabWidget* PageControl1 = nullptr;
  GraphView* PaintBox1 = nullptr;
  QComboBox *distribCombo = nullptr, *linkCombo = nullptr;
  QCheckBox *flipCheck = nullptr, *labelsCheck = nullptr;
  QPushButton* graphsetButton = nullptr;
  ReportView* stats_HTMLText = nullptr;

  bool notrig = false;
  int N = 0, err = 0;
  TarrayD vec1, vec2;
  double minx = 0, maxx = 0;

private:
  // Checks and fits x, y (1..count) with the window's family and link (Binomial switches the link
  // to logit); false after its message.
  bool fitdata(const TarrayD& x, const TarrayD& y, int count, glim::Fit& f, int& link);
  // Shows a fit: plot and report.
  void showfit(const glim::Fit& f, int link);
  glim::Fit fitted;
  bool havefit = false;
  int fitlink = 0;   // the link of the fit shown
};
