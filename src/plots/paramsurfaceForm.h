#pragma once
// "Parametric surface": rows of x, y, z column triples as a colour-mapped surface in space.

#include "plots/surfaceForm.h"

class TparamsurfaceForm : public SurfaceWindow {
  Q_OBJECT
public:
  explicit TparamsurfaceForm(QWidget* owner);

protected:
  QString check(const Tmyarray& a) const override { return paramsurfacecheck(a); }
  Mesh3DP makemesh(const Tmyarray& a, QVector3D& scale) const override { return generateParamMesh(a, scale); }
};
