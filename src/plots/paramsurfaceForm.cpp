#include "plots/paramsurfaceForm.h"

#include "widgets/Viewport3D.h"

TparamsurfaceForm::TparamsurfaceForm(QWidget* owner)
    : SurfaceWindow(owner, QStringLiteral("Parametric surface"), {0, -90, 90, 30, -90, 90, 30, 1.7, false})
{
  addcommoncontrols();
  // Quads between scattered points may each span the view: a few thousand take a tenth of a second.
  Viewport3D1->setbackgroundtriangles(2000);
}
