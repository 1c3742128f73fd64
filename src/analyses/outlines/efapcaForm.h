#pragma once
// The "EFA PCA" window: principal components of the elliptic Fourier coefficients of the selected
// outlines, with summary, scores and loadings tables, the score scatter plot, the mean outline
// deformed along a component, and the scree plot with bootstrapped limits.

#include "analyses/shared/pcabaseForm.h"
#include "analyses/outlines/efapca.h"

class QDoubleSpinBox;
class QSpinBox;

class TefapcaForm : public PcaBaseForm {
  Q_OBJECT
public:
  explicit TefapcaForm(QWidget* owner, const QString& caption = QStringLiteral("EFA PCA"));

  // The menu command: reads and checks the outlines and shows the window; "Compute" runs.
  void execute();
  // One run on the outlines last read; they replace the shown results' only when it completes.
  bool recompute();
  ~TefapcaForm() override;
  void filloadtable();
  void columnsplot2();

  const efapca::Result& result() const { return res; }

  QSpinBox* modesSpin = nullptr;
  QCheckBox *rotCheck = nullptr, *eigenvalCheck = nullptr;
  QComboBox* shapeCombo = nullptr;
  QDoubleSpinBox* scoreSpin = nullptr;

protected:
  Work computework() override;
  const pca::Result& pcres() const override { return res.pc; }
  void drawresults() override;

  efapca::Result res;
  static QStringList coefficientnames(int kmax);

private:
  TmyarrayP pending = nullptr; // read by execute, not yet computed
};
