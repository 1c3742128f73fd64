#pragma once
// The software renderer of Scene3D: perspective projection from the camera, hidden surfaces by a
// depth buffer, flat Lambert shading from the directional light, textures sampled with perspective
// correction, grid planes as blended lines, and text level on the image at its depth (antialiased,
// hidden by surfaces in front of it). Needs a QGuiApplication only for text.

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include "graphics/scene3d/scene3d.h"

#include <utility>
#include <vector>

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
  // Pixels per unit of width at depth 1.
  double focallength() const { return focal; }
  // World to camera coordinates as a matrix (rotation and translation only).
  QMatrix4x4 viewmatrix() const;

private:
  QVector3D pos, right, down, forward;
  double focal = 1, cx = 0, cy = 0;
};

// Where a text object shows on the image. Texts are drawn level and reading left to right from
// every side, at the size their box has at their depth: a leading text runs from its start
// outward along its own direction as the screen shows it, a centred one stands about its centre,
// pushed away from the camera's target and clear of the leading texts.
struct TextPlacement3D {
  QRectF box;          // on the image, in pixels
  double pixelsize = 0; // of the font
  float depth = 0;      // of the anchor, in front of the camera
};
// The placements of the visible texts of a scene (the others are absent), in the scene's order.
std::vector<std::pair<const Object3D*, TextPlacement3D>> placetexts3d(const Scene3D& scene, QSize size);

QImage render3d(const Scene3D& scene, QSize size);
