// The three-dimensional landmark scene: its scale, the objects a build makes (counts, tags,
// places, visibility), the moves, and what the software renderer makes of it: the image points
// of known points for a table of camera settings, and which of two overlapping spheres is seen.
#include <gtest/gtest.h>

#include <QImage>
#include <QMatrix4x4>

#include <cmath>

#include "analyses/landmarks/landscene3d.h"
#include "graphics/scene3d/render3d.h"

namespace {

using namespace landscene3d;

void expectnear(QVector3D got, QVector3D want, float tol = 1e-5f)
{
  EXPECT_NEAR(got.x(), want.x(), tol);
  EXPECT_NEAR(got.y(), want.y(), tol);
  EXPECT_NEAR(got.z(), want.z(), tol);
}

// The axis of a rod (its own y turned by its rotation) and the scene direction of a data
// segment: parallel, apex (-y) towards the segment's end.
QVector3D apexdirection(const Object3D& o) { return eulerRotation(o.rotation).map(QVector3D(0, -1, 0)); }
QVector3D scenedirection(double dx, double dy, double dz)
{
  return QVector3D(float(dx), float(-dz), float(dy)).normalized();
}

int count(const Scene3D& s, Shape3D kind, bool visibleonly = false)
{
  int n = 0;
  for (std::size_t k = 0; k < s.size(); ++k) n += s[k].kind == kind && (!visibleonly || s[k].visible);
  return n;
}

// Three landmarks with their targets; landmark 3 does not move.
const TarrayD kRef = {0, 0, 0, 0, 2, 0, 0, 0, 1, 0.5};
const TarrayD kTarget = {0, 0.2, 0.1, -0.1, 2, 0.3, 0.2, 0, 1, 0.5};

} // namespace

TEST(LandScene3D, ScaleDivisorFollowsTheFiveTests)
{
  struct Case {
    double hx, hy, hz, r;
  } cases[] = {
      {2, 1, 1, 2.2},     // x widest: its widened half range
      {1, 2, 1.9, 1.9},   // the y test takes 2, the z test then 1.9
      {1, 2, 0.5, 2},     // y widest, z short
      {1, 1, 1, 1.1},     // a cube keeps x's widened half range
      {0, 0, 0, 1},       // no extent: scale 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    EXPECT_NEAR(scaledivisor(5 - c.hx, 5 + c.hx, -3 - c.hy, -3 + c.hy, 100 - c.hz, 100 + c.hz), c.r, 1e-12);
  }
  // Rounding traces on large coordinates are no extent either.
  EXPECT_EQ(scaledivisor(1e6, 1e6 + 1e-9, 1e6, 1e6, 1e6, 1e6), 1);
}

