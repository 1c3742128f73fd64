#pragma once
// The "Landmarks PCA" window: relative warps of two-dimensional landmarks with summary, scores
// and loadings tables, the score scatter plot, the deformation of one component on the mean
// shape (vectors, links, thin-plate grid) and the scree plot.

#include "analyses/landmarks/landpca.h"
#include "analyses/landmarks/landdeformForm.h"

class TlandpcaForm : public LandDeformForm {
  Q_OBJECT
public:
  explicit TlandpcaForm(QWidget* owner);

  void filloadtable();

  const landpca::Result& result() const { return res; }

protected:
  Work computework() override;
  const pca::Result& pcres() const override { return res.pc; }
  const landpca::Result& landresult() const override { return res; }
  void drawresults() override;

private:
  landpca::Result res;
};
