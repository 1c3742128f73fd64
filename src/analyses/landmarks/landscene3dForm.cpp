/*
 * Lays out the deformation page and links its controls to the landmark scene. Camera and light
 * changes are applied by the page itself. Changes to the score, component or check boxes only emit
 * moved, because the owning window holds the configurations and must answer with setsticksize. The
 * View stored by plotpoints is what those later moves rely on, so a build has to come first.
 */
#include "analyses/landmarks/landscene3dForm.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include "widgets/AnalysisForm.h"
#include "workbench/dialogs.h"

namespace {
// Returns the widget with its own type, so creating, naming and assigning fit in one expression.
template <class T>
T* named(T* w, const char* name)
{
  w->setObjectName(QString::fromLatin1(name));
  return w;
}
} // namespace

// Controls get their starting values before any signal is connected, so construction emits no
// moved. Depending on components, either compoCombo and eigenvalCheck or indvarLabel stay null,
// and callers must know which kind of page they hold.
LandScene3DPage::LandScene3DPage(QWidget* parent, bool components) : QWidget(parent)
{
  auto* row = new QHBoxLayout(this);
  Viewport3D1 = named(new Viewport3D(this), "Viewport3D1");
  Viewport3D1->setMinimumSize(381, 346);
  row->addWidget(Viewport3D1, 1);
  auto* side = new QVBoxLayout;
  row->addLayout(side);

  // Adds a caption line; when value is given, it also creates the label that shows the current
  // number and stores it through the pointer.
  auto caption = [&](const QString& text, QLabel** value, const char* name) {
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(text, this));
    if (value) {
      *value = named(new QLabel(this), name);
      line->addWidget(*value);
    }
    line->addStretch();
    side->addLayout(line);
  };
  auto track = [&](const char* name, int lo, int hi, int value) {
    auto* t = named(new QSlider(Qt::Horizontal, this), name);
    // The range has to come first: a new slider covers 0 to 99, so a start value of 120 would be
    // cut to 99.
    t->setRange(lo, hi);
    t->setValue(value);
    side->addWidget(t);
    return t;
  };
  caption(QStringLiteral("Azimuth:"), &aziLabel, "aziLabel");
  AziDial = named(new QDial(this), "AziDial");
  // The range precedes the value here too, as -90 lies below a new dial's minimum of 0.
  AziDial->setRange(-180, 180);
  AziDial->setWrapping(true);
  AziDial->setNotchesVisible(true);
  AziDial->setValue(-90);
  AziDial->setFixedHeight(70);
  side->addWidget(AziDial);
  caption(QStringLiteral("Elevation:"), &eLabel, "eLabel");
  eleTrack = track("eleTrack", -20, 89, 20);
  caption(QStringLiteral("Zoom:"), &zoomLabel, "zoomLabel");
  zoomTrack = track("zoomTrack", 1, 10, 7);
  caption(QStringLiteral("Light elevation:"), &lightelLabel, "lightelLabel");
  lightelTrack = track("lightelTrack", 0, 180, 120);
  // The handlers that keep these labels current are connected further down, so the starting
  // numbers are written by hand.
  aziLabel->setText(QString::number(AziDial->value()));
  eLabel->setText(QString::number(eleTrack->value()));
  zoomLabel->setText(QString::number(zoomTrack->value()));
  lightelLabel->setText(QString::number(lightelTrack->value()));

  linkCheck = named(new QCheckBox(QStringLiteral("Links"), this), "linkCheck");
  linkCheck->setChecked(true);
  side->addWidget(linkCheck);
  vectorCheck = named(new QCheckBox(QStringLiteral("Vectors"), this), "vectorCheck");
  vectorCheck->setChecked(true);
  side->addWidget(vectorCheck);
  // Created for both kinds of page, but added to the layout only after the branch, so that it
  // lands below the matching captions.
  scoreSpin = named(new QDoubleSpinBox(this), "scoreSpin");
  // The value counts once edited, not at every keystroke.
  scoreSpin->setKeyboardTracking(false);
  if (components) {
    side->addWidget(new QLabel(QStringLiteral("Component"), this));
    compoCombo = named(new QComboBox(this), "compoCombo");
    side->addWidget(compoCombo);
    eigenvalCheck = named(new QCheckBox(QStringLiteral("Eigenvalue scale"), this), "eigenvalCheck");
    side->addWidget(eigenvalCheck);
    side->addWidget(new QLabel(QStringLiteral("Score"), this));
    scoreSpin->setRange(-10, 10);
    scoreSpin->setSingleStep(0.1);
    scoreSpin->setDecimals(1);
    scoreSpin->setValue(0.1);
  } else {
    indvarLabel = named(new QLabel(this), "indvarLabel");
    indvarLabel->setTextFormat(Qt::PlainText); // a column's name, as typed
    side->addWidget(indvarLabel);
    scoreSpin->setDecimals(3);
  }
  side->addWidget(scoreSpin);
  savejpgButton = named(new QPushButton(QStringLiteral("Save JPG image"), this), "savejpgButton");
  side->addWidget(savejpgButton);
  side->addStretch(1);

  connect(AziDial, &QDial::valueChanged, this, [this](int v) {
    aziLabel->setText(QString::number(v));
    setcamera();
  });
  connect(eleTrack, &QSlider::valueChanged, this, [this](int v) {
    eLabel->setText(QString::number(v));
    setcamera();
  });
  connect(zoomTrack, &QSlider::valueChanged, this, [this](int v) {
    zoomLabel->setText(QString::number(v));
    setcamera();
  });
  connect(lightelTrack, &QSlider::valueChanged, this, [this](int v) {
    lightelLabel->setText(QString::number(v));
    setlight();
  });
  connect(savejpgButton, &QPushButton::clicked, this, &LandScene3DPage::savejpgButtonClick);
  // These handlers pass no values on; the window reads the controls when it computes the target.
  connect(linkCheck, &QCheckBox::toggled, this, &LandScene3DPage::moved);
  connect(vectorCheck, &QCheckBox::toggled, this, &LandScene3DPage::moved);
  connect(scoreSpin, &QDoubleSpinBox::valueChanged, this, &LandScene3DPage::moved);
  if (components) {
    connect(eigenvalCheck, &QCheckBox::toggled, this, &LandScene3DPage::moved);
    connect(compoCombo, &QComboBox::currentIndexChanged, this, &LandScene3DPage::moved);
  }
  // Brings the still empty scene in line with the starting positions of the controls.
  setcamera();
  setlight();
}

