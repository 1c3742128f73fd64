#pragma once
// The check boxes of the group overlays that every score plot offers on its side panel (widget
// code, hence the Form name).

#include <vector>

#include "analyses/ordination/scatterplot.h"

class QBoxLayout;
class QCheckBox;
class QWidget;

namespace ordination {

// A window with a score plot derives from it, so the boxes are its own members.
struct OverlayChecks {
  QCheckBox *ellipseCheck = nullptr, *convexCheck = nullptr, *mstCheck = nullptr, *labelsCheck = nullptr,
            *grouplabelsCheck = nullptr;
  // Adds the five boxes to `side` in their usual order, under their member names.
  void addoverlaychecks(QWidget* page, QBoxLayout* side);
  ScatterOverlays overlays() const;
  std::vector<QCheckBox*> overlaychecks() const { return {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck}; }
};

} // namespace ordination
