// The 3-D scene and its software renderer on tiny scenes: placement and rotation conventions,
// hidden surfaces, coverage, shading by the light, textures, text faces and grid planes.
#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "graphics/scene3d/render3d.h"
#include "graphics/scene3d/scene3d.h"
#include "grtesthelp.h"

namespace {

void expectnear(QVector3D got, QVector3D want, float tol = 1e-5f)
{
  EXPECT_NEAR(got.x(), want.x(), tol);
  EXPECT_NEAR(got.y(), want.y(), tol);
  EXPECT_NEAR(got.z(), want.z(), tol);
}

// A camera 5 in front of the origin (at -Z), looking along +Z.
Scene3D frontscene(QColor background = Qt::white)
{
  Scene3D s;
  s.background = background;
  s.camera.position = QVector3D(0, 0, -5);
  s.camera.target = QVector3D(0, 0, 0);
  return s;
}

Object3D& flatcube(Scene3D& s, QVector3D at, QColor color, float size = 1)
{
  Object3D& o = s.add(Shape3D::Cube, 0);
  o.position = at;
  o.size = QVector3D(size, size, size);
  o.material = Material3D::unlit(color);
  return o;
}

int brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }

}  // namespace

TEST(Scene3D, RotationsComposeAboutXThenYThenZ)
{
  // The rotations the axis labels and lines of the 3-D plot rely on.
  struct Case {
    QVector3D degrees, in, out;
  } cases[] = {
      {{0, 90, 90}, {1, 0, 0}, {0, 0, -1}},    // text direction: along -Z
      {{0, 90, 90}, {0, 0, -1}, {0, -1, 0}},   // its face: upwards (Y points down)
      {{-90, 0, 0}, {0, 0, -1}, {0, -1, 0}},   // lying flat, facing up
      {{0, 0, 90}, {0, 1, 0}, {-1, 0, 0}},     // an upright cylinder laid along X
      {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},      // ... along Z
  };
  for (const Case& c : cases) expectnear(eulerRotation(c.degrees).map(c.in), c.out);

  // A cylinder (axis Y) from a line's two rotations points along the segment, either way round.
  const QVector3D d(1, 2, -2);  // data (x, y, z); scene direction (x, -z, y)
  const double L = d.length();
  const QVector3D rot(float(-std::acos(d.z() / L) * 180 / M_PI), float(90 - std::atan2(d.y(), d.x()) * 180 / M_PI), 0);
  const QVector3D axis = eulerRotation(rot).map(QVector3D(0, 1, 0));
  const QVector3D want = QVector3D(d.x(), -d.z(), d.y()) / float(L);
  EXPECT_NEAR(std::abs(QVector3D::dotProduct(axis, want)), 1, 1e-5);
}

TEST(Scene3D, ObjectsAreFoundByKindAndTagAndPlacedBySizeAndScale)
{
  Scene3D s;
  s.add(Shape3D::Sphere, 1);
  s.add(Shape3D::Cylinder, 1);
  s.add(Shape3D::Cylinder, -1);
  s.add(Shape3D::Cylinder, 1);
  EXPECT_EQ(s.find(Shape3D::Cylinder, 1).size(), 2u);
  EXPECT_EQ(s.find(Shape3D::Sphere, 1).size(), 1u);
  EXPECT_TRUE(s.find(Shape3D::Cone, 1).empty());
  EXPECT_EQ(s.count(Shape3D::Cylinder), 3);

  Object3D& o = s[0];
  o.position = QVector3D(1, 2, 3);
  o.size = QVector3D(2, 4, 6);
  o.scale = QVector3D(0.5f, 0.5f, 0.5f);
  o.rotation = QVector3D(0, 0, 90);
  // The box corner (0.5, 0.5, 0.5) of the unit shape: sized (1, 2, 3), turned, moved.
  expectnear(o.transform().map(QVector3D(0.5f, 0.5f, 0.5f)), QVector3D(1 - 1, 2 + 0.5f, 3 + 1.5f));

  Mesh3D m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
  m.indices = {0, 1, 2, 3, 4, 5};
  m.computeFaceNormals();
  ASSERT_EQ(m.normals.size(), 6u);
  expectnear(m.normals[0], QVector3D::normal(m.positions[0], m.positions[1], m.positions[2]));
  expectnear(m.normals[2], m.normals[0]);
  expectnear(m.normals[5], QVector3D(0, 0, -1));
}

