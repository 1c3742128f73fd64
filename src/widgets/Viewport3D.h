#pragma once
// Shows a Scene3D through the software renderer. The frame is rendered again only when the
// window says the scene changed (refresh) or the view's size changed; moving the camera or the
// light needs no rebuilding of the scene. A scene of many triangles (a parametric surface of
// ten thousand rows) is rendered on another thread: the view keeps showing its last frame until
// the new one is ready, so the window never waits for the renderer.

#include <QImage>
#include <QWidget>

#include "graphics/scene3d/scene3d.h"

class Viewport3D : public QWidget {
  Q_OBJECT
public:
  explicit Viewport3D(QWidget* parent = nullptr);
  ~Viewport3D() override;

  Scene3D& scene() { return sc; }
  const Scene3D& scene() const { return sc; }
  // The scene changed: render it again when next shown.
  void refresh();
  // The view as it looks now, at its current size (rendered here and now).
  QImage MakeScreenshot();
  // How many frames were rendered (the benchmarks and tests watch it).
  int framecount() const { return frames; }
  // Whether a frame is being rendered on another thread.
  bool rendering() const { return busy; }
  // Scenes of more triangles than this render on another thread.
  static constexpr std::size_t backgroundtriangles = 50000;
  // A view whose triangles may each cover much of it (a surface through scattered points) sends
  // fewer of them to another thread: the time to fill them goes with their area, not their number.
  void setbackgroundtriangles(std::size_t n) { threshold = n; }

  QSize sizeHint() const override { return QSize(488, 440); }

signals:
  // refresh() was called: what the view shows changed (the window base counts it as shown).
  void sceneChanged();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  const QImage& frame();
  void renderlater(QSize want);
  Scene3D sc;
  QImage image;
  bool dirty = true;
  bool busy = false;
  int frames = 0;
  std::size_t threshold = backgroundtriangles;
};
