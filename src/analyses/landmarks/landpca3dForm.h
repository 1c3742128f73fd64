#pragma once
// The "3D landmarks PCA" window: relative warps of landmarks with x, y and z coordinates, with
// the tables, score scatter plot and scree plot of the principal components windows, and the
// deformation of one component shown as a three-dimensional landmark scene.

#include "analyses/landmarks/landpca.h"
#include "analyses/shared/pcabaseForm.h"

class LandScene3DPage;

class Tlandpca3dForm : public PcaBaseForm {
  Q_OBJECT
public:
  explicit Tlandpca3dForm(QWidget* owner);

  void filloadtable();
  // Builds the scene for the current controls, or moves the built one.
  void plotpoints();
  void setsticksize();

  const landpca::Result& result() const { return res; }
  // The target configuration for the current component, score and eigenvalue scaling.
  TarrayD target() const;

  LandScene3DPage* deformPage = nullptr;

protected:
  Work computework() override;
  const pca::Result& pcres() const override { return res.pc; }
  void drawresults() override;

private:
  landpca::Result res;
};