TEST(Projection3D, XRightYDownAndPerspective)
{
  Camera3D cam;
  cam.position = QVector3D(0, 0, -5);
  const Projection3D p(cam, QSize(200, 100));
  QPointF centre, right, low, farther;
  ASSERT_TRUE(p.project(QVector3D(0, 0, 0), centre));
  EXPECT_NEAR(centre.x(), 100, 1e-6);
  EXPECT_NEAR(centre.y(), 50, 1e-6);
  ASSERT_TRUE(p.project(QVector3D(1, 0, 0), right));
  ASSERT_TRUE(p.project(QVector3D(0, 1, 0), low));
  EXPECT_GT(right.x(), 100);
  EXPECT_GT(low.y(), 50);
  // 45 degrees of view over the height: at distance 5, y = 5 tan(22.5) reaches the bottom edge.
  QPointF edge;
  ASSERT_TRUE(p.project(QVector3D(0, float(5 * std::tan(M_PI / 8)), 0), edge));
  EXPECT_NEAR(edge.y(), 100, 1e-3);
  ASSERT_TRUE(p.project(QVector3D(1, 0, 5), farther));
  EXPECT_NEAR(farther.x() - 100, (right.x() - 100) / 2, 1e-3);
  QPointF behind;
  EXPECT_FALSE(p.project(QVector3D(0, 0, -6), behind));

  // Straight down from above: no degenerate basis, +X still to the right.
  cam.position = QVector3D(0, -5, 0);
  const Projection3D above(cam, QSize(100, 100));
  ASSERT_TRUE(above.project(QVector3D(1, 0, 0), right));
  EXPECT_GT(right.x(), 50);
}

TEST(Render3D, TheNearerObjectHidesTheFartherWhateverTheOrder)
{
  for (bool nearfirst : {true, false}) {
    Scene3D s = frontscene();
    if (nearfirst) flatcube(s, {0, 0, -1}, Qt::red);
    flatcube(s, {0, 0, 1}, Qt::blue, 2);
    if (!nearfirst) flatcube(s, {0, 0, -1}, Qt::red);
    const QImage img = render3d(s, QSize(80, 60));
    EXPECT_EQ(img.pixel(40, 30), qRgb(255, 0, 0)) << nearfirst;
    // The larger cube behind shows around the nearer one.
    EXPECT_EQ(img.pixel(40, 18), qRgb(0, 0, 255)) << nearfirst;
    EXPECT_EQ(img.pixel(2, 2), qRgb(255, 255, 255)) << nearfirst;
  }
}

TEST(Render3D, ACubeCoversItsProjectedSquare)
{
  Scene3D s = frontscene();
  flatcube(s, {0, 0, 0}, Qt::green);
  const QImage img = render3d(s, QSize(100, 100));
  // The front face at distance 4.5: half a unit is 50 / tan(22.5) * 0.5 / 4.5 = 13.4 pixels.
  const double half = 50 / std::tan(M_PI / 8) * 0.5 / 4.5;
  int covered = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inside = std::abs(x + 0.5 - 50) < half && std::abs(y + 0.5 - 50) < half;
      const bool green = img.pixel(x, y) == qRgb(0, 255, 0);
      if (std::abs(std::abs(x + 0.5 - 50) - half) > 1 && std::abs(std::abs(y + 0.5 - 50) - half) > 1) {
        EXPECT_EQ(green, inside) << x << "," << y;
      }
      covered += green;
    }
  EXPECT_NEAR(covered, 4 * half * half, 4 * 2 * half);

  // Hidden objects and objects behind the camera draw nothing.
  s[0].visible = false;
  flatcube(s, {0, 0, -7}, Qt::red);
  const QImage none = render3d(s, QSize(100, 100));
  for (int y = 0; y < 100; y += 7)
    for (int x = 0; x < 100; x += 7) EXPECT_EQ(none.pixel(x, y), qRgb(255, 255, 255));
}

TEST(Render3D, ShadingFollowsTheLight)
{
  Scene3D s = frontscene(Qt::black);
  Object3D& c = s.add(Shape3D::Cube, 0);
  c.material = Material3D::lit(QColor(100, 100, 100), QColor(128, 128, 128, 0));
  // Shining along +Z, from the camera onto the front face.
  s.light.rotation = QVector3D(0, 0, 0);
  const int lit = brightness(render3d(s, QSize(60, 60)).pixel(30, 30));
  // Turned away: only the ambient share is left.
  s.light.rotation = QVector3D(0, 180, 0);
  const int dark = brightness(render3d(s, QSize(60, 60)).pixel(30, 30));
  // Grazing at 60 degrees: half the light.
  s.light.rotation = QVector3D(0, 60, 0);
  const int half = brightness(render3d(s, QSize(60, 60)).pixel(30, 30));
  EXPECT_LT(dark, lit - 200);
  EXPECT_GT(half, dark);
  EXPECT_LT(half, lit);
  EXPECT_NEAR(half - dark, (lit - dark) / 2, 6);

  // A sphere lit from the right is brighter on its right.
  Scene3D b = frontscene(Qt::black);
  Object3D& ball = b.add(Shape3D::Sphere, 0);
  ball.size = QVector3D(2, 2, 2);
  ball.material = Material3D::lit(Qt::white, Qt::black);
  b.light.rotation = QVector3D(0, -90, 0);  // shining along -X
  const QImage img = render3d(b, QSize(100, 100));
  EXPECT_GT(brightness(img.pixel(62, 50)), brightness(img.pixel(38, 50)) + 100);
}

