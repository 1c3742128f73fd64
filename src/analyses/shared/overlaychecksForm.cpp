/*
 * Creates the overlay check boxes of a score plot, reads their states back as one ScatterOverlays,
 * and fills its two axis combos. The box pointers start null and overlays() dereferences all five,
 * so addoverlaychecks must run first.
 */
#include "analyses/shared/overlaychecksForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QStringList>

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

void fillaxiscombos(QComboBox* xaxis, QComboBox* yaxis, const QString& name, int count)
{
  QStringList items;
  for (int k = 1; k <= count; ++k) items << QStringLiteral("%1 %2").arg(name).arg(k);
  for (QComboBox* c : {xaxis, yaxis}) {
    // Clearing first makes a refill replace the earlier axes instead of adding to them.
    c->clear();
    c->addItems(items);
  }
  xaxis->setCurrentIndex(items.isEmpty() ? -1 : 0);
  // With count 3, x gets index 0 and y index 1; with 1 both get 0; with 0 both get -1, no
  // selection.
  yaxis->setCurrentIndex(items.size() > 1 ? 1 : items.isEmpty() ? -1 : 0);
}

} // namespace ordination
