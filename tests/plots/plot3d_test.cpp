// The scene of the 3-D scatter plot without rendering: points read from the selection, the
// solids, sticks and lines with their tags, positions and sizes, the box's ticks, the camera and
// light, and the degenerate data that must still give a sound scale.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "plotrecords.h"
#include "graphics/scene3d/render3d.h"
#include "plots/plot3d.h"

using namespace plot3dtags;

namespace {

constexpr double M = MISSING_VALUE;

void expectnear(QVector3D got, QVector3D want, float tol = 1e-5f)
{
  EXPECT_NEAR(got.x(), want.x(), tol);
  EXPECT_NEAR(got.y(), want.y(), tol);
  EXPECT_NEAR(got.z(), want.z(), tol);
}

int visiblecount(const std::vector<Object3D*>& objs)
{
  int n = 0;
  for (const Object3D* o : objs) n += o->visible;
  return n;
}

struct Built {
  Scene3D scene;
  Plot3dPoints pts;
  Plot3dFrame frame;
};

std::unique_ptr<Built> build(const std::vector<std::vector<double>>& rows, double s = 1, QStringList symbols = {})
{
  auto a = makearray(rows);
  for (int i = 0; i < symbols.size(); ++i) a->rowsymbols[i] = symbols[i];
  auto b = std::make_unique<Built>();
  EXPECT_EQ(plot3dpoints(*a, b->pts), QString());
  b->frame = plotpoints(b->scene, b->pts, s);
  return b;
}

}  // namespace

TEST(Plot3dPoints, RowsGivePointsInOrderAndMissingValuesDropThem)
{
  auto a = makearray({{1, 2, 3, 4, 5, 6}, {7, M, 9, 10, 11, 12}, {13, 14, 15, 16, 17, M}});
  a->rowcolors[2] = 0xff00ff00u;
  a->rowsymbols[1] = QStringLiteral("Square");
  Plot3dPoints p;
  ASSERT_EQ(plot3dpoints(*a, p), QString());
  EXPECT_FALSE(p.hasbubble);
  ASSERT_EQ(p.num, 4);
  EXPECT_EQ(p.vecx, (TarrayD{0, 1, 4, 10, 13}));
  EXPECT_EQ(p.vecy, (TarrayD{0, 2, 5, 11, 14}));
  EXPECT_EQ(p.vecz, (TarrayD{0, 3, 6, 12, 15}));
  EXPECT_EQ(p.colors[3], 0xff00ff00u);
  EXPECT_EQ(p.symbols, (QStringList{"Dot", "Dot", "Square", "Dot"}));
  EXPECT_EQ(p.colnames, (QStringList{"c1", "c2", "c3"}));

  auto b = makearray({{1, 2, 3, 10}, {4, 5, 6, M}, {7, 8, 9, 30}});
  ASSERT_EQ(plot3dpoints(*b, p), QString());
  EXPECT_TRUE(p.hasbubble);
  EXPECT_EQ(p.num, 2);
  EXPECT_EQ(p.vecbub, (TarrayD{0, 10, 30}));
}