TEST(Render3D, MeshesAreStretchedToTheirSizeAndTexturedAlongV)
{
  // One quad in the X-Y plane from 0 to 10, V running down the image from 0 (top) to 1.
  auto mesh = std::make_shared<Mesh3D>();
  mesh->positions = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  mesh->texcoords = {{0, 0}, {0, 0}, {0, 1}, {0, 1}};
  mesh->indices = {0, 1, 2, 2, 3, 0};
  auto ramp = std::make_shared<QImage>(1, 2, QImage::Format_ARGB32);
  ramp->setPixel(0, 0, qRgb(0, 0, 255));
  ramp->setPixel(0, 1, qRgb(255, 0, 0));
  int onesided = 0;
  for (bool fromback : {false, true}) {
    Scene3D s = frontscene(Qt::black);
    if (fromback) s.camera.position = QVector3D(0, 0, 5);
    Object3D& o = s.add(Shape3D::Mesh, 1);
    o.mesh = mesh;
    o.size = QVector3D(2, 2, 2);
    o.twosided = true;
    o.material = Material3D::unlit(Qt::white);
    o.material->texture = ramp;
    const QImage img = render3d(s, QSize(100, 100));
    // Two units wide at distance 5: 48 pixels across.
    EXPECT_EQ(img.pixel(50, 35), qRgb(0, 0, 255)) << fromback;
    EXPECT_EQ(img.pixel(50, 65), qRgb(255, 0, 0)) << fromback;
    EXPECT_EQ(img.pixel(50, 20), qRgb(0, 0, 0)) << fromback;
    o.twosided = false;
    onesided += render3d(s, QSize(100, 100)).pixel(50, 35) == qRgb(0, 0, 255);
  }
  // One-sided, only one face is drawn.
  EXPECT_EQ(onesided, 1);

  // An empty mesh, or a flat one, draws without trouble.
  Scene3D s = frontscene();
  Object3D& flat = s.add(Shape3D::Mesh, 1);
  flat.mesh = std::make_shared<Mesh3D>();
  EXPECT_EQ(render3d(s, QSize(20, 20)).pixel(10, 10), qRgb(255, 255, 255));
}

TEST(Render3D, TextReadsLevelFromEverySide)
{
  // An "L" seen from the front, from behind, from above and turned on its box: its ink always
  // has the stem on the left and the foot at the bottom, as text reads on a screen.
  Scene3D s = frontscene();
  Object3D& t = s.add(Shape3D::Text, 0);
  t.text = QStringLiteral("L");
  t.size = QVector3D(100, 10, 0);
  t.scale = QVector3D(0.1f, 0.1f, 0.1f);
  t.material = Material3D::unlit(Qt::black);
  t.centred = true;
  struct Case {
    QVector3D camera, rotation;
  } cases[] = {{{0, 0, -5}, {}}, {{0, 0, 5}, {}}, {{0.01f, -5, 0}, {}}, {{0, 0, -5}, {0, 0, 180}}, {{3, 2, 4}, {0, 90, 90}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camera.z());
    s.camera.position = c.camera;
    t.rotation = c.rotation;
    const QImage img = render3d(s, QSize(200, 160));
    int left = 0, right = 0, top = 0, bottom = 0, n = 0;
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (brightness(img.pixel(x, y)) < 384) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    const QPointF mid = QRectF(ink).center();
    for (int y = ink.top(); y <= ink.bottom(); ++y)
      for (int x = ink.left(); x <= ink.right(); ++x)
        if (brightness(img.pixel(x, y)) < 384) {
          ++n;
          (x + 0.5 < mid.x() ? left : right) += 1;
          (y + 0.5 < mid.y() ? top : bottom) += 1;
        }
    EXPECT_GT(n, 20);
    EXPECT_GT(left, right);
    EXPECT_GT(bottom, top);
    EXPECT_GT(ink.height(), ink.width());
  }
  // A solid in front of the text hides it.
  s.camera.position = QVector3D(0, 0, -5);
  t.rotation = QVector3D();
  flatcube(s, {0, 0, -1}, Qt::white, 2);
  const QImage hidden = render3d(s, QSize(200, 160));
  int dark = 0;
  for (int y = 0; y < hidden.height(); ++y)
    for (int x = 0; x < hidden.width(); ++x) dark += brightness(hidden.pixel(x, y)) < 384;
  EXPECT_EQ(dark, 0);
}

