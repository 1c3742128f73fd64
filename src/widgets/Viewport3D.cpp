#include "widgets/Viewport3D.h"

#include <QPainter>

#include "graphics/scene3d/render3d.h"

Viewport3D::Viewport3D(QWidget* parent) : QWidget(parent)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(120, 120);
}

void Viewport3D::refresh()
{
  dirty = true;
  update();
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

void Viewport3D::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.drawImage(0, 0, frame());
}
