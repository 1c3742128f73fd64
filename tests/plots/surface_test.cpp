// The meshes and scenes of the surface and parametric surface plots: the colour ramp, quad
// counts and layout, scales, exaggeration, camera, styles, and missing or constant data.
#include <gtest/gtest.h>

#include <cmath>

#include "plotrecords.h"
#include "graphics/scene3d/render3d.h"
#include "plots/surface.h"

namespace {

constexpr double M = MISSING_VALUE;

void expectnear(QVector3D got, QVector3D want, float tol = 1e-4f)
{
  EXPECT_NEAR(got.x(), want.x(), tol);
  EXPECT_NEAR(got.y(), want.y(), tol);
  EXPECT_NEAR(got.z(), want.z(), tol);
}

std::vector<std::vector<double>> block(int rows, int cols)
{
  std::vector<std::vector<double>> b(std::size_t(rows), std::vector<double>(std::size_t(cols), 0.0));
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) b[std::size_t(i)][std::size_t(j)] = i * cols + j;
  return b;
}

}  // namespace

TEST(Surface, ColdHotRamp)
{
  struct Case {
    double t;
    TAlphaColor color;
  } cases[] = {
      {0, 0xff0000ffu},         {1.0 / 3, 0xff00ffffu}, {0.5, 0xff7fff7fu},
      {2.0 / 3, 0xffffff00u},   {1, 0xffff0000u},       {-0.01, 0xffffffffu},
      {1.01, 0xffffffffu},      {0.25, 0xff00bfffu},
  };
  for (const Case& c : cases) EXPECT_EQ(color_map(c.t), c.color) << c.t;
  const QImage ramp = colorramp();
  ASSERT_EQ(ramp.size(), QSize(1, 360));
  EXPECT_EQ(ramp.pixel(0, 0), 0xff0000ffu);
  EXPECT_EQ(ramp.pixel(0, 180), color_map(0.5));
  EXPECT_EQ(ramp.pixel(0, 359), color_map(359 / 360.0));
}

TEST(Surface, QuadsOfFourVerticesAndTwoTriangles)
{
  struct Case {
    int rows, cols, quads;
  } cases[] = {{2, 2, 1}, {3, 5, 8}, {10, 20, 171}};
  for (const Case& c : cases) {
    QVector3D scale;
    const Mesh3DP m = GenerateMesh(*makearray(block(c.rows, c.cols)), scale);
    EXPECT_EQ(m->positions.size(), std::size_t(4 * c.quads));
    EXPECT_EQ(m->texcoords.size(), std::size_t(4 * c.quads));
    EXPECT_EQ(m->normals.size(), std::size_t(4 * c.quads));
    EXPECT_EQ(m->indices.size(), std::size_t(6 * c.quads));
  }

  // 2 x 2: the smallest value at height 10, the largest at -10 (Y down), cells 20 wide.
  QVector3D scale;
  const Mesh3DP m = GenerateMesh(*makearray({{1, 2}, {3, 5}}), scale);
  EXPECT_EQ(m->indices, (std::vector<int>{1, 2, 3, 3, 0, 1}));
  expectnear(m->positions[0], {-10, 10, -10});
  expectnear(m->positions[1], {10, 0, -10});   // a[2][1] = 3, t = 0.5
  expectnear(m->positions[2], {10, -10, 10});  // a[2][2] = 5, the largest
  expectnear(m->positions[3], {-10, 5, 10});   // a[1][2] = 2, t = 0.25
  EXPECT_FLOAT_EQ(m->texcoords[2].y(), 1);
  EXPECT_FLOAT_EQ(m->texcoords[3].y(), 0.25f);
  EXPECT_FLOAT_EQ(m->texcoords[0].x(), 0);
}

TEST(Surface, TheLongerSideIsFortyLong)
{
  QVector3D scale;
  GenerateMesh(*makearray(block(10, 20)), scale);
  expectnear(scale, {20, 19, 40});
  GenerateMesh(*makearray(block(20, 10)), scale);
  expectnear(scale, {40, 19, 20});
  GenerateMesh(*makearray(block(4, 4)), scale);
  expectnear(scale, {40, 19, 40});
}

