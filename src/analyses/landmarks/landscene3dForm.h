#pragma once
// The "Deformations" tab of the three-dimensional landmark windows: the landmark scene in a
// viewport with the camera ("Azimuth:", "Elevation:", "Zoom:") and light controls, "Links",
// "Vectors", the window's own choice of what to show ("Component" and "Eigenvalue scale", or the
// independent variable's value) under "Score", and "Save JPG image". The window supplies the
// configurations; the page builds, moves and shows the scene.

#include <QImage>
#include <QWidget>

#include "analyses/landmarks/landscene3d.h"
#include "widgets/Viewport3D.h"

class AnalysisForm;
class QCheckBox;
class QComboBox;
class QDial;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;
class QVBoxLayout;

class LandScene3DPage : public QWidget {
  Q_OBJECT
public:
  // components: the "Component" list and "Eigenvalue scale" above "Score" (principal components
  // and allometry windows); else the independent variable's name above its value (regression).
  LandScene3DPage(QWidget* parent, bool components);

  // A new scene for n landmarks, then the camera and the light.
  void plotpoints(int n, const TarrayD& reference, const TarrayD& target, const landlink3d::Links& links);
  // The built scene moved to a new target (nothing happens before a build).
  void setsticksize(const TarrayD& target);
  void setcamera();
  void setlight();
  void savejpgButtonClick();
  QImage screenshot() { return Viewport3D1->MakeScreenshot(); }

  // The window's Copy button takes the scene as shown while this page is the current tab of
  // tabs, and what the window's own Copy takes otherwise.
  void takeovercopy(AnalysisForm* form, QPushButton* copyButton, QTabWidget* tabs);

  bool built() const { return havebuilt; }
  const landscene3d::View& view() const { return sceneview; }
  landscene3d::Look look() const;
  Scene3D& scene() { return Viewport3D1->scene(); }
  // Spheres in the vectors' blue (the regression window).
  bool bluespheres = false;

  Viewport3D* Viewport3D1 = nullptr;
  QDial* AziDial = nullptr;
  QSlider *eleTrack = nullptr, *zoomTrack = nullptr, *lightelTrack = nullptr;
  QLabel *aziLabel = nullptr, *eLabel = nullptr, *zoomLabel = nullptr, *lightelLabel = nullptr, *indvarLabel = nullptr;
  QCheckBox *linkCheck = nullptr, *vectorCheck = nullptr, *eigenvalCheck = nullptr;
  QComboBox* compoCombo = nullptr;
  QDoubleSpinBox* scoreSpin = nullptr;
  QPushButton* savejpgButton = nullptr;

signals:
  // What is shown changed ("Score", "Component", "Eigenvalue scale", "Vectors", "Links"): the
  // window computes the new target and calls setsticksize.
  void moved();

private:
  landscene3d::View sceneview;
  bool havebuilt = false;
};
