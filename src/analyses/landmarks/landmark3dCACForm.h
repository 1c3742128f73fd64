#pragma once
// The "Landmark Common Allometric Component" window for landmarks with x, y and z coordinates:
// the common allometric component and the residual shape components, with the summary, scatter
// plot, score and loading tables and scree plot, and the deformation along a component shown as
// a three-dimensional landmark scene.

#include "analyses/landmarks/land2dCAC.h"
#include "analyses/shared/pcabaseForm.h"

class LandScene3DPage;
class QLabel;

class Tlandmark3dCACForm : public PcaBaseForm {
  Q_OBJECT
public:
  explicit Tlandmark3dCACForm(QWidget* owner);

  void filloadtable();
  void plotpoints();
  void setsticksize();

  const land2dCAC::Result& result() const { return res; }
  // The target configuration: entry 0 of "Component" is the CAC (never scaled), entry k
  // residual component k.
  TarrayD target() const;

  QCheckBox* logCheck = nullptr;
  QLabel* R2Label = nullptr;
  LandScene3DPage* deformPage = nullptr;

protected:
  Work computework() override;
  const pca::Result& pcres() const override { return res.pc; }
  void drawresults() override;
  void fillcombos() override;
  bool cacwindow() const override { return true; }

private:
  land2dCAC::Result res;
};
