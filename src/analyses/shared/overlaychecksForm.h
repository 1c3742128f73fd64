#pragma once
// The controls that every score plot offers on its side panel: the group-overlay check boxes and
// the axis choices (widget code, hence the Form name).

#include <vector>

#include "analyses/shared/scatterplot.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QString;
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

// Fills the axis choices of a score plot with "<name> 1" .. "<name> count" and selects the first
// two axes (the only one, or none, when fewer exist).
void fillaxiscombos(QComboBox* xaxis, QComboBox* yaxis, const QString& name, int count);

} // namespace ordination
