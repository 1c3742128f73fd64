#pragma once
// The principal-component windows of two-dimensional landmarks (relative warps, common allometric
// component) share the "Deformations" page: one component drawn on the mean shape as vectors,
// links and a thin-plate grid with expansion factors, at a chosen score.

#include "analyses/landmarks/landpca.h"
#include "analyses/shared/pcabaseForm.h"

class QDoubleSpinBox;
class QSpinBox;

class LandDeformForm : public PcaBaseForm {
  Q_OBJECT
public:
  void columnsplot2();

  QCheckBox *vectorCheck = nullptr, *splineCheck = nullptr, *jacobiCheck = nullptr, *linkCheck = nullptr,
            *eigenvalCheck = nullptr;
  QSpinBox* gridlinesSpin = nullptr;
  QDoubleSpinBox* scoreSpin = nullptr;

protected:
  using PcaBaseForm::PcaBaseForm;
  // The page with its controls; the constructor calls it before finishpages.
  void adddeformationpage();
  // After a computation the next drawing starts at score 0 and takes a new extent.
  void resetdeformation()
  {
    first = true;
    extentfixed = false;
  }
  virtual const landpca::Result& landresult() const = 0;

private:
  bool first = true; // the next deformation drawing is the first after a computation
  bool extentfixed = false;
  double xstart = 0, xend = 1, ystart = 0, yend = 1;
};
