/*
 * Ties a panel of controls to a 3D scene. A run of execute() reads and checks the selection, keeps
 * the points and their scaling in pts and fr, and builds the scene from them. After that the
 * controls alter the existing solids, sticks, lines, camera or light in place and refresh the
 * viewport, without reading the selection again. Sizing works from the kept pts and fr, so these
 * two must always describe the scene on show.
 */
#include "plots/plot3dForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "numerics/numbers.h"
#include "widgets/sheethost.h"
#include "workbench/dialogs.h"

Tplot3dForm::Tplot3dForm(QWidget* owner) : Scene3DWindow(owner, QStringLiteral("3D plot"))
{
  AziDial = adddial("AziDial", QStringLiteral("Azimuth:"), -90);
  eleTrack = addtrack("eleTrack", QStringLiteral("Elevation:"), -20, 89, 20, &eLabel, "eLabel");
  zoomTrack = addtrack("zoomTrack", QStringLiteral("Zoom:"), 1, 10, 7, &zoomLabel, "zoomLabel");
  lightelTrack = addtrack("lightelTrack", QStringLiteral("Light elevation:"), 0, 180, 120, &lightelLabel, "lightelLabel");
  sizeTrack = addtrack("sizeTrack", QStringLiteral("Bubble/bar size (%):"), 10, 500, 100, &sizeLabel, "sizeLabel");
  typeComboBox = named(new QComboBox(Layout1), "typeComboBox");
  typeComboBox->addItems({QStringLiteral("Bubbles"), QStringLiteral("Bubbles+sticks"), QStringLiteral("Bars")});
  panel()->addWidget(typeComboBox);
  linesCheck = named(new QCheckBox(QStringLiteral("Lines"), Layout1), "linesCheck");
  panel()->addWidget(linesCheck);
  finishpanel();
  // The connections below are made only after the controls have their start values, so none of
  // those handlers has run yet and the four labels are filled by hand.
  eLabel->setText(QString::number(eleTrack->value()));
  zoomLabel->setText(QString::fromStdString(formatresult(zoomTrack->value(), 3)));
  lightelLabel->setText(QString::number(lightelTrack->value()));
  sizeLabel->setText(QString::number(sizeTrack->value()));

  connect(AziDial, &QDial::valueChanged, this, &Tplot3dForm::setcamera);
  connect(eleTrack, &QSlider::valueChanged, this, [this](int v) {
    eLabel->setText(QString::number(v));
    setcamera();
  });
  connect(zoomTrack, &QSlider::valueChanged, this, [this](int v) {
    zoomLabel->setText(QString::fromStdString(formatresult(v, 3)));
    setcamera();
  });
  connect(lightelTrack, &QSlider::valueChanged, this, &Tplot3dForm::lightelTrackChange);
  connect(sizeTrack, &QSlider::valueChanged, this, [this](int v) {
    sizeLabel->setText(QString::number(v));
    setsizes();
    Viewport3D1->refresh();
  });
  connect(typeComboBox, &QComboBox::currentIndexChanged, this, &Tplot3dForm::typeComboBoxChange);
  connect(linesCheck, &QCheckBox::toggled, this, [this](bool on) {
    setplot3dlines(scene(), on);
    Viewport3D1->refresh();
  });
}

// The slider counts in percent: 250 gives the factor 2.5.
double Tplot3dForm::sizefactor() const { return sizeTrack->value() / 100.0; }

void Tplot3dForm::setsizes()
{
  // The controls can be moved before the first run, when there are no points to size.
  if (pts.num == 0) return;
  setspheresize(scene(), pts, fr, sizefactor());
  setsticksize(scene(), pts, fr, sizefactor(), typeComboBox->currentIndex() == 2);
}

void Tplot3dForm::setcamera()
{
  scene().camera.position = plot3dcamera(AziDial->value(), eleTrack->value(), zoomTrack->value());
  scene().camera.target = QVector3D(0, 0, 0);
  Viewport3D1->refresh();
}

void Tplot3dForm::lightelTrackChange()
{
  lightelLabel->setText(QString::number(lightelTrack->value()));
  scene().light.rotation = plot3dlight(lightelTrack->value());
  Viewport3D1->refresh();
}

void Tplot3dForm::typeComboBoxChange()
{
  // Stick thickness depends on the type, since bars are as thick as the solids' base size, so a
  // change of type must set the sizes as well as what shows.
  setsizes();
  setplot3dtype(scene(), typeComboBox->currentIndex());
  Viewport3D1->refresh();
}

void Tplot3dForm::execute()
{
  if (computing() || !mainForm) return;
  TmyarrayP fresh = nullptr;
  if (!mainForm->getarray(fresh, false)) return;
  // The selection goes into a local first, so a refusal frees just the fresh record and leaves
  // pts, fr and the scene of the last run as they were.
  Plot3dPoints read;
  const QString refusal = plot3dpoints(*fresh, read);
  if (!refusal.isEmpty()) {
    freearray(fresh);
    dialogs().error(refusal);
    return;
  }
  holdarray(fresh);
  pts = std::move(read);
  // A new run replaces the scene and takes the controls as they stand.
  fr = plotpoints(scene(), pts, sizefactor());
  scene().background = Qt::white;
  scene().camera.angleofview = 45;
  // plotpoints leaves the solids shown and the sticks and lines hidden, so bar thickness, type and
  // lines are applied again from the controls. setsizes reads pts and fr, which is why both are
  // assigned before it.
  setsizes();
  setplot3dtype(scene(), typeComboBox->currentIndex());
  setplot3dlines(scene(), linesCheck->isChecked());
  scene().light.rotation = plot3dlight(lightelTrack->value());
  setcamera();
  show();
}
