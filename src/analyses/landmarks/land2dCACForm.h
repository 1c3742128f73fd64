#pragma once
// The "Landmark Common Allometric Component" window: the size-related direction of
// two-dimensional landmark coordinates and the residual shape components, with the summary,
// scores and loadings tables, the score plot, the deformation along one component and the scree
// plot of the residual components.

#include "analyses/landmarks/land2dCAC.h"
#include "analyses/ordination/pcabaseForm.h"

class QDoubleSpinBox;
class QLabel;
class QSpinBox;

class Tland2dCACForm : public PcaBaseForm {
  Q_OBJECT
public:
  explicit Tland2dCACForm(QWidget* owner);

  // The menu command: reads and checks the selection, computes and shows the window. A refused
  // selection leaves the window with the record and results it had.
  void execute();

  void fillscoretable() override;
  void filloadtable();
  void columnsplot1() override;
  void columnsplot2();
  void columnsplot3() override;

  const land2dCAC::Result& result() const { return res; }

  QCheckBox* logCheck = nullptr;
  QLabel* R2Label = nullptr;
  QCheckBox *vectorCheck = nullptr, *splineCheck = nullptr, *jacobiCheck = nullptr, *linkCheck = nullptr,
            *eigenvalCheck = nullptr;
  QSpinBox* gridlinesSpin = nullptr;
  QDoubleSpinBox* scoreSpin = nullptr;

protected:
  bool computeresult(const Tmyarray& sel, int bootn, bool& bootreset, const std::function<void(int)>& progress) override;
  const pca::Result& pcres() const override { return res.pc; }
  void drawresults() override;
  void fillcombos() override;
  void fillsummary() override;

private:
  land2dCAC::Result res;
  bool first = true; // the next deformation drawing is the first after a computation
  bool extentfixed = false;
  double xstart = 0, xend = 0, ystart = 0, yend = 0;
};
