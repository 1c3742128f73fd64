#pragma once
// The "Landmarks linear regression" window for landmarks with x, y and z coordinates: a line per
// coordinate on one independent variable, Wilks' lambda of all slopes together, the tables of
// slopes, residuals and predictions, and the configuration predicted for any value of the
// variable shown as a three-dimensional landmark scene.

#include "analyses/landmarks/landlinregbaseForm.h"

class LandScene3DPage;

class Tlandlinreg3dForm : public LandLinregBaseForm {
  Q_OBJECT
public:
  explicit Tlandlinreg3dForm(QWidget* owner);

  void execute();
  // False when it ended at "Zero variance on X".
  bool compute();
  void plotpoints();
  void setsticksize();

  LandScene3DPage* deformPage = nullptr;
};