landscene3d::Look LandScene3DPage::look() const
{
  // Read afresh for every build and every move, so a toggled box takes effect at the next of
  // either.
  landscene3d::Look l;
  l.vectors = vectorCheck->isChecked();
  l.links = linkCheck->isChecked();
  l.bluespheres = bluespheres;
  return l;
}

void LandScene3DPage::plotpoints(int n, const TarrayD& reference, const TarrayD& target, const landlink3d::Links& links)
{
  // The returned View replaces the previous one, so later moves use the new reference, box and
  // scale.
  sceneview = landscene3d::plotpoints(scene(), n, reference, target, links, look());
  havebuilt = true;
  // Besides restoring the chosen view, these two calls refresh the viewport, which plotpoints does
  // not do itself.
  setcamera();
  setlight();
}

void LandScene3DPage::setsticksize(const TarrayD& target)
{
  if (!havebuilt) return;
  // Uses the reference and scale of the last build, so target must hold the same number of
  // landmarks.
  landscene3d::setsticksize(scene(), sceneview, target, look());
  Viewport3D1->refresh();
}

void LandScene3DPage::setcamera()
{
  landscene3d::setcamera(scene(), AziDial->value(), eleTrack->value(), zoomTrack->value());
  Viewport3D1->refresh();
}

void LandScene3DPage::setlight()
{
  landscene3d::setlight(scene(), lightelTrack->value());
  Viewport3D1->refresh();
}

void LandScene3DPage::savejpgButtonClick()
{
  QString path = dialogs().saveFileName(QStringLiteral("Save JPG image"), QStringLiteral("JPG image (*.jpg)"), QString());
  // An empty path means that no file was chosen.
  if (path.isEmpty()) return;
  // "shape" becomes "shape.jpg". A name that already has a suffix is kept, and the format is JPG
  // either way, as it is passed to save explicitly.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".jpg");
  if (!screenshot().save(path, "JPG")) dialogs().error(QStringLiteral("Could not write %1").arg(QFileInfo(path).fileName()));
}

void LandScene3DPage::takeovercopy(AnalysisForm* form, QPushButton* copyButton, QTabWidget* tabs)
{
  // Drops all connections from the button to the form; otherwise the form's own copy would run as
  // well and compete for the clipboard. The form must therefore have made its connection before
  // this call. As the new connection also has the form as its receiver, calling this again
  // replaces it instead of adding a second.
  disconnect(copyButton, nullptr, form, nullptr);
  connect(copyButton, &QPushButton::clicked, form, [this, form, tabs] {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The current tab is checked at each click, so one button serves the scene and the other
    // pages.
    if (tabs->currentWidget() != this) form->copyButtonClick();
    else if (clipboard) clipboard->setImage(screenshot());
  });
}
