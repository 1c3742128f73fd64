/*
 * Builds the meshes, colours and scene settings for surfaces made from a height table or from a
 * table of x, y, z triples. Both generators find the data range, turn values into positions and
 * texture coordinates, skip quads with a missing corner and return a scale beside the mesh. The
 * scene builder puts that mesh among three grid planes, and the style and exaggeration functions
 * later change the same objects, finding them by shape and tag. Tables count rows and columns from
 * 1.
 */
#include "plots/surface.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace surfacetags;

TAlphaColor color_map(double t)
{
  if (!(t >= 0 && t <= 1)) return 0xffffffffu;
  int r, g, b;
  if (t < 1.0 / 3) {
    r = 0;
    g = int(std::trunc(767.7 * t));
    b = 255;
  } else if (t < 2.0 / 3) {
    r = int(std::trunc(767.7 * (t - 1.0 / 3)));
    g = 255;
    b = int(std::trunc(767.7 * (2.0 / 3 - t)));
  } else {
    r = 255;
    g = int(std::trunc(767.7 * (1 - t)));
    b = 0;
  }
  auto byte = [](int v) { return TAlphaColor(std::clamp(v, 0, 255)); };
  return 0xff000000u | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

QImage colorramp()
{
  QImage img(1, 360, QImage::Format_ARGB32);
  for (int r = 0; r < 360; ++r) img.setPixel(0, r, color_map(r / 360.0));
  return img;
}

QString surfacecheck(const Tmyarray& arr)
{
  if (arr.numrows < 2 || arr.numcolumns < 2) return QStringLiteral("Need at least 2 rows and 2 columns");
  return {};
}

QString paramsurfacecheck(const Tmyarray& arr)
{
  const QString refusal = surfacecheck(arr);
  if (!refusal.isEmpty()) return refusal;
  // Integer division drops an incomplete triple: 5 columns make one point and are refused, 7 make
  // two points and the last column is not used.
  if (arr.numcolumns / 3 < 2) return QStringLiteral("Need at least 2 points (x, y, z column triples) in each row");
  return {};
}

namespace {

// One quad of its own four vertices and two triangles, as the surface windows lay them out.
void addquad(Mesh3D& m, const QVector3D (&p)[4], const float (&t)[4])
{
  // The base index is taken before the vertices are added. Vertices are not shared between quads,
  // so a face normal stored on them does not blend with a neighbour's. The two triangles meet
  // along the diagonal from corner 1 to corner 3.
  const int q = int(m.positions.size());
  for (int k = 0; k < 4; ++k) {
    m.positions.push_back(p[k]);
    m.texcoords.emplace_back(0.f, t[k]);
  }
  m.indices.insert(m.indices.end(), {q + 1, q + 2, q + 3, q + 3, q, q + 1});
}

}  // namespace

Mesh3DP GenerateMesh(const Tmyarray& arr, QVector3D& scale)
{
  const int M = arr.numrows, N = arr.numcolumns;
  auto a = [&](int i, int j) { return arr.arr[std::size_t(i)][std::size_t(j)]; };
  double lo = 2147483647, hi = -2147483647;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j)
      if (!ismissing(a(i, j))) {
        lo = std::min(lo, a(i, j));
        hi = std::max(hi, a(i, j));
      }
  const double span = hi - lo;
  // With no value present lo stays above hi, the span is negative and the surface counts as flat.
  // The relative limit also keeps rounding noise from being stretched to the full height.
  const bool flat = !(span > 1e-12 * std::max(std::abs(hi), std::abs(lo)));
  auto t = [&](double v) { return flat ? 0.5 : (v - lo) / span; };
  auto h = [&](double v) { return 10 - 20 * t(v); };

  auto mesh = std::make_shared<Mesh3D>();
  const std::size_t quads = std::size_t(std::max(0, M - 1)) * std::size_t(std::max(0, N - 1));
  mesh->positions.reserve(4 * quads);
  mesh->texcoords.reserve(4 * quads);
  mesh->indices.reserve(6 * quads);
  // The cell size lets the longer side set the spacing. With 5 rows and 3 columns c is min(8,
  // 13.3) = 8, so x runs from -16 to 16 and z from -8 to 8, both centred on 0.
  const double c = std::min(40.0 / M, 40.0 / N);
  for (int i = 1; i <= M - 1; ++i)
    for (int j = 1; j <= N - 1; ++j) {
      const double v[4] = {a(i, j), a(i + 1, j), a(i + 1, j + 1), a(i, j + 1)};
      if (std::any_of(v, v + 4, ismissing)) continue;
      const double x = c * (i - M / 2.0 - 0.5), z = c * (j - N / 2.0 - 0.5);
      const QVector3D p[4] = {{float(x), float(h(v[0])), float(z)},
                              {float(x + c), float(h(v[1])), float(z)},
                              {float(x + c), float(h(v[2])), float(z + c)},
                              {float(x), float(h(v[3])), float(z + c)}};
      const float tc[4] = {float(t(v[0])), float(t(v[1])), float(t(v[2])), float(t(v[3]))};
      addquad(*mesh, p, tc);
    }
  mesh->computeFaceNormals();
  // The longer side gets 40 and the other its share: 5 rows by 3 columns give (40, 19, 24).
  if (N < M) scale = QVector3D(40, 19, float(40.0 * N / M));
  else scale = QVector3D(float(40.0 * M / N), 19, 40);
  return mesh;
}

