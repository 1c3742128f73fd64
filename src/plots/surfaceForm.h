#pragma once
// "Surface plot" and, beside it, what it shares with "Parametric surface": a colour-mapped,
// optionally shaded mesh with camera, style and light controls.

#include <memory>

#include "plots/surface.h"
#include "widgets/Scene3DWindow.h"

class QComboBox;

class SurfaceWindow : public Scene3DWindow {
  Q_OBJECT
public:
  void execute();
  void setcamera();

  QDial* AziDial;
  QSlider *eleTrack, *lightelTrack;
  QLabel *eLabel, *lightelLabel;
  QComboBox* ComboBox1;

  int colorscheme = 0;
  double exag = 1;
  std::shared_ptr<const QImage> BMP;
  Scene3D& scene() { return Viewport3D1->scene(); }
  using AnalysisForm::arr;

protected:
  struct Setup {
    int azimuth, elemin, elemax, elevation, lightmin, lightmax, light;
    double distance;
    bool walls;
  };
  SurfaceWindow(QWidget* owner, const QString& caption, const Setup& setup);
  // Adds the style and light controls below the window's own.
  void addcommoncontrols();
  virtual QString check(const Tmyarray& a) const = 0;
  virtual Mesh3DP makemesh(const Tmyarray& a, QVector3D& scale) const = 0;
  // After the scene is built: the window's own controls applied to it.
  virtual void applycontrols() {}

private:
  void ComboBox1Change();
  void lightelTrackChange();
  Setup setup;
};

class TsurfaceForm : public SurfaceWindow {
  Q_OBJECT
public:
  explicit TsurfaceForm(QWidget* owner);
  QSlider* exaTrack;  // tenths: 1..40 is 0.1..4
  QLabel* exaLabel;

protected:
  QString check(const Tmyarray& a) const override { return surfacecheck(a); }
  Mesh3DP makemesh(const Tmyarray& a, QVector3D& scale) const override { return GenerateMesh(a, scale); }
  void applycontrols() override;

private:
  void exaTrackChange();
};
