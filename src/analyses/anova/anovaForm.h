#pragma once
// The several-sample tests window: one-way ANOVA with Levene's and Welch's tests, Tukey-Kramer
// comparisons, the residuals, and the Kruskal-Wallis test with Mann-Whitney and Dunn grids, for
// several columns or one column split by its groups.

#include <memory>

#include "analyses/anova/anova.h"
#include "widgets/AnalysisForm.h"
#include "widgets/GraphView.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class ReportView;
class ResultGrid;

class TANOVAForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TANOVAForm(QWidget* owner);

  // The menu command: reads the selection, shows the window and computes everything in a
  // background task that Cancel, Escape and closing stop; the results replace the earlier ones
  // when the task has finished.
  void execute();
  void filltukey();
  void fillmannwhit();
  void filldunns();
  void columnsplot();

  bool anovaOK = false;
  const anova::OneWay& result() const { return res; }
  const anova::KruskalWallis& kruskalresult() const { return kw; }

  QTabWidget* TabControl1 = nullptr;
  ReportView *anova_HTMLText = nullptr, *kruskal_HTMLText = nullptr;
  ResultGrid *Grid1 = nullptr, *Grid2 = nullptr, *Grid3 = nullptr;
  QLabel *Label7 = nullptr, *WLabel = nullptr, *pLabel = nullptr;
  QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *mannwhitCombo = nullptr, *dunnsCombo = nullptr;
  QSpinBox* binsSpin = nullptr;
  QLineEdit *startEdit = nullptr, *endEdit = nullptr;
  QCheckBox *normalCheck = nullptr, *kernelCheck = nullptr, *flipCheck = nullptr;
  QPushButton* graphsetButton = nullptr;
  GraphView* PaintBox1 = nullptr;

private:
  // What a task has computed for the samples held, shown when it publishes.
  struct Outcome;
  void publish(Outcome& out, const PreparedGraph& plot);
  // The residual options of the results shown.
  void prepareresiduals(const Outcome& out);
  void rangeedited(QLineEdit* edit, double& value);

  bool havesamples = false;
  QStringList names;
  anova::OneWay res;
  anova::TukeyKramer tukey;
  anova::KruskalWallis kw;
  int numbins = 2;
  double startbin = 0, endbin = 0;
};
