#pragma once
// The principal-component windows of two-dimensional landmarks (relative warps, common allometric
// component) share the "Deformations" page: one component drawn on the mean shape as vectors,
// links and a thin-plate grid with expansion factors, at a chosen score.

#include "analyses/landmarks/landpca.h"
#include "analyses/shared/pcabaseForm.h"

#include <functional>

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
  // The first drawing of the deformation after a computation: component 1 at score 0, the extent
  // taken anew. Its options are read here (UI thread); it draws in the task on the results it is
  // given and leaves there the extent, which the window takes with tookdeformation.
  struct Extent {
    bool fixed = false;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  };
  using Deformer = std::function<void(grcontextP grc, const landpca::Result& r, Extent& extent)>;
  Deformer firstdeformation() const;
  void tookdeformation(const Extent& extent);
  virtual const landpca::Result& landresult() const = 0;

private:
  // The drawing options of the page's controls, for a component at a score.
  landpca::DeformOptions deformoptions(int component, double score) const;
  bool first = true; // the next deformation drawing is the first after a computation
  bool extentfixed = false;
  double xstart = 0, xend = 1, ystart = 0, yend = 1;
};