Mesh3DP generateParamMesh(const Tmyarray& arr, QVector3D& scale)
{
  const int M = arr.numrows, K = arr.numcolumns / 3;
  auto coord = [&](int i, int p, int k) { return arr.arr[std::size_t(i)][std::size_t(3 * p - 3 + k)]; };
  // A point counts only when all three coordinates are there, so a partial triple does not widen
  // any of the ranges.
  auto present = [&](int i, int p) { return !ismissing(coord(i, p, 1)) && !ismissing(coord(i, p, 2)) && !ismissing(coord(i, p, 3)); };
  double lo[3] = {2147483647, 2147483647, 2147483647}, hi[3] = {-2147483647, -2147483647, -2147483647};
  for (int i = 1; i <= M; ++i)
    for (int p = 1; p <= K; ++p)
      if (present(i, p))
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], coord(i, p, k + 1));
          hi[k] = std::max(hi[k], coord(i, p, k + 1));
        }
  double mid[3], range[3];
  for (int k = 0; k < 3; ++k) {
    if (lo[k] > hi[k]) lo[k] = hi[k] = 0;  // no complete point at all
    mid[k] = (lo[k] + hi[k]) / 2;
    range[k] = hi[k] - lo[k];
  }
  const bool flatz = !(range[2] > 1e-12 * std::max(std::abs(hi[2]), std::abs(lo[2])));
  auto S = [&](int i, int p) {
    // The second coordinate goes to Z and the third, negated because Y points down, to Y.
    // Subtracting the middles centres the cloud on the origin.
    return QVector3D(float(coord(i, p, 1) - mid[0]), float(-(coord(i, p, 3) - mid[2])), float(coord(i, p, 2) - mid[1]));
  };
  auto tex = [&](int i, int p) { return float(flatz ? 0.5 : (coord(i, p, 3) - lo[2]) / range[2]); };

  auto mesh = std::make_shared<Mesh3D>();
  const std::size_t quads = std::size_t(std::max(0, M - 1)) * std::size_t(std::max(0, K - 1));
  mesh->positions.reserve(4 * quads);
  mesh->texcoords.reserve(4 * quads);
  mesh->indices.reserve(6 * quads);
  // Each point once, for the up to four quads it corners.
  const std::size_t points = std::size_t(std::max(0, M)) * std::size_t(std::max(0, K));
  std::vector<QVector3D> pos(points);
  std::vector<float> tcs(points);
  std::vector<char> ok(points);
  // Maps the 1-based row and point to a 0-based place in the three parallel vectors, row after
  // row.
  auto at = [&](int i, int p) { return std::size_t(i - 1) * std::size_t(K) + std::size_t(p - 1); };
  for (int i = 1; i <= M; ++i)
    for (int p = 1; p <= K; ++p)
      if ((ok[at(i, p)] = present(i, p))) {
        pos[at(i, p)] = S(i, p);
        tcs[at(i, p)] = tex(i, p);
      }
  for (int i = 1; i <= M - 1; ++i)
    for (int p = 1; p <= K - 1; ++p) {
      const std::size_t c[4] = {at(i, p), at(i + 1, p), at(i + 1, p + 1), at(i, p + 1)};
      if (!ok[c[0]] || !ok[c[1]] || !ok[c[2]] || !ok[c[3]]) continue;
      const QVector3D q[4] = {pos[c[0]], pos[c[1]], pos[c[2]], pos[c[3]]};
      const float tc[4] = {tcs[c[0]], tcs[c[1]], tcs[c[2]], tcs[c[3]]};
      addquad(*mesh, q, tc);
    }
  mesh->computeFaceNormals();
  const double h = std::max({range[0], range[1], range[2]});
  // Dividing by the largest range keeps the proportions: x, y, z ranges of 2, 4, 1 give a scale of
  // (0.5, 0.25, 1). If all ranges are zero, the unit scale avoids dividing by zero.
  if (h > 0) scale = QVector3D(float(range[0] / h), float(range[2] / h), float(range[1] / h));
  else scale = QVector3D(1, 1, 1);
  return mesh;
}