TEST(Render3D, GridPlanesBlendTheirLinesOverTheBackground)
{
  Scene3D s = frontscene(Qt::black);
  Object3D& g = s.add(Shape3D::Grid, 1);
  g.scale = QVector3D(4, 4, 4);
  const QImage img = render3d(s, QSize(100, 100));
  int lines = 0;
  for (int x = 0; x < 100; ++x) {
    const QRgb c = img.pixel(x, 53);
    if (c != qRgb(0, 0, 0)) {
      ++lines;
      // $50 at 0x50 / 255 opacity over black.
      EXPECT_NEAR(qRed(c), 0x50 * 0x50 / 255, 1);
    }
  }
  EXPECT_GE(lines, 10);
  // A solid in front of the plane hides its lines.
  flatcube(s, {0, 0, -1}, Qt::white, 3);
  const QImage covered = render3d(s, QSize(100, 100));
  EXPECT_EQ(covered.pixel(50, 50), qRgb(255, 255, 255));
}

TEST(Render3D, GoldenSolids)
{
  // The four solids, lit, with a cone turned over and a cylinder laid along X.
  Scene3D s = frontscene(Qt::white);
  s.camera.position = QVector3D(2, -3, -5);
  s.light.rotation = QVector3D(210, 180, 0);
  struct Item {
    Shape3D kind;
    QVector3D at, rotation;
    QColor color;
  } items[] = {{Shape3D::Sphere, {-1, -1, 0}, {}, Qt::red},
               {Shape3D::Cube, {1, -1, 0}, {45, 0, 0}, Qt::green},
               {Shape3D::Cone, {-1, 1, 0}, {180, 0, 0}, Qt::blue},
               {Shape3D::Cylinder, {1, 1, 0}, {0, 0, 90}, Qt::yellow}};
  for (const Item& it : items) {
    Object3D& o = s.add(it.kind, 0);
    o.position = it.at;
    o.rotation = it.rotation;
    o.material = Material3D::lit(it.color, QColor(it.color.red() / 2, it.color.green() / 2, it.color.blue() / 2, 0));
  }
  expectgoldenpng(render3d(s, QSize(96, 72)), QStringLiteral("scene3d/solids.png"));
}

TEST(Render3D, GoldenTangledSurface)
{
  // Quads between random points, as a parametric surface of noisy data makes them: long thin
  // triangles across the whole picture, each filling only the pixels inside it, textured by
  // height and lit.
  std::mt19937 random(17);
  auto coordinate = [&] { return std::uniform_real_distribution<float>(-1.f, 1.f)(random); };
  auto mesh = std::make_shared<Mesh3D>();
  for (int q = 0; q < 150; ++q) {
    const int at = static_cast<int>(mesh->positions.size());
    for (int k = 0; k < 4; ++k) {
      mesh->positions.emplace_back(coordinate(), coordinate(), coordinate());
      mesh->texcoords.emplace_back(0.f, 0.5f + 0.5f * mesh->positions.back().y());
    }
    mesh->indices.insert(mesh->indices.end(), {at + 1, at + 2, at + 3, at + 3, at, at + 1});
  }
  mesh->computeFaceNormals();
  auto ramp = std::make_shared<QImage>(1, 3, QImage::Format_ARGB32);
  ramp->setPixel(0, 0, qRgb(0, 0, 255));
  ramp->setPixel(0, 1, qRgb(0, 255, 0));
  ramp->setPixel(0, 2, qRgb(255, 0, 0));
  Scene3D s = frontscene(Qt::black);
  s.camera.position = QVector3D(0.4f, -0.6f, -1.8f);
  Object3D& o = s.add(Shape3D::Mesh, 1);
  o.mesh = mesh;
  o.twosided = true;
  o.material = Material3D::lit(Qt::white, QColor(128, 128, 128, 0));
  o.material->texture = ramp;
  expectgoldenpng(render3d(s, QSize(160, 120)), QStringLiteral("scene3d/tangled.png"));
}