TEST(Surface, MissingCellsStayOutAndEqualValuesLieFlatAtMidHeight)
{
  // The missing cell (a huge number in the plain formula) takes no part in the range and drops
  // the quads that touch it.
  QVector3D scale;
  const Mesh3DP m = GenerateMesh(*makearray({{0, 1, 2}, {3, M, 5}, {6, 7, 8}}), scale);
  EXPECT_EQ(m->positions.size(), 0u);  // every quad of a 3 x 3 block touches its centre
  const Mesh3DP m2 = GenerateMesh(*makearray({{0, 1, 2}, {3, 4, M}, {6, 7, 8}}), scale);
  EXPECT_EQ(m2->positions.size(), 8u);
  float lo = 1e9f, hi = -1e9f;
  for (const QVector3D& p : m2->positions) {
    lo = std::min(lo, p.y());
    hi = std::max(hi, p.y());
  }
  EXPECT_FLOAT_EQ(hi, 10);     // 0, the smallest
  EXPECT_FLOAT_EQ(lo, -7.5f);  // 7, in a range that runs to 8

  const Mesh3DP flat = GenerateMesh(*makearray({{3, 3}, {3, 3}}), scale);
  for (std::size_t k = 0; k < flat->positions.size(); ++k) {
    EXPECT_EQ(flat->positions[k].y(), 0);
    EXPECT_EQ(flat->texcoords[k].y(), 0.5f);
  }
}

TEST(Surface, SceneExaggerationStylesAndCamera)
{
  Scene3D s;
  QVector3D scale;
  auto ramp = std::make_shared<const QImage>(colorramp());
  buildsurfacescene(s, GenerateMesh(*makearray(block(3, 3)), scale), scale, ramp, true);
  EXPECT_EQ(s.background, QColor(Qt::black));
  EXPECT_EQ(s.count(Shape3D::Grid), 3);
  Object3D* mesh = s.find(Shape3D::Mesh, surfacetags::mesh)[0];
  EXPECT_TRUE(mesh->twosided);
  expectnear(mesh->scale, {40, 19, 40});
  expectnear(s.light.rotation, {30, 0, 0});
  Object3D* floor = s.find(Shape3D::Grid, surfacetags::floor)[0];
  Object3D* wall = s.find(Shape3D::Grid, surfacetags::wallx)[0];
  expectnear(floor->position, {0, 10, 0});
  expectnear(wall->position, {-20, 0, 0});
  EXPECT_EQ(floor->gridcolor, QColor(0x50, 0x50, 0x50, 0x50));

  setexaggeration(s, 2);
  EXPECT_FLOAT_EQ(mesh->scale.y(), 38);
  EXPECT_FLOAT_EQ(wall->scale.y(), 40);
  EXPECT_FLOAT_EQ(s.find(Shape3D::Grid, surfacetags::wallz)[0]->scale.y(), 40);
  EXPECT_FLOAT_EQ(floor->position.y(), 20);

  // "Colored": the ramp unlit; "Lighted": gray, shaded; "Colored+lighted": the ramp, shaded.
  EXPECT_EQ(mesh->material->kind, Material3D::Kind::Unlit);
  EXPECT_EQ(mesh->material->texture, ramp);
  setsurfacestyle(s, 1, ramp);
  EXPECT_EQ(mesh->material->kind, Material3D::Kind::Lit);
  EXPECT_EQ(mesh->material->texture, nullptr);
  setsurfacestyle(s, 2, ramp);
  EXPECT_EQ(mesh->material->kind, Material3D::Kind::Lit);
  EXPECT_EQ(mesh->material->texture, ramp);

  expectnear(surfacecamera(0, 45, 80), {56.5685f, -56.5685f, 0});
  expectnear(surfacecamera(90, 0, 1.7), {0, 0, -1.7f});

  // The parametric surface hides the walls.
  buildsurfacescene(s, std::make_shared<Mesh3D>(), {1, 1, 1}, ramp, false);
  EXPECT_EQ(s.count(Shape3D::Grid), 3);
  for (int tag : {1, 2, 3}) EXPECT_FALSE(s.find(Shape3D::Grid, tag)[0]->visible);
  EXPECT_EQ(s.count(Shape3D::Mesh), 1);
}