void buildsurfacescene(Scene3D& scene, Mesh3DP mesh, QVector3D scale, std::shared_ptr<const QImage> ramp, bool walls)
{
  // Everything from an earlier run is dropped here, so style, light and exaggeration chosen by the
  // user have to be applied again afterwards.
  scene.clear();
  scene.background = Qt::black;
  scene.camera.angleofview = 45;
  scene.camera.target = QVector3D(0, 0, 0);
  scene.light.rotation = QVector3D(30, 0, 0);
  scene.light.color = Qt::white;
  Object3D& m = scene.add(Shape3D::Mesh, surfacetags::mesh);
  m.mesh = std::move(mesh);
  m.scale = scale;
  m.twosided = true;
  auto grid = [&](int tag, double marks, QVector3D position, QVector3D rotation, QVector3D gscale) {
    Object3D& g = scene.add(Shape3D::Grid, tag);
    g.gridcolor = QColor(0x50, 0x50, 0x50, 0x50);
    g.frequency = 0.1;
    g.marks = marks;
    g.position = position;
    g.rotation = rotation;
    g.scale = gscale;
    // Hidden planes are still added to the scene, so lookups by tag find them either way.
    g.visible = walls;
  };
  grid(wallz, 1, {0, 0, -20}, {}, {40, 20, 40});
  grid(wallx, 4, {-20, 0, 0}, {0, 90, 0}, {40, 20, 40});
  grid(surfacetags::floor, 4, {0, 10, 0}, {90, 0, 0}, {40, 40, 40});
  setsurfacestyle(scene, 0, std::move(ramp));
}

void setsurfacestyle(Scene3D& scene, int style, std::shared_ptr<const QImage> ramp)
{
  // The shape is needed in the lookup as well as the tag, because the mesh and the wall at Z -20
  // both carry tag 1.
  for (Object3D* m : scene.find(Shape3D::Mesh, surfacetags::mesh)) {
    if (style == 0) {
      m->material = Material3D::unlit(Qt::white);
      m->material->texture = ramp;
    } else {
      const QColor gray(0x80, 0x80, 0x80);
      m->material = Material3D::lit(gray, gray);
      if (style == 2) m->material->texture = ramp;
    }
  }
}

// Sizes are set from the base values 19, 20 and 10, not multiplied onto the current ones, so
// repeated calls do not add up. An exaggeration of 2 gives mesh 38, walls 40 and floor position
// 20. The base of 19 fits the scale from GenerateMesh, not the one from generateParamMesh.
void setexaggeration(Scene3D& scene, double exag)
{
  for (Object3D* m : scene.find(Shape3D::Mesh, surfacetags::mesh)) m->scale.setY(float(19 * exag));
  for (int tag : {wallz, wallx})
    for (Object3D* g : scene.find(Shape3D::Grid, tag)) g->scale.setY(float(20 * exag));
  for (Object3D* g : scene.find(Shape3D::Grid, surfacetags::floor)) g->position.setY(float(10 * exag));
}

// Angles are in degrees and the camera circles the origin. Azimuth 0 and elevation 0 put it on the
// positive X axis; a positive elevation gives a negative Y, which is up. Elevation 30 at distance
// 80 gives Y = -40.
QVector3D surfacecamera(double azimuth, double elevation, double distance)
{
  const double e = elevation * M_PI / 180, p = azimuth * M_PI / 180;
  return QVector3D(float(distance * std::cos(e) * std::cos(p)), float(-distance * std::sin(e)),
                   float(-distance * std::cos(e) * std::sin(p)));
}
