#pragma once
// Shows a Scene3D through the software renderer. The frame is rendered again only when the
// window says the scene changed (refresh) or the view's size changed; moving the camera or the
// light needs no rebuilding of the scene.

#include <QImage>
#include <QWidget>

#include "graphics/scene3d/scene3d.h"

class Viewport3D : public QWidget {
  Q_OBJECT
public:
  explicit Viewport3D(QWidget* parent = nullptr);

  Scene3D& scene() { return sc; }
  const Scene3D& scene() const { return sc; }
  // The scene changed: render it again when next shown.
  void refresh();
  // The view as it looks now, at its current size.
  QImage MakeScreenshot();
  // How many frames were rendered (the benchmarks and tests watch it).
  int framecount() const { return frames; }

  QSize sizeHint() const override { return QSize(488, 440); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  const QImage& frame();
  Scene3D sc;
  QImage image;
  bool dirty = true;
  int frames = 0;
};
