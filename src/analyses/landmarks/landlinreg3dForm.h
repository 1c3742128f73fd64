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
  // The computation on the held selection as the window's background task; false when a task
  // runs already.
  bool compute();

protected:
  void published() override;

public:
  void plotpoints();
  void setsticksize();

  LandScene3DPage* deformPage = nullptr;

private:
  double shownmiddle = 0;   // the value control at the middle of x, as its decimals show it
};
