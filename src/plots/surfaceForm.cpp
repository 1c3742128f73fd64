/*
 * Runs the surface windows: controls on a panel change the camera, light, style and height of a
 * scene that is rebuilt for each accepted selection. The base class reads and checks the data, and
 * the derived class supplies the check, the mesh and its own extra controls through virtual
 * methods. Control handlers alter the existing scene and refresh it, without building the mesh
 * again.
 */
#include "plots/surfaceForm.h"

#include <QComboBox>
#include <QDial>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "numerics/numbers.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

SurfaceWindow::SurfaceWindow(QWidget* owner, const QString& caption, const Setup& s) : Scene3DWindow(owner, caption), setup(s)
{
  BMP = std::make_shared<const QImage>(colorramp());
  scene().background = Qt::black;
  AziDial = adddial("AziDial", QStringLiteral("Azimuth:"), s.azimuth);
  eleTrack = addtrack("eleTrack", QStringLiteral("Elevation:"), s.elemin, s.elemax, s.elevation, &eLabel, "eLabel");
  // The label is filled by hand because the slider got its starting value before the handler was
  // connected.
  eLabel->setText(QString::number(eleTrack->value()));
  connect(AziDial, &QDial::valueChanged, this, &SurfaceWindow::setcamera);
  connect(eleTrack, &QSlider::valueChanged, this, [this](int v) {
    eLabel->setText(QString::number(v));
    setcamera();
  });
}

// A derived constructor has to call this after adding its own controls, since it finishes the
// panel. Until then ComboBox1 and lightelTrack are not set, and execute reads both.
void SurfaceWindow::addcommoncontrols()
{
  panel()->addWidget(new QLabel(QStringLiteral("Style"), Layout1));
  ComboBox1 = named(new QComboBox(Layout1), "ComboBox1");
  ComboBox1->addItems({QStringLiteral("Colored"), QStringLiteral("Lighted"), QStringLiteral("Colored+lighted")});
  panel()->addWidget(ComboBox1);
  lightelTrack = addtrack("lightelTrack", QStringLiteral("Light elevation:"), setup.lightmin, setup.lightmax, setup.light,
                          &lightelLabel, "lightelLabel");
  lightelLabel->setText(QString::number(lightelTrack->value()));
  finishpanel();
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &SurfaceWindow::ComboBox1Change);
  connect(lightelTrack, &QSlider::valueChanged, this, &SurfaceWindow::lightelTrackChange);
}

void SurfaceWindow::setcamera()
{
  scene().camera.position = surfacecamera(AziDial->value(), eleTrack->value(), setup.distance);
  scene().camera.target = QVector3D(0, 0, 0);
  Viewport3D1->refresh();
}

void SurfaceWindow::ComboBox1Change()
{
  setsurfacestyle(scene(), ComboBox1->currentIndex(), BMP);
  Viewport3D1->refresh();
}

void SurfaceWindow::lightelTrackChange()
{
  lightelLabel->setText(QString::number(lightelTrack->value()));
  scene().light.rotation = QVector3D(float(lightelTrack->value()), 0, 0);
  Viewport3D1->refresh();
}

void SurfaceWindow::execute()
{
  if (computing() || !mainForm) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  const QString refusal = check(*fresh);
  if (!refusal.isEmpty()) {
    // A refused array was not handed to holdarray, so it is freed here. The previous data and
    // scene stay in place.
    freearray(fresh);
    dialogs().error(refusal);
    return;
  }
  holdarray(fresh);
  colorscheme = 0;
  exag = 1;
  QVector3D scale;
  Mesh3DP mesh = makemesh(*arr, scale);
  buildsurfacescene(scene(), std::move(mesh), scale, BMP, setup.walls);
  // A new run keeps the controls' state.
  setsurfacestyle(scene(), ComboBox1->currentIndex(), BMP);
  // buildsurfacescene has just put the light back to 30 degrees, so the slider's value is set
  // again.
  scene().light.rotation = QVector3D(float(lightelTrack->value()), 0, 0);
  // This needs the new scene's objects, so it comes after the build. The refresh is left to
  // setcamera.
  applycontrols();
  setcamera();
  show();
}

TsurfaceForm::TsurfaceForm(QWidget* owner)
    : SurfaceWindow(owner, QStringLiteral("Surface plot"), {0, -10, 90, 45, 0, 90, 30, 80, true})
{
  // The slider counts tenths, so its starting value 10 means a factor of 1 and 25 would mean 2.5.
  exaTrack = addtrack("exaTrack", QStringLiteral("Vertical exaggeration:"), 1, 40, 10, &exaLabel, "exaLabel");
  exaLabel->setText(QString::fromStdString(formatresult(1, 3)));
  connect(exaTrack, &QSlider::valueChanged, this, &TsurfaceForm::exaTrackChange);
  addcommoncontrols();
}

void TsurfaceForm::applycontrols()
{
  exag = exaTrack->value() / 10.0;
  setexaggeration(scene(), exag);
}

void TsurfaceForm::exaTrackChange()
{
  exag = exaTrack->value() / 10.0;
  exaLabel->setText(QString::fromStdString(formatresult(exag, 3)));
  setexaggeration(scene(), exag);
  Viewport3D1->refresh();
}