TEST(ParamSurface, TriplesSpanQuadsAndNarrowSelectionsAreRefused)
{
  struct Case {
    int rows, cols, quads;
  } cases[] = {{4, 6, 3}, {3, 9, 4}, {2, 7, 1}};
  for (const Case& c : cases) {
    const auto a = makearray(block(c.rows, c.cols));
    EXPECT_EQ(paramsurfacecheck(*a), QString());
    QVector3D scale;
    const Mesh3DP m = generateParamMesh(*a, scale);
    EXPECT_EQ(m->positions.size(), std::size_t(4 * c.quads)) << c.rows << "x" << c.cols;
    EXPECT_EQ(m->indices.size(), std::size_t(6 * c.quads));
  }
  const QString small = QStringLiteral("Need at least 2 rows and 2 columns");
  EXPECT_EQ(paramsurfacecheck(*makearray(block(1, 6))), small);
  EXPECT_EQ(paramsurfacecheck(*makearray(block(3, 1))), small);
  // Fewer than two full triples per row: no quad could be made.
  for (int cols : {2, 3, 4, 5})
    EXPECT_EQ(paramsurfacecheck(*makearray(block(3, cols))),
              QStringLiteral("Need at least 2 points (x, y, z column triples) in each row"));
  EXPECT_EQ(surfacecheck(*makearray(block(2, 2))), QString());
  EXPECT_EQ(surfacecheck(*makearray(block(2, 1))), small);
}

TEST(ParamSurface, PlacementColourAndProportions)
{
  // x spans 4, y and z span 2: scale 1 x 0.5 x 0.5 (X, Y = z, Z = y); z centred on 0.
  QVector3D scale;
  const Mesh3DP m = generateParamMesh(*makearray({{0, 0, -1, 4, 0, -1}, {0, 2, 1, 4, 2, 1}}), scale);
  expectnear(scale, {1, 0.5f, 0.5f});
  ASSERT_EQ(m->positions.size(), 4u);
  // Vertex 0 is row 1's first point: centred, z up (negative Y), y into the depth.
  expectnear(m->positions[0], {-2, 1, -1});
  expectnear(m->positions[1], {-2, -1, 1});
  EXPECT_FLOAT_EQ(m->texcoords[0].y(), 0);  // lowest z: blue
  EXPECT_FLOAT_EQ(m->texcoords[1].y(), 1);  // highest z: red

  // A flat surface (one z) and a single repeated point divide by nothing.
  const Mesh3DP flat = generateParamMesh(*makearray({{0, 0, 5, 1, 0, 5}, {0, 1, 5, 1, 1, 5}}), scale);
  for (const QVector2D& t : flat->texcoords) EXPECT_FLOAT_EQ(t.y(), 0.5f);
  expectnear(scale, {1, 0, 1});
  generateParamMesh(*makearray({{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}}), scale);
  expectnear(scale, {1, 1, 1});

  // A missing point drops the quads around it and stays out of the ranges.
  const Mesh3DP holed =
      generateParamMesh(*makearray({{0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 1, 0, M, 1, 0, 2, 1, 1}}), scale);
  EXPECT_EQ(holed->positions.size(), 0u);
  const Mesh3DP part =
      generateParamMesh(*makearray({{0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 1, 0, 1, 1, 0, 2, M, 1}}), scale);
  EXPECT_EQ(part->positions.size(), 4u);
  expectnear(scale, {1, 0, 0.5f});
}

TEST(Surface, GoldenColouredAndShadedSurface)
{
  // A saddle before its walls, coloured and lit, seen from the default camera.
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < 6; ++i) {
    rows.emplace_back();
    for (int j = 0; j < 8; ++j) rows.back().push_back((i - 2.5) * (i - 2.5) - 0.5 * (j - 3.5) * (j - 3.5));
  }
  QVector3D scale;
  Scene3D s;
  auto ramp = std::make_shared<const QImage>(colorramp());
  buildsurfacescene(s, GenerateMesh(*makearray(rows), scale), scale, ramp, true);
  setsurfacestyle(s, 2, ramp);
  s.camera.position = surfacecamera(30, 45, 80);
  const QImage got = render3d(s, QSize(120, 90)).convertToFormat(QImage::Format_RGB32);
  const QString path = QStringLiteral(QARN_FIXTURES "/plots/surface-saddle.png");
  if (qEnvironmentVariableIsSet("QARN_UPDATE_GOLDEN")) {
    ASSERT_TRUE(got.save(path));
    return;
  }
  const QImage want = QImage(path).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(want.size(), got.size()) << "run with QARN_UPDATE_GOLDEN=1 to create " << path.toStdString();
  int differing = 0;
  for (int y = 0; y < got.height(); ++y)
    for (int x = 0; x < got.width(); ++x) differing += got.pixel(x, y) != want.pixel(x, y);
  EXPECT_EQ(differing, 0);
}
