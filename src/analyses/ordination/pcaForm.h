#pragma once
// The principal components window: summary, scores and loadings tables, and the scatter,
// loadings and scree plots of the selection.

#include "analyses/shared/pcabaseForm.h"

class QRadioButton;

class TpcaForm : public PcaBaseForm {
  Q_OBJECT
public:
  explicit TpcaForm(QWidget* owner);

  void filloadtable();
  void columnsplot2(bool loadtable);

  // The results shown (valid while computed() is true).
  const pca::Result& result() const { return res; }

  QComboBox* matrixCombo = nullptr;
  QRadioButton *coeffRadio = nullptr, *corrRadio = nullptr;

protected:
  Work computework() override;
  const pca::Result& pcres() const override { return res; }
  // The task has made the loadings plot and table.
  void drawresults() override {}
  bool loadingcorrelations() const override;

private:
  pca::Result res;
};
