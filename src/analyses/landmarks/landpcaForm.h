#pragma once
// The "Landmarks PCA" window: relative warps of two-dimensional landmarks with summary, scores
// and loadings tables, the score scatter plot, the deformation of one component on the mean
// shape (vectors, links, thin-plate grid) and the scree plot.

#include "analyses/landmarks/landpca.h"
#include "analyses/ordination/pcabaseForm.h"

class QDoubleSpinBox;
class QSpinBox;

class TlandpcaForm : public PcaBaseForm {
  Q_OBJECT
public:
  explicit TlandpcaForm(QWidget* owner);

  void filloadtable();
  void columnsplot2();

  const landpca::Result& result() const { return res; }

  QCheckBox *vectorCheck = nullptr, *splineCheck = nullptr, *jacobiCheck = nullptr, *linkCheck = nullptr,
            *eigenvalCheck = nullptr;
  QSpinBox* gridlinesSpin = nullptr;
  QDoubleSpinBox* scoreSpin = nullptr;

protected:
  bool computeresult(const Tmyarray& sel, int bootn, bool& bootreset, const std::function<void(int)>& progress) override;
  const pca::Result& pcres() const override { return res.pc; }
  void drawresults() override;

private:
  landpca::Result res;
  bool first = true; // the next deformation drawing is the first after a computation
  bool extentfixed = false;
  double xstart = 0, xend = 1, ystart = 0, yend = 1;
};
