#include "widgets/Viewport3D.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <memory>

#include "graphics/scene3d/render3d.h"

Viewport3D::Viewport3D(QWidget* parent) : QWidget(parent)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(120, 120);
}

// A frame still rendering is not awaited: its work holds only its copy of the scene, and its
// frame is dropped when it finds the view gone (the pool's threads end with the application).
Viewport3D::~Viewport3D() = default;

void Viewport3D::refresh()
{
  dirty = true;
  update();
  emit sceneChanged();
}

const QImage& Viewport3D::frame()
{
  const QSize want = size().expandedTo(QSize(1, 1));
  if (dirty || image.size() != want) {
    image = render3d(sc, want);
    dirty = false;
    ++frames;
  }
  return image;
}

QImage Viewport3D::MakeScreenshot() { return frame(); }

void Viewport3D::renderlater(QSize want)
{
  busy = true;
  dirty = false;
  auto copy = std::make_shared<const Scene3D>(sc.snapshot());
  QPointer<Viewport3D> self(this);
  const int before = frames;
  QThreadPool::globalInstance()->start([self, copy, want, before] {
    auto result = std::make_shared<QImage>(render3d(*copy, want));
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [self, result, before] {
          if (!self) return;
          self->busy = false;
          // A frame rendered here meanwhile (a screenshot) is newer than this one.
          if (self->frames == before) {
            self->image = std::move(*result);
            ++self->frames;
          }
          // The scene or the size may have changed meanwhile: the next paint renders again.
          self->update();
        },
        Qt::QueuedConnection);
  });
}

void Viewport3D::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const QSize want = size().expandedTo(QSize(1, 1));
  if ((dirty || image.size() != want) && sc.trianglecount() > threshold) {
    if (!busy) renderlater(want);
    p.fillRect(rect(), sc.background);
    p.drawImage(0, 0, image);
    return;
  }
  p.drawImage(0, 0, frame());
}
