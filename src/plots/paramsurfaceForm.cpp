#include "plots/paramsurfaceForm.h"

TparamsurfaceForm::TparamsurfaceForm(QWidget* owner)
    : SurfaceWindow(owner, QStringLiteral("Parametric surface"), {0, -90, 90, 30, -90, 90, 30, 1.7, false})
{
  addcommoncontrols();
}