TEST(LandScene3D, BuildMakesSpheresRodsArrowheadsLinksAndAxes)
{
  Scene3D s;
  s.camera.position = QVector3D(1, 2, 3);
  s.light.rotation = QVector3D(210, 180, 0);
  // A segment, a closed triangle and a link past the last landmark (skipped).
  const landlink3d::Links links = {{1, 2}, {1, 2, 3}, {2, 7}};
  const View v = plotpoints(s, 3, kRef, kTarget, links, Look());
  EXPECT_NEAR(v.boundsphere_radius, 1.1, 1e-12);  // half range 1 on x, 0.5 on y, 0.25 on z
  EXPECT_EQ(count(s, Shape3D::Sphere), 3);
  EXPECT_EQ(count(s, Shape3D::Cone), 3);
  EXPECT_EQ(count(s, Shape3D::Cylinder), 3 + 4 + 3);
  EXPECT_EQ(s.find(Shape3D::Cylinder, linkbase + 10000 * 1 + 2).size(), 2u);
  EXPECT_EQ(s.find(Shape3D::Cylinder, linkbase + 10000 * 3 + 1).size(), 1u);
  EXPECT_EQ(s.find(Shape3D::Cylinder, 0).size(), 3u);
  // The camera stays the window's; the light too.
  expectnear(s.camera.position, QVector3D(1, 2, 3));
  expectnear(s.light.rotation, QVector3D(210, 180, 0));

  const Object3D& sphere2 = *s.find(Shape3D::Sphere, 2)[0];
  expectnear(sphere2.position, v.toscene(2, 0.3, 0.2));
  expectnear(sphere2.size, QVector3D(0.05f, 0.05f, 0.05f));
  // Landmark 1 moves by (0.2, 0.1, -0.1): rod and arrowhead at the midpoint, pointing there.
  const Object3D& rod = *s.find(Shape3D::Cylinder, -1)[0];
  const Object3D& head = *s.find(Shape3D::Cone, -1)[0];
  expectnear(rod.position, v.toscene(0.1, 0.05, -0.05));
  expectnear(head.position, rod.position);
  EXPECT_NEAR(rod.size.y(), std::sqrt(0.06) / 1.1, 1e-6);
  EXPECT_NEAR(rod.size.x(), 0.012, 1e-7);
  EXPECT_NEAR(head.size.x(), 0.06, 1e-7);
  expectnear(apexdirection(rod), scenedirection(0.2, 0.1, -0.1));
  expectnear(apexdirection(head), scenedirection(0.2, 0.1, -0.1));
  EXPECT_TRUE(rod.visible && head.visible);
  // Landmark 3 stays: its rod has no length and no direction, and is hidden.
  EXPECT_FALSE(s.find(Shape3D::Cylinder, -3)[0]->visible);
  EXPECT_FALSE(s.find(Shape3D::Cone, -3)[0]->visible);
  // A link rod joins the targets.
  const Object3D& link = *s.find(Shape3D::Cylinder, linkbase + 10000 * 2 + 3)[0];
  expectnear(link.position, v.toscene(1, 0.65, 0.35));
  expectnear(apexdirection(link), scenedirection(-2, 0.7, 0.3));
  // The axis rods meet at (minx2, maxy2, minz2) and span the widened box.
  const auto axes = s.find(Shape3D::Cylinder, 0);
  expectnear(axes[0]->position, v.toscene(1, v.maxy2, v.minz2));
  EXPECT_NEAR(axes[0]->size.y(), 2.2 / 1.1, 1e-6);
  expectnear(eulerRotation(axes[0]->rotation).map(QVector3D(0, 1, 0)), QVector3D(-1, 0, 0));
  expectnear(eulerRotation(axes[1]->rotation).map(QVector3D(0, 1, 0)), QVector3D(0, 0, 1));
  expectnear(axes[2]->position, v.toscene(v.minx2, v.maxy2, 0.25));

  // Another build replaces every object: nothing accumulates.
  plotpoints(s, 3, kRef, kTarget, links, Look());
  EXPECT_EQ(s.size(), 3u + 3u + 10u);
}

TEST(LandScene3D, MovesFollowTheTargetAndKeepTheAxes)
{
  Scene3D s;
  const landlink3d::Links links = {{1, 2, 3}};
  Look look;
  const View v = plotpoints(s, 3, kRef, kRef, links, look);
  // Score 0: every vector has no length.
  EXPECT_EQ(count(s, Shape3D::Cone, true), 0);
  const QVector3D axis0 = s.find(Shape3D::Cylinder, 0)[0]->position;
  setsticksize(s, v, kTarget, look);
  EXPECT_EQ(count(s, Shape3D::Cone, true), 2);
  expectnear(s.find(Shape3D::Sphere, 1)[0]->position, v.toscene(0.2, 0.1, -0.1));
  expectnear(s.find(Shape3D::Cylinder, linkbase + 10000 * 1 + 2)[0]->position, v.toscene(1.1, 0.2, 0.05));
  expectnear(s.find(Shape3D::Cylinder, 0)[0]->position, axis0);
  // Vectors and links off hide their rods without moving them.
  look.vectors = false;
  look.links = false;
  setsticksize(s, v, kTarget, look);
  EXPECT_EQ(count(s, Shape3D::Cone, true), 0);
  EXPECT_EQ(count(s, Shape3D::Cylinder, true), 3);  // the axes
  expectnear(s.find(Shape3D::Cylinder, -1)[0]->position, v.toscene(0.1, 0.05, -0.05));
}

TEST(LandScene3D, OneLandmarkHasNoExtentAndScaleOne)
{
  Scene3D s;
  const TarrayD ref = {0, 4, 5, 6}, target = {0, 4.5, 5, 6};
  const View v = plotpoints(s, 1, ref, target, {{1, 1}}, Look());
  EXPECT_EQ(v.boundsphere_radius, 1);
  expectnear(s.find(Shape3D::Sphere, 1)[0]->position, QVector3D(0.5f, 0, 0));
  for (std::size_t k = 0; k < s.size(); ++k) {
    EXPECT_TRUE(std::isfinite(s[k].position.x()) && std::isfinite(s[k].size.y()));
  }
}

