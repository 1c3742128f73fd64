/*
 * Builds the shared frame of a 3-D window and gives derived windows the helpers that fill its
 * panel. The constructor creates the viewport and an empty side panel; adddial and addtrack then
 * append controls in the order they are called, and finishpanel has to come last because it closes
 * the panel with a stretch. Copy and save both take their picture from the viewport's
 * MakeScreenshot, which renders on the calling thread if the scene or size has changed.
 */
#include "widgets/Scene3DWindow.h"

#include <QClipboard>
#include <QDial>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "workbench/dialogs.h"

Scene3DWindow::Scene3DWindow(QWidget* owner, const QString& caption) : AnalysisForm(owner)
{
  setWindowTitle(caption);
  resize(640, 480);
  Viewport3D1 = named(new Viewport3D(Layout1), "Viewport3D1");
  auto* side = named(new QWidget(Layout1), "Panel2");
  side->setFixedWidth(152);
  panelLayout = new QVBoxLayout(side);
  panelLayout->setContentsMargins(4, 4, 4, 4);
  auto* bottom = named(new QWidget(Layout1), "Panel1");
  bottom->setFixedHeight(40);
  auto* buttons = new QHBoxLayout(bottom);
  buttons->setContentsMargins(4, 4, 4, 4);
  addstandardbuttons(buttons, CloseBtn | CopyBtn | PrintBtn);
  // Copy takes the viewport, which is no grid, report or graph of the kit.
  disconnect(copyButton, nullptr, this, nullptr);
  // This comes after the disconnect, which drops the button's connections to this window whatever
  // their slot; made earlier, this one would be lost too.
  connect(copyButton, &QPushButton::clicked, this, &Scene3DWindow::copyViewport);
  buttons->addStretch();

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  // Stretch 1 gives the viewport the spare width, while the side panel keeps its fixed 152 pixels.
  top->addWidget(Viewport3D1, 1);
  top->addWidget(side);
  auto* all = new QVBoxLayout(Layout1);
  all->setContentsMargins(0, 0, 0, 0);
  all->addLayout(top, 1);
  all->addWidget(bottom);
}

QDial* Scene3DWindow::adddial(const char* name, const QString& caption, int value)
{
  // The dial shows its value beside its caption.
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(caption, Layout1));
  auto* shown = new QLabel(QString::number(value), Layout1);
  row->addWidget(shown);
  row->addStretch();
  panelLayout->addLayout(row);
  auto* dial = named(new QDial(Layout1), name);
  dial->setRange(-180, 180);
  dial->setWrapping(true);
  dial->setNotchesVisible(true);
  dial->setValue(value);
  dial->setFixedHeight(80);
  // The label is the connection's context, so the connection ends with it. The starting value was
  // written when the label was made, as setValue ran before this connection.
  connect(dial, &QDial::valueChanged, shown, [shown](int v) { shown->setText(QString::number(v)); });
  panelLayout->addWidget(dial);
  return dial;
}

QSlider* Scene3DWindow::addtrack(const char* name, const QString& caption, int min, int max, int value, QLabel** valuelabel,
                                 const char* labelname)
{
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(caption, Layout1));
  // The label starts blank and nothing here ties it to the slider, so the caller sets its text.
  if (valuelabel) {
    *valuelabel = named(new QLabel(Layout1), labelname);
    row->addWidget(*valuelabel);
  }
  row->addStretch();
  panelLayout->addLayout(row);
  auto* track = named(new QSlider(Qt::Horizontal, Layout1), name);
  // The range goes first because a slider clamps its value: 150 would be cut to 99 under the
  // default range of 0 to 99.
  track->setRange(min, max);
  track->setValue(value);
  panelLayout->addWidget(track);
  return track;
}

void Scene3DWindow::finishpanel()
{
  savejpgButton = named(new QPushButton(QStringLiteral("Save JPG image"), Layout1), "savejpgButton");
  connect(savejpgButton, &QPushButton::clicked, this, &Scene3DWindow::savejpgButtonClick);
  panelLayout->addWidget(savejpgButton);
  panelLayout->addStretch();
}

void Scene3DWindow::copyViewport()
{
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  clipboard->setImage(Viewport3D1->MakeScreenshot());
}

void Scene3DWindow::savejpgButtonClick()
{
  QString path = dialogs().saveFileName(QStringLiteral("Save JPG image"), QStringLiteral("JPG image (*.jpg)"), QString());
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".jpg");
  // The format is named here, so the file's suffix does not choose the encoding.
  if (!Viewport3D1->MakeScreenshot().save(path, "JPG"))
    dialogs().error(QStringLiteral("Could not write %1").arg(QFileInfo(path).fileName()));
}
