#pragma once
// The "Landmark Common Allometric Component" window: the size-related direction of
// two-dimensional landmark coordinates and the residual shape components, with the summary,
// scores and loadings tables, the score plot, the deformation along one component and the scree
// plot of the residual components.

#include "analyses/landmarks/land2dCAC.h"
#include "analyses/landmarks/landdeformForm.h"

class QLabel;

class Tland2dCACForm : public LandDeformForm {
  Q_OBJECT
public:
  explicit Tland2dCACForm(QWidget* owner);

  // The menu command: reads and checks the selection, computes and shows the window. A refused
  // selection leaves the window with the record and results it had.
  void execute();

  void filloadtable();

  const land2dCAC::Result& result() const { return res; }

  QCheckBox* logCheck = nullptr;
  QLabel* R2Label = nullptr;

protected:
  Work computework() override;
  const pca::Result& pcres() const override { return res.pc; }
  const landpca::Result& landresult() const override { return res; }
  void drawresults() override;
  void fillcombos() override;
  bool cacwindow() const override { return true; }

private:
  land2dCAC::Result res;
};
