#pragma once
// "3D plot": the selection as solids, bubbles, bars and lines in a box, seen by a camera the user
// turns, raises and zooms.

#include "plots/plot3d.h"
#include "widgets/Scene3DWindow.h"

class QCheckBox;
class QComboBox;

class Tplot3dForm : public Scene3DWindow {
  Q_OBJECT
public:
  explicit Tplot3dForm(QWidget* owner);

  void execute();
  void setcamera();

  QDial* AziDial;
  QSlider *eleTrack, *zoomTrack, *lightelTrack, *sizeTrack;
  QLabel *eLabel, *zoomLabel, *lightelLabel, *sizeLabel;
  QComboBox* typeComboBox;
  QCheckBox* linesCheck;

  const Plot3dPoints& points() const { return pts; }
  const Plot3dFrame& frame() const { return fr; }
  Scene3D& scene() { return Viewport3D1->scene(); }
  using AnalysisForm::arr;

private:
  double sizefactor() const;
  void setsizes();
  void lightelTrackChange();
  void typeComboBoxChange();
  Plot3dPoints pts;
  Plot3dFrame fr;
};