// Image points of data points: the scene's camera formula placed against a textbook look-at and
// perspective projection.
TEST(LandScene3D, RenderedPointsLandWhereTheCameraPutsThem)
{
  struct Case {
    double azimuth, elevation, zoom;
  } cases[] = {{-90, 20, 7}, {0, 0, 5}, {45, 60, 8}, {-150, -20, 3}, {120, 89, 9}, {30, 10, 10}};
  const QSize size(400, 300);
  const QVector3D points[] = {{0, 0, 0}, {0.3f, 0, 0}, {0, -0.3f, 0.1f}, {-0.2f, 0.25f, -0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("az %1 el %2 zoom %3").arg(c.azimuth).arg(c.elevation).arg(c.zoom).toStdString());
    Scene3D s;
    setcamera(s, c.azimuth, c.elevation, c.zoom);
    // The camera formula in the terms of its angles A and B.
    const double A = c.elevation * M_PI / 180 - M_PI, B = M_PI - c.azimuth * M_PI / 180, D = 11 - c.zoom;
    expectnear(s.camera.position, QVector3D(float(-D * std::cos(A) * std::cos(B)), float(D * std::sin(A)),
                                            float(-D * std::cos(A) * std::sin(B))), 1e-5f);
    QMatrix4x4 pm;
    pm.perspective(45, float(size.width()) / float(size.height()), 0.01f, 100);
    pm.lookAt(s.camera.position, QVector3D(0, 0, 0), QVector3D(0, -1, 0));
    for (const QVector3D& p : points) {
      Scene3D one;
      one.camera = s.camera;
      Object3D& o = one.add(Shape3D::Sphere, 1);
      o.position = p;
      o.size = QVector3D(0.12f, 0.12f, 0.12f);
      o.material = Material3D::unlit(Qt::red);
      const QImage img = render3d(one, size);
      double sx = 0, sy = 0;
      int n = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
          if (img.pixel(x, y) == QColor(Qt::red).rgb()) {
            sx += x + 0.5;
            sy += y + 0.5;
            ++n;
          }
      ASSERT_GT(n, 4);
      const QVector3D ndc = pm.map(p);
      EXPECT_NEAR(sx / n, (ndc.x() + 1) / 2 * size.width(), 0.75);
      EXPECT_NEAR(sy / n, (1 - ndc.y()) / 2 * size.height(), 0.75);
    }
  }
}

TEST(LandScene3D, TheNearerOfTwoOverlappingSpheresIsSeen)
{
  struct Case {
    double azimuth, elevation, zoom;
  } cases[] = {{-90, 20, 7}, {90, 20, 7}, {0, -20, 4}, {180, 89, 9}};
  for (const Case& c : cases) {
    for (bool nearfirst : {false, true}) {
      SCOPED_TRACE(c.azimuth);
      Scene3D s;
      setcamera(s, c.azimuth, c.elevation, c.zoom);
      const QVector3D at(0.1f, -0.1f, 0.2f);
      const QVector3D towards = (s.camera.position - at).normalized();
      auto sphere = [&](QVector3D p, QColor col) {
        Object3D& o = s.add(Shape3D::Sphere, 1);
        o.position = p;
        o.size = QVector3D(0.2f, 0.2f, 0.2f);
        o.material = Material3D::unlit(col);
      };
      // The blue sphere stands nearer the camera, half a diameter off the line of sight.
      const QVector3D side = QVector3D::crossProduct(towards, QVector3D(0, 1, 0)).normalized();
      const QVector3D nearer = at + 0.5f * towards + 0.1f * (side.isNull() ? QVector3D(1, 0, 0) : side);
      if (nearfirst) sphere(nearer, Qt::blue);
      sphere(at, Qt::red);
      if (!nearfirst) sphere(nearer, Qt::blue);
      const QImage img = render3d(s, QSize(200, 200));
      QPointF a, b;
      ASSERT_TRUE(Projection3D(s.camera, img.size()).project(at, a));
      ASSERT_TRUE(Projection3D(s.camera, img.size()).project(nearer, b));
      // Between the two centres both spheres cover the image; the nearer one shows.
      const QPointF mid = (a + b) / 2;
      EXPECT_EQ(img.pixel(mid.toPoint()), QColor(Qt::blue).rgb());
      // Beyond the far sphere's centre, away from the near one, the far one shows.
      EXPECT_EQ(img.pixel((a + (a - b) * 0.4).toPoint()), QColor(Qt::red).rgb());
    }
  }
}
