#pragma once
// The Mantel correlogram of the selected rows as a multivariate series: correlogram, spectrum and
// scalogram of a chosen similarity index, with tables.

#include "widgets/AnalysisForm.h"
#include "numerics/types.h"

class GraphView;
class QComboBox;
class QTabWidget;
class ResultGrid;

class TmantelcorrForm : public AnalysisForm {
  Q_OBJECT
public:
  explicit TmantelcorrForm(QWidget* owner);
  void execute();
  // Similarities, correlogram, spectrum and scalogram from the held selection, in a background
  // task; the earlier views stay when the similarity index fails or the task is cancelled.
  void compute();
  void redrawcorr();

  const TarrayD& correlogram() const { return r; }
  const TarrayD& spectrum() const { return specy; }
  const TarrayDD& scalogram() const { return w2; }

  QTabWidget* PageControl1 = nullptr;
  GraphView *PaintBox1 = nullptr, *PaintBox2 = nullptr, *PaintBox3 = nullptr;
  ResultGrid *Grid1 = nullptr, *Grid2 = nullptr;
  QComboBox *plotCombo = nullptr, *corrCombo = nullptr;

private:
  // Computes on a new selection (held once its results are shown) or, with null, the held one.
  void start(TmyarrayP fresh);
  TarrayD r, specy;
  TarrayDD w2;
  double minsim = 0, maxsim = 0;
  bool computed = false;
};
