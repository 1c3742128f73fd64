#pragma once
// The software renderer of Scene3D: perspective projection from the camera, hidden surfaces by a
// depth buffer, flat Lambert shading from the directional light, textures sampled with perspective
// correction, text as textured quads and grid planes as blended lines. Needs a QGuiApplication
// only for text.

#include <QImage>
#include <QPointF>
#include <QSize>

#include "graphics/scene3d/scene3d.h"

// The camera's view of the scene on an image of a given size.
class Projection3D {
public:
  Projection3D(const Camera3D& camera, QSize size);
  // Camera coordinates: x to the right, y down the image, z the depth in front of the camera.
  QVector3D toview(const QVector3D& world) const;
  // The image point of a world point; false when it lies at or behind the camera.
  bool project(const QVector3D& world, QPointF& point) const;
  QPointF toimage(const QVector3D& view) const;
  QVector3D eye() const { return pos; }
  // World to camera coordinates as a matrix (rotation and translation only).
  QMatrix4x4 viewmatrix() const;

private:
  QVector3D pos, right, down, forward;
  double focal = 1, cx = 0, cy = 0;
};

QImage render3d(const Scene3D& scene, QSize size);