TEST(Plot3dPoints, SelectionsWithoutPointsAreRefused)
{
  const QString shape = QStringLiteral("Need at least 2 rows, and either a multiple of 3 or exactly 4 columns");
  struct Case {
    std::vector<std::vector<double>> rows;
    QString message;
  } cases[] = {
      {{{1, 2, 3}}, shape},
      {{{1, 2}, {3, 4}}, shape},
      {{{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}, shape},
      {{{1, M, 3}, {M, 2, 3}}, QStringLiteral("No complete points in the selection")},
  };
  for (const Case& c : cases) {
    Plot3dPoints p;
    EXPECT_EQ(plot3dpoints(*makearray(c.rows), p), c.message);
  }
}

TEST(Plot3dScene, PointsSticksAndLinesWithTheirTagsPositionsAndVisibility)
{
  auto b = build({{0, 0, 0, 1}, {10, 4, 2, 2}, {4, 2, 8, 3}});
  const Plot3dFrame& f = b->frame;
  EXPECT_DOUBLE_EQ(f.cx, 5);
  EXPECT_DOUBLE_EQ(f.cy, 2);
  EXPECT_DOUBLE_EQ(f.cz, 4);
  EXPECT_DOUBLE_EQ(f.R, 5.5);  // the widest half-width, 10 * 1.1 / 2
  EXPECT_DOUBLE_EQ(f.minz2, 4 - 4.4);
  Scene3D& s = b->scene;
  for (int i = 1; i <= 3; ++i) {
    const auto solid = s.find(Shape3D::Sphere, i);
    ASSERT_EQ(solid.size(), 1u);
    EXPECT_TRUE(solid[0]->visible);
    const double x = b->pts.vecx[std::size_t(i)], y = b->pts.vecy[std::size_t(i)], z = b->pts.vecz[std::size_t(i)];
    // z up (Y down), y into the depth.
    expectnear(solid[0]->position, QVector3D(float((x - 5) / 5.5), float((4 - z) / 5.5), float((y - 2) / 5.5)));
    const auto stick = s.find(Shape3D::Cylinder, -i);
    ASSERT_EQ(stick.size(), 1u);
    EXPECT_FALSE(stick[0]->visible);
    EXPECT_NEAR(stick[0]->size.y(), (z - f.minz2) / 5.5, 1e-6);
    // From the point down to the floor.
    EXPECT_NEAR(stick[0]->position.y() + stick[0]->size.y() / 2, f.floor(), 1e-6);
    EXPECT_EQ(solid[0]->material, stick[0]->material);
    EXPECT_EQ(solid[0]->material->diffuse, QColor(255, 0, 0));
    EXPECT_EQ(solid[0]->material->ambient, QColor(127, 0, 0, 0));
  }
  const auto lines = s.find(Shape3D::Cylinder, linetag);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(visiblecount(lines), 0);
  // The second line runs from point 2 to point 3: centred between, as long as their distance.
  const double L = std::sqrt(6 * 6 + 2 * 2 + 6 * 6);
  EXPECT_NEAR(lines[1]->size.y(), L / 5.5, 1e-6);
  expectnear(lines[1]->position, f.toscene(7, 3, 5));
  const QVector3D axis = eulerRotation(lines[1]->rotation).map(QVector3D(0, 1, 0));
  EXPECT_NEAR(std::abs(QVector3D::dotProduct(axis, (f.toscene(4, 2, 8) - f.toscene(10, 4, 2)).normalized())), 1, 1e-5);

  setplot3dlines(s, true);
  EXPECT_EQ(visiblecount(s.find(Shape3D::Cylinder, linetag)), 2);

  // "Bubbles+sticks", then "Bars": sticks shown, then solids hidden.
  setplot3dtype(s, 1);
  EXPECT_TRUE(s.find(Shape3D::Cylinder, -2)[0]->visible);
  EXPECT_TRUE(s.find(Shape3D::Sphere, 2)[0]->visible);
  setplot3dtype(s, 2);
  EXPECT_TRUE(s.find(Shape3D::Cylinder, -2)[0]->visible);
  EXPECT_FALSE(s.find(Shape3D::Sphere, 2)[0]->visible);
  setplot3dtype(s, 0);
  EXPECT_FALSE(s.find(Shape3D::Cylinder, -2)[0]->visible);
  EXPECT_TRUE(s.find(Shape3D::Sphere, 2)[0]->visible);

  // A second build replaces the scene instead of adding to it.
  const std::size_t objects = s.size();
  b->frame = plotpoints(s, b->pts, 1);
  EXPECT_EQ(s.size(), objects);
}

TEST(Plot3dScene, BubbleAndBarSizesFollowTheFourthColumnAndTheSizeTrack)
{
  auto b = build({{0, 0, 0, 5}, {1, 1, 1, 10}, {2, 2, 2, 15}});
  struct Case {
    double s, smallest, middle, largest;
  } cases[] = {{1, 0.02, 0.07, 0.12}, {5, 0.1, 0.35, 0.6}, {0.1, 0.002, 0.007, 0.012}};
  for (const Case& c : cases) {
    setspheresize(b->scene, b->pts, b->frame, c.s);
    EXPECT_NEAR(b->scene.find(Shape3D::Sphere, 1)[0]->size.x(), c.smallest, 1e-6);
    EXPECT_NEAR(b->scene.find(Shape3D::Sphere, 2)[0]->size.y(), c.middle, 1e-6);
    EXPECT_NEAR(b->scene.find(Shape3D::Sphere, 3)[0]->size.z(), c.largest, 1e-6);
    // Bars as thick as their solids; thin sticks otherwise.
    setsticksize(b->scene, b->pts, b->frame, c.s, true);
    EXPECT_NEAR(b->scene.find(Shape3D::Cylinder, -3)[0]->size.x(), c.largest, 1e-6);
    setsticksize(b->scene, b->pts, b->frame, c.s, false);
    EXPECT_NEAR(b->scene.find(Shape3D::Cylinder, -3)[0]->size.z(), 0.008, 1e-6);
  }

  // Without bubbles every solid has 0.04 at 100 %.
  auto plain = build({{0, 0, 0}, {1, 1, 1}});
  EXPECT_NEAR(plain->scene.find(Shape3D::Sphere, 2)[0]->size.x(), 0.04, 1e-7);
}

TEST(Plot3dScene, EachSymbolGivesItsSolid)
{
  struct Case {
    QString symbol;
    Shape3D kind;
    int count, tag;
    QVector3D firstrotation, size;  // size at base 0.04
  } cases[] = {
      {"Dot", Shape3D::Sphere, 1, 2, {}, {0.04f, 0.04f, 0.04f}},
      {"Oval", Shape3D::Sphere, 1, 2 + ovaltag, {}, {0.028f, 0.048f, 0.028f}},
      {"Fill square", Shape3D::Cube, 1, 2, {}, {0.04f, 0.04f, 0.04f}},
      {"Diamond", Shape3D::Cube, 1, 2, {45, 0, 0}, {0.04f, 0.04f, 0.04f}},
      {"Triangle", Shape3D::Cone, 1, 2, {}, {0.04f, 0.04f, 0.04f}},
      {"Fill inv. tri", Shape3D::Cone, 1, 2, {180, 0, 0}, {0.04f, 0.04f, 0.04f}},
      {"Dash", Shape3D::Cylinder, 1, 2, {90, 0, 0}, {0.02f, 0.044f, 0.02f}},
      {"Plus", Shape3D::Cylinder, 2, 2, {}, {0.02f, 0.044f, 0.02f}},
      {"X", Shape3D::Cylinder, 2, 2, {0, 0, -45}, {0.02f, 0.044f, 0.02f}},
      {"Star", Shape3D::Cylinder, 4, 2, {}, {0.02f, 0.044f, 0.02f}},
  };
  for (const Case& c : cases) {
    auto b = build({{0, 0, 0}, {1, 1, 1}}, 1, {"Dot", c.symbol});
    const auto solids = b->scene.find(c.kind, c.tag);
    ASSERT_EQ(int(solids.size()), c.count) << c.symbol.toStdString();
    expectnear(solids[0]->rotation, c.firstrotation);
    expectnear(solids[0]->size, c.size, 1e-6f);
    // Solids of point 2 go with "Bars".
    setplot3dtype(b->scene, 2);
    EXPECT_EQ(visiblecount(solids), 0) << c.symbol.toStdString();
  }

  // An image symbol: stick and line, no solid.
  auto b = build({{0, 0, 0}, {1, 1, 1}}, 1, {"Dot", "User 1"});
  int solids = 0;
  for (std::size_t k = 0; k < b->scene.size(); ++k) {
    const Object3D& o = b->scene[k];
    solids += o.tag == 2 || o.tag == 2 + ovaltag;
  }
  EXPECT_EQ(solids, 0);
  EXPECT_EQ(b->scene.find(Shape3D::Cylinder, -2).size(), 1u);
  EXPECT_EQ(b->scene.find(Shape3D::Cylinder, linetag).size(), 1u);
}

TEST(Plot3dScene, TicksLieInsideTheBoxAndNoneNextToTheFloor)
{
  auto b = build({{0, 0, 0}, {10, 10, 10}});
  const Plot3dFrame& f = b->frame;
  // Box -0.5..10.5 on every axis; R 5.5, so 12 ticks wanted: steps of 1.
  QStringList xs, ys, zs;
  int marks = 0;
  for (std::size_t k = 0; k < b->scene.size(); ++k) {
    const Object3D& o = b->scene[k];
    if (o.kind == Shape3D::Cylinder && o.tag == 0 && std::abs(o.size.y() - 0.04f) < 1e-6f) ++marks;
    if (o.kind != Shape3D::Text || o.centred) continue;
    EXPECT_EQ(o.size, QVector3D(100, 10, 0));
    EXPECT_NEAR(o.scale.x(), 0.0092, 1e-7);
    if (o.rotation == QVector3D(0, 90, 90)) xs << o.text;
    else if (o.rotation == QVector3D(-90, 0, 0)) ys << o.text;
    else zs << o.text;
  }
  const QStringList all{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  EXPECT_EQ(xs, all);
  EXPECT_EQ(ys, all);
  // The lowest z tick (0, less than one step above the floor at -0.5) is left out.
  EXPECT_EQ(zs, all.mid(1));
  EXPECT_EQ(marks, 11 + 11 + 10);
  // Titles: the first three column names, centred.
  QStringList titles;
  for (std::size_t k = 0; k < b->scene.size(); ++k)
    if (b->scene[k].kind == Shape3D::Text && b->scene[k].centred) titles << b->scene[k].text;
  EXPECT_EQ(titles, (QStringList{"c1", "c2", "c3"}));
  // The box: eight edges; the floor's under every point.
  EXPECT_NEAR(f.floor(), 1, 1e-9);
  EXPECT_EQ(tickmarks(11, 5.5), 12);
  EXPECT_EQ(tickmarks(0.1, 5.5), 1);

  // An axis far shorter than the longest wants a single tick, which cannot be made: it shows
  // no ticks at all, only its title.
  auto thin = build({{0, 0, 0}, {100, 1, 50}});
  int ylabels = 0, xlabels = 0, ytitles = 0;
  for (std::size_t k = 0; k < thin->scene.size(); ++k) {
    const Object3D& o = thin->scene[k];
    if (o.kind != Shape3D::Text) continue;
    if (o.centred) ytitles += o.text == "c2";
    else if (o.rotation == QVector3D(-90, 0, 0)) ++ylabels;
    else if (o.rotation == QVector3D(0, 90, 90)) ++xlabels;
  }
  EXPECT_EQ(ylabels, 0);
  EXPECT_GT(xlabels, 3);
  EXPECT_EQ(ytitles, 1);
}

TEST(Plot3dScene, DegenerateDataStillGiveASoundScale)
{
  // All points in one place: R = 0 in the plain formula.
  for (double at : {0.0, 1000.0}) {
    auto b = build({{at, at, at}, {at, at, at}});
    EXPECT_TRUE(std::isfinite(b->frame.R));
    EXPECT_GT(b->frame.R, 0);
    for (std::size_t k = 0; k < b->scene.size(); ++k) {
      const Object3D& o = b->scene[k];
      EXPECT_TRUE(std::isfinite(o.position.x()) && std::isfinite(o.position.y()) && std::isfinite(o.position.z()));
      EXPECT_TRUE(std::isfinite(o.size.x()) && std::isfinite(o.size.y()) && std::isfinite(o.size.z()));
    }
    expectnear(b->scene.find(Shape3D::Sphere, 1)[0]->position, QVector3D(0, 0, 0));
    EXPECT_LT(b->frame.floor(), 10);
  }
  // A flat cloud (one z): the z axis gets a box of its own.
  auto flat = build({{0, 0, 5}, {10, 10, 5}});
  EXPECT_LT(flat->frame.minz2, 5);
  EXPECT_GT(flat->frame.maxz2, 5);
  // Equal bubble values: all solids at the middle size.
  auto eq = build({{0, 0, 0, 7}, {1, 1, 1, 7}});
  EXPECT_NEAR(eq->scene.find(Shape3D::Sphere, 1)[0]->size.x(), 0.07, 1e-6);
  EXPECT_NEAR(eq->scene.find(Shape3D::Sphere, 2)[0]->size.x(), 0.07, 1e-6);
}

TEST(Plot3dScene, CameraAndLight)
{
  struct Case {
    double azimuth, elevation, zoom;
    QVector3D at;
  } cases[] = {
      {-90, 20, 7, {0, float(-4 * std::sin(20 * M_PI / 180)), float(-4 * std::cos(20 * M_PI / 180))}},
      {0, 0, 10, {-1, 0, 0}},
      {90, 0, 1, {0, 0, 10}},
  };
  for (const Case& c : cases) expectnear(plot3dcamera(c.azimuth, c.elevation, c.zoom), c.at);
  // Elevation 89: almost straight above the centre (Y up is negative); -20: below, looking up.
  const QVector3D above = plot3dcamera(-90, 89, 7);
  EXPECT_NEAR(above.y(), -4, 1e-3);
  EXPECT_LT(std::hypot(above.x(), above.z()), 0.1);
  EXPECT_GT(plot3dcamera(-90, -20, 7).y(), 0);
  // Light elevation 120 turns the light 210 degrees about X.
  expectnear(plot3dlight(120), QVector3D(210, 180, 0));
}

TEST(Plot3dScene, AxisTextsReadLevelAndWholeFromEverySide)
{
  // Iris-like data turned about: at every azimuth and elevation each tick label and title lies
  // on the image, reads left to right and upright, no text covers another, and the
  // vertical axis keeps its tick labels.
  auto a = makearray({{5.1, 3.5, 1.4}, {7.0, 3.2, 4.7}, {6.3, 3.3, 6.0}, {4.9, 3.0, 1.4}, {5.8, 2.7, 5.1}, {7.7, 3.8, 6.7}});
  a->colnames = QStringList{"Sepal.Length", "Sepal.Width", "Petal.Length"};
  Plot3dPoints pts;
  ASSERT_EQ(plot3dpoints(*a, pts), QString());
  Scene3D scene;
  plotpoints(scene, pts, 1);
  int texts = 0, ztickcount = 0;
  for (std::size_t k = 0; k < scene.size(); ++k)
    if (scene[k].kind == Shape3D::Text) {
      ++texts;
      ztickcount += !scene[k].centred && scene[k].rotation == QVector3D();
    }
  ASSERT_GT(ztickcount, 2);
  // The texts alone, to compare each with the text drawn flat.
  Scene3D textsonly;
  for (std::size_t k = 0; k < scene.size(); ++k)
    if (scene[k].kind == Shape3D::Text) textsonly.add(Shape3D::Text) = scene[k];
  auto dark = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) < 384; };
  // A wide view and a tall one (a window on a small screen). Seen from straight above, the
  // vertical axis's labels stack up along one line, and its title has to step aside to stay on
  // a tall view.
  for (const QSize size : {QSize(640, 480), QSize(620, 740)})
  for (double azimuth : {-90.0, -30.0, 0.0, 45.0, 103.0, 180.0, 250.0})
    for (double elevation : {-20.0, 0.0, 20.0, 60.0, 89.0}) {
      SCOPED_TRACE(QStringLiteral("%1 x %2, azimuth %3, elevation %4").arg(size.width()).arg(size.height()).arg(azimuth).arg(elevation).toStdString());
      scene.camera.position = textsonly.camera.position = plot3dcamera(azimuth, elevation, 7);
      const auto placed = placetexts3d(scene, size);
      EXPECT_EQ(static_cast<int>(placed.size()), texts);
      int zticks = 0;
      for (const auto& [o, p] : placed) {
        EXPECT_TRUE(QRectF(0, 0, size.width(), size.height()).contains(p.box)) << o->text.toStdString();
        zticks += !o->centred && o->rotation == QVector3D();
        for (const auto& [l, q] : placed)
          if (l != o) {
            EXPECT_FALSE(p.box.intersects(q.box)) << o->text.toStdString() << " over " << l->text.toStdString();
          }
      }
      EXPECT_EQ(zticks, ztickcount);

      // Each title's ink matches the title drawn level at its place, not mirrored or turned.
      const QImage img = render3d(textsonly, size);
      for (const auto& [o, p] : placetexts3d(textsonly, size)) {
        if (!o->centred) continue;
        QImage flat(size, QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        QFont f;
        f.setPixelSize(static_cast<int>(std::lround(p.pixelsize)));
        painter.setFont(f);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(p.box.left(), p.box.top() + QFontMetricsF(f).ascent()), o->text);
        painter.end();
        int same = 0, mirrored = 0, either = 0;
        const QRect r = p.box.toAlignedRect();
        for (int y = r.top(); y <= r.bottom(); ++y)
          for (int x = r.left(); x <= r.right(); ++x) {
            const int mx = r.left() + r.right() - x;
            const bool got = dark(img.pixel(x, y));
            either += got || dark(flat.pixel(x, y));
            same += got && dark(flat.pixel(x, y));
            mirrored += got && dark(flat.pixel(mx, y));
          }
        ASSERT_GT(either, 20) << o->text.toStdString();
        EXPECT_GT(same, 0.9 * either) << o->text.toStdString();
        EXPECT_LT(mirrored, 0.7 * either) << o->text.toStdString();
      }
    }
}
