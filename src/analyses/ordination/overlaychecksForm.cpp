/*
 * Creates the check boxes for the group overlays of a score plot and turns their states into the
 * options the plot is drawn with. addoverlaychecks has to run before overlays, which reads through
 * box pointers that are null until then.
 */
#include "analyses/ordination/overlaychecksForm.h"

#include <QBoxLayout>
#include <QCheckBox>

namespace ordination {

ScatterOverlays OverlayChecks::overlays() const
{
  ScatterOverlays o;
  o.ellipses = ellipseCheck->isChecked();
  o.hulls = convexCheck->isChecked();
  o.spantree = mstCheck->isChecked();
  o.labels = labelsCheck->isChecked();
  o.grouplabels = grouplabelsCheck->isChecked();
  return o;
}

void OverlayChecks::addoverlaychecks(QWidget* page, QBoxLayout* side)
{
  // The page is the parent of each box and deletes it; the pointers kept here own nothing.
  auto check = [&](const char* name, const char* caption) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), page);
    c->setObjectName(QString::fromLatin1(name));
    side->addWidget(c);
    return c;
  };
  ellipseCheck = check("ellipseCheck", "95% ellipses");
  convexCheck = check("convexCheck", "Convex hulls");
  mstCheck = check("mstCheck", "Min. spanning tree");
  labelsCheck = check("labelsCheck", "Row labels");
  grouplabelsCheck = check("grouplabelsCheck", "Group labels");
}

} // namespace ordination
