#include "graphics/scene3d/render3d.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <deque>

#include "numerics/hotloops.h"

namespace {

constexpr float nearplane = 1e-3f;
// The share of a lit material's ambient colour that shows where no light falls.
constexpr float ambientlight = 0.4f;

// Unit solids as triangle lists (three corners each), inside the box -0.5..0.5 on every axis.
void quad(std::vector<QVector3D>& t, QVector3D a, QVector3D b, QVector3D c, QVector3D d)
{
  t.insert(t.end(), {a, b, c, a, c, d});
}

std::vector<QVector3D> makesphere()
{
  constexpr int slices = 12, stacks = 7;
  std::vector<QVector3D> t;
  auto at = [](int i, int j) {
    const double th = M_PI * j / stacks, ph = 2 * M_PI * i / slices;
    return QVector3D(float(0.5 * std::sin(th) * std::cos(ph)), float(-0.5 * std::cos(th)),
                     float(0.5 * std::sin(th) * std::sin(ph)));
  };
  for (int j = 0; j < stacks; ++j)
    for (int i = 0; i < slices; ++i) {
      if (j == 0) t.insert(t.end(), {at(i, 0), at(i + 1, 1), at(i, 1)});
      else if (j == stacks - 1) t.insert(t.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
      else quad(t, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    }
  return t;
}

std::vector<QVector3D> makecube()
{
  std::vector<QVector3D> t;
  const float h = 0.5f;
  auto p = [h](int x, int y, int z) { return QVector3D(x ? h : -h, y ? h : -h, z ? h : -h); };
  quad(t, p(0, 0, 0), p(1, 0, 0), p(1, 1, 0), p(0, 1, 0));
  quad(t, p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1));
  quad(t, p(0, 0, 0), p(0, 1, 0), p(0, 1, 1), p(0, 0, 1));
  quad(t, p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1));
  quad(t, p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1));
  quad(t, p(0, 1, 0), p(1, 1, 0), p(1, 1, 1), p(0, 1, 1));
  return t;
}

// Cone (apex up, at Y -0.5) or cylinder along Y.
std::vector<QVector3D> makeround(bool cone)
{
  constexpr int slices = 14;
  std::vector<QVector3D> t;
  auto rim = [](int i, float y) {
    const double ph = 2 * M_PI * i / slices;
    return QVector3D(float(0.5 * std::cos(ph)), y, float(0.5 * std::sin(ph)));
  };
  const QVector3D top(0, -0.5f, 0), bottom(0, 0.5f, 0);
  for (int i = 0; i < slices; ++i) {
    if (cone) {
      t.insert(t.end(), {top, rim(i, 0.5f), rim(i + 1, 0.5f)});
    } else {
      quad(t, rim(i, -0.5f), rim(i + 1, -0.5f), rim(i + 1, 0.5f), rim(i, 0.5f));
      t.insert(t.end(), {top, rim(i, -0.5f), rim(i + 1, -0.5f)});
    }
    t.insert(t.end(), {bottom, rim(i, 0.5f), rim(i + 1, 0.5f)});
  }
  return t;
}

const std::vector<QVector3D>& unitsolid(Shape3D kind)
{
  static const std::vector<QVector3D> sphere = makesphere(), cube = makecube(), cone = makeround(true),
                                      cylinder = makeround(false);
  switch (kind) {
  case Shape3D::Sphere: return sphere;
  case Shape3D::Cone: return cone;
  case Shape3D::Cylinder: return cylinder;
  default: return cube;
  }
}

// A corner in camera space with its texture coordinates.
struct ViewVertex {
  QVector3D p;
  float u = 0, v = 0;
};

// How the pixels of a triangle are coloured.
struct Paint {
  QRgb flat = 0xff000000;
  const QImage* texture = nullptr;  // ARGB32
  float ambient = 0, factor = 1;    // textured: texel * (ambient + factor)
};

inline int clampbyte(float x) { return x <= 0 ? 0 : x >= 255 ? 255 : int(x); }

// An image coordinate as an integer, bounded far beyond any image (NaN gives the lower bound).
inline int pixelint(float v) { return v >= 1e8f ? 100000000 : v >= -1e8f ? int(v) : -100000000; }

class Rasterizer {
public:
  Rasterizer(QImage& image, const Projection3D& proj)
      : img(image), pr(proj), w(image.width()), h(image.height()), invz(std::size_t(w) * std::size_t(h), 0.f),
        bits(image.bits()), stride(std::size_t(image.bytesPerLine()))
  {
  }

  // Textures of the surfaces collected so far, kept until they are drawn.
  const QImage* keep(QImage texture)
  {
    textures.push_back(std::move(texture));
    return &textures.back();
  }

  // Draws the triangles collected by polygon, in their order, on bands of rows at once: each
  // pixel sees the triangles that cover it in the same order as when drawn one after another, so
  // the picture does not depend on the number of threads. A surface of hundreds of thousands of
  // large triangles (random points as a parametric surface) takes seconds on one thread.
  void flush()
  {
    if (tris.empty()) return;
    // A row looks at every triangle and fills its pixels.
    parallelranges(
        0, h,
        [this](int from, int to) {
          for (const Tri& t : tris)
            if (t.y1 >= from && t.y0 < to) triangle(t, std::max(t.y0, from), std::min(t.y1, to - 1));
        },
        2.0 * static_cast<double>(tris.size()) + 10.0 * w);
    tris.clear();
  }

  // A convex polygon in camera space, clipped at the near plane and filled as a fan.
  void polygon(const ViewVertex* in, int n, const Paint& paint)
  {
    ViewVertex clipped[8];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const ViewVertex& a = in[i];
      const ViewVertex& b = in[(i + 1) % n];
      const bool ain = a.p.z() >= nearplane, bin = b.p.z() >= nearplane;
      if (ain) clipped[m++] = a;
      if (ain != bin && m < 8) {
        const float s = (nearplane - a.p.z()) / (b.p.z() - a.p.z());
        clipped[m++] = {a.p + (b.p - a.p) * s, a.u + (b.u - a.u) * s, a.v + (b.v - a.v) * s};
      }
    }
    if (m < 3) return;
    Screen s[8];
    for (int i = 0; i < m; ++i) {
      const QPointF q = pr.toimage(clipped[i].p);
      const float iz = 1.f / clipped[i].p.z();
      s[i] = {float(q.x()), float(q.y()), iz, clipped[i].u * iz, clipped[i].v * iz};
    }
    for (int i = 1; i + 1 < m; ++i) collect(s[0], s[i], s[i + 1], paint);
  }

  // A line in camera space blended over what lies behind it.
  void line(QVector3D a, QVector3D b, QColor color)
  {
    if (a.z() < nearplane && b.z() < nearplane) return;
    if (a.z() < nearplane) a = b + (a - b) * ((nearplane - b.z()) / (a.z() - b.z()));
    if (b.z() < nearplane) b = a + (b - a) * ((nearplane - a.z()) / (b.z() - a.z()));
    const QPointF p = pr.toimage(a), q = pr.toimage(b);
    const double steps = std::ceil(std::max(std::abs(q.x() - p.x()), std::abs(q.y() - p.y())));
    if (!std::isfinite(steps) || steps > 1e5 || !(std::abs(p.x()) < 1e7 && std::abs(p.y()) < 1e7)) return;
    const float ia = 1.f / a.z(), ib = 1.f / b.z();
    const float alpha = float(color.alphaF());
    for (int k = 0; k <= int(steps); ++k) {
      const double s = steps > 0 ? k / steps : 0;
      const int x = int(std::floor(p.x() + (q.x() - p.x()) * s)), y = int(std::floor(p.y() + (q.y() - p.y()) * s));
      if (x < 0 || y < 0 || x >= w || y >= h) continue;
      const float iz = float(ia + (ib - ia) * s);
      const std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(x);
      if (iz < invz[at] * 0.9999f) continue;
      QRgb* px = reinterpret_cast<QRgb*>(bits + std::size_t(y) * stride) + x;
      *px = qRgb(clampbyte(qRed(*px) * (1 - alpha) + color.red() * alpha),
                 clampbyte(qGreen(*px) * (1 - alpha) + color.green() * alpha),
                 clampbyte(qBlue(*px) * (1 - alpha) + color.blue() * alpha));
    }
  }

  // An image (premultiplied) blended onto the picture with its top-left at (ox, oy), at one depth:
  // where a surface lies nearer, it hides the image.
  void blend(const QImage& src, int ox, int oy, float depth)
  {
    const float iz = 1.f / depth;
    for (int y = 0; y < src.height(); ++y) {
      const int sy = oy + y;
      if (sy < 0 || sy >= h) continue;
      const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
      QRgb* row = reinterpret_cast<QRgb*>(bits + std::size_t(sy) * stride);
      const float* zrow = invz.data() + std::size_t(sy) * std::size_t(w);
      for (int x = 0; x < src.width(); ++x) {
        const int sx = ox + x;
        const QRgb t = in[x];
        const int a = qAlpha(t);
        if (sx < 0 || sx >= w || a == 0 || zrow[sx] > iz * 1.001f) continue;
        const QRgb d = row[sx];
        row[sx] = qRgb(qRed(t) + qRed(d) * (255 - a) / 255, qGreen(t) + qGreen(d) * (255 - a) / 255,
                       qBlue(t) + qBlue(d) * (255 - a) / 255);
      }
    }
  }

private:
  struct Screen {
    float x, y, iz, uz, vz;
  };

  // The pixels of a row that may lie inside a triangle. Each of the three tests of a pixel is the
  // sign of a function linear along the row, (u.x - px)(v.y - py) - (u.y - py)(v.x - px) for the
  // edge from u to v, so the inside is an interval. It is widened by a margin beyond the rounding
  // of the per-pixel test in floats, which still decides every pixel: only pixels that are surely
  // outside are skipped, and a long thin triangle costs its area instead of its bounding box.
  struct Span {
    struct Edge {
      double k = 0, d = 0, slope = 0, margin = 0; // the function: k + d * py + slope * px
      bool used = false;
    } edge[3];
    Span(const Screen& a, const Screen& b, const Screen& c, float area, int w, int h)
    {
      const Screen* vertex[3] = {&a, &b, &c};
      double big = std::max(w, h);
      for (const Screen* q : vertex) big = std::max({big, std::abs(double(q->x)), std::abs(double(q->y))});
      const double error = 1e-6 * big * big;
      // The tests: the edges b-c, c-a and a-b, each times the sign of the area.
      const double sign = area > 0 ? 1 : -1;
      for (int i = 0; i < 3; ++i) {
        const Screen& u = *vertex[(i + 1) % 3];
        const Screen& v = *vertex[(i + 2) % 3];
        Edge& e = edge[i];
        e.k = sign * (double(u.x) * double(v.y) - double(u.y) * double(v.x));
        e.d = sign * (double(v.x) - double(u.x));
        e.slope = sign * (double(u.y) - double(v.y));
        // An edge nearly along the rows bounds no interval worth the trouble.
        e.used = std::abs(e.slope) > 1e-3;
        if (e.used) e.margin = 2 + error / std::abs(e.slope);
      }
    }
    // Narrows [from, to] to the pixels whose centre may pass all three tests on row centre py.
    void row(float py, int& from, int& to) const
    {
      double lo = from, hi = to;
      for (const Edge& e : edge) {
        if (!e.used) continue;
        // The function is 0 at px = t; pixel x has its centre at x + 0.5.
        const double t = -(e.k + e.d * py) / e.slope - 0.5;
        if (e.slope > 0) lo = std::max(lo, t - e.margin);
        else hi = std::min(hi, t + e.margin);
      }
      if (lo > from) from = lo > to ? to + 1 : int(std::ceil(lo));
      if (hi < to) to = hi < from ? from - 1 : int(std::floor(hi));
    }
  };

  // A triangle on the image with the rectangle of pixels it may cover.
  struct Tri {
    Screen a, b, c;
    Paint paint;
    float area = 0;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  };

  void collect(const Screen& a, const Screen& b, const Screen& c, const Paint& paint)
  {
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (!(std::abs(area) > 1e-9f)) return;
    Tri t{a, b, c, paint, area};
    t.x0 = std::max(0, pixelint(std::floor(std::min({a.x, b.x, c.x}))));
    t.x1 = std::min(w - 1, pixelint(std::ceil(std::max({a.x, b.x, c.x}))));
    t.y0 = std::max(0, pixelint(std::floor(std::min({a.y, b.y, c.y}))));
    t.y1 = std::min(h - 1, pixelint(std::ceil(std::max({a.y, b.y, c.y}))));
    if (t.y0 > t.y1 || t.x0 > t.x1) return;
    tris.push_back(t);
  }

  // Rows y0..y1 of a triangle.
  void triangle(const Tri& t, int y0, int y1)
  {
    const Screen &a = t.a, &b = t.b, &c = t.c;
    const Paint& paint = t.paint;
    const int x0 = t.x0, x1 = t.x1;
    const float inv = 1.f / t.area;
    const Span span(a, b, c, t.area, w, h);
    for (int y = y0; y <= y1; ++y) {
      const float py = y + 0.5f;
      QRgb* row = reinterpret_cast<QRgb*>(bits + std::size_t(y) * stride);
      float* zrow = invz.data() + std::size_t(y) * std::size_t(w);
      int from = x0, to = x1;
      span.row(py, from, to);
      for (int x = from; x <= to; ++x) {
        const float px = x + 0.5f;
        const float l0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
        const float l1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
        const float l2 = 1.f - l0 - l1;
        if (l0 < 0 || l1 < 0 || l2 < 0) continue;
        const float iz = l0 * a.iz + l1 * b.iz + l2 * c.iz;
        if (iz <= zrow[x]) continue;
        QRgb out = paint.flat;
        if (paint.texture) {
          const float u = (l0 * a.uz + l1 * b.uz + l2 * c.uz) / iz, v = (l0 * a.vz + l1 * b.vz + l2 * c.vz) / iz;
          const int tw = paint.texture->width(), th = paint.texture->height();
          const int tx = std::clamp(pixelint(u * tw), 0, tw - 1), ty = std::clamp(pixelint(v * th), 0, th - 1);
          const QRgb t = reinterpret_cast<const QRgb*>(paint.texture->constScanLine(ty))[tx];
          const float k = paint.ambient + paint.factor;
          out = qRgb(clampbyte(qRed(t) * k), clampbyte(qGreen(t) * k), clampbyte(qBlue(t) * k));
        }
        zrow[x] = iz;
        row[x] = out;
      }
    }
  }

  QImage& img;
  const Projection3D& pr;
  int w, h;
  std::vector<float> invz;  // 1 / depth of the nearest surface so far, 0 where none
  uchar* bits;              // the image's pixels, rows `stride` bytes apart
  std::size_t stride;
  std::vector<Tri> tris;
  std::deque<QImage> textures;
};

QRgb shade(const Material3D& m, float lambert, const QColor& light)
{
  if (m.kind == Material3D::Kind::Unlit) return m.color.rgb();
  auto channel = [&](int amb, int dif, int l) { return clampbyte(amb * ambientlight + dif * lambert * l / 255.f); };
  return qRgb(channel(m.ambient.red(), m.diffuse.red(), light.red()),
              channel(m.ambient.green(), m.diffuse.green(), light.green()),
              channel(m.ambient.blue(), m.diffuse.blue(), light.blue()));
}

// The font of the scene's texts at a size in pixels.
QFont textfont(double pixelsize)
{
  QFont f;
  f.setPixelSize(std::max(1, int(std::lround(pixelsize))));
  return f;
}

// Text heights on the image stay within these bounds, however near or far the camera.
constexpr double smallesttext = 1, largesttext = 400;

}  // namespace

Projection3D::Projection3D(const Camera3D& camera, QSize size) : pos(camera.position)
{
  forward = camera.target - camera.position;
  if (forward.lengthSquared() < 1e-20f) forward = QVector3D(0, 0, 1);
  forward.normalize();
  const QVector3D worlddown(0, 1, 0);
  right = QVector3D::crossProduct(worlddown, forward);
  // Looking straight up or down: keep +X to the right.
  if (right.lengthSquared() < 1e-10f) right = QVector3D::crossProduct(QVector3D(0, 0, forward.y() > 0 ? -1 : 1), forward);
  right.normalize();
  down = QVector3D::crossProduct(forward, right).normalized();
  const double half = camera.angleofview * M_PI / 360;
  // The angle of view spans the shorter side, so that a tall view (a window on a small screen)
  // shows as much of the scene across as a wide one does.
  focal = std::min(size.width(), size.height()) / 2.0 / std::tan(half);
  cx = size.width() / 2.0;
  cy = size.height() / 2.0;
}

QVector3D Projection3D::toview(const QVector3D& world) const
{
  const QVector3D d = world - pos;
  return {QVector3D::dotProduct(d, right), QVector3D::dotProduct(d, down), QVector3D::dotProduct(d, forward)};
}

QMatrix4x4 Projection3D::viewmatrix() const
{
  return QMatrix4x4(right.x(), right.y(), right.z(), -QVector3D::dotProduct(right, pos), down.x(), down.y(), down.z(),
                    -QVector3D::dotProduct(down, pos), forward.x(), forward.y(), forward.z(),
                    -QVector3D::dotProduct(forward, pos), 0, 0, 0, 1);
}

QPointF Projection3D::toimage(const QVector3D& v) const { return {cx + focal * v.x() / v.z(), cy + focal * v.y() / v.z()}; }

bool Projection3D::project(const QVector3D& world, QPointF& point) const
{
  const QVector3D v = toview(world);
  if (v.z() < nearplane) return false;
  point = toimage(v);
  return true;
}

QImage render3d(const Scene3D& scene, QSize size)
{
  QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  img.fill(scene.background);
  const Projection3D pr(scene.camera, img.size());
  Rasterizer r(img, pr);
  const QVector3D tolight = -scene.light.direction();
  const QVector3D eye = pr.eye();
  const QMatrix4x4 view = pr.viewmatrix();
  const QVector3D tolightview = view.mapVector(tolight);
  auto lambertof = [&](const QVector3D& n, const QVector3D& towards, bool twosided = false) {
    if (!scene.light.enabled) return 1.f;
    const float d = QVector3D::dotProduct(n, towards);
    return twosided ? std::abs(d) : std::max(0.f, d);
  };
  std::vector<const Object3D*> grids;
  for (std::size_t k = 0; k < scene.size(); ++k) {
    const Object3D& o = scene[k];
    if (!o.visible) continue;
    const Material3D fallback;
    const Material3D& mat = o.material ? *o.material : fallback;
    const QMatrix4x4 m = o.transform();
    switch (o.kind) {
    case Shape3D::Grid: grids.push_back(&o); break;
    case Shape3D::Text: break;  // drawn last, level on the image (placetexts3d)
    case Shape3D::Mesh: {
      if (!o.mesh) break;
      const Mesh3D& mesh = *o.mesh;
      if (mesh.positions.empty()) break;
      // Stretch the data's bounding box over the object's size.
      QVector3D lo = mesh.positions[0], hi = lo;
      for (const QVector3D& p : mesh.positions) {
        lo = QVector3D(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()), std::min(lo.z(), p.z()));
        hi = QVector3D(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()), std::max(hi.z(), p.z()));
      }
      const QVector3D mid = (lo + hi) / 2, ext = hi - lo;
      const QVector3D inv(ext.x() > 0 ? 1 / ext.x() : 0, ext.y() > 0 ? 1 / ext.y() : 0, ext.z() > 0 ? 1 / ext.z() : 0);
      std::vector<QVector3D> world(mesh.positions.size());
      for (std::size_t i = 0; i < world.size(); ++i) world[i] = m.map((mesh.positions[i] - mid) * inv);
      const bool textured = mat.texture && mesh.texcoords.size() == mesh.positions.size();
      const QImage* tex = textured ? r.keep(mat.texture->convertToFormat(QImage::Format_ARGB32)) : nullptr;
      for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const int ix[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        if (std::any_of(ix, ix + 3, [&](int i) { return i < 0 || std::size_t(i) >= world.size(); })) continue;
        const QVector3D &a = world[std::size_t(ix[0])], &b = world[std::size_t(ix[1])], &c = world[std::size_t(ix[2])];
        QVector3D n = QVector3D::normal(a, b, c);
        const bool facing = QVector3D::dotProduct(n, eye - (a + b + c) / 3) >= 0;
        if (!facing && !o.twosided) continue;
        const float lambert = lambertof(n, tolight, o.twosided);
        Paint p;
        if (textured) {
          p.texture = tex;
          if (mat.kind == Material3D::Kind::Lit) {
            p.ambient = ambientlight * 0.5f;
            p.factor = lambert * (1 - ambientlight * 0.5f);
          } else {
            p.ambient = 0;
            p.factor = 1;
          }
        } else {
          p.flat = shade(mat, lambert, scene.light.color);
        }
        ViewVertex v[3];
        for (int i = 0; i < 3; ++i) {
          const std::size_t vi = std::size_t(ix[i]);
          v[i].p = pr.toview(world[vi]);
          if (textured) {
            v[i].u = mesh.texcoords[vi].x();
            v[i].v = mesh.texcoords[vi].y();
          }
        }
        r.polygon(v, 3, p);
      }
      break;
    }
    default: {
      // Straight into camera space: one affine product per corner.
      const std::vector<QVector3D>& unit = unitsolid(o.kind);
      const QMatrix4x4 mv = view * m;
      const float* d = mv.constData();
      auto toview = [d](const QVector3D& p) {
        return QVector3D(d[0] * p.x() + d[4] * p.y() + d[8] * p.z() + d[12], d[1] * p.x() + d[5] * p.y() + d[9] * p.z() + d[13],
                         d[2] * p.x() + d[6] * p.y() + d[10] * p.z() + d[14]);
      };
      const QVector3D centre = toview(QVector3D(0, 0, 0));
      // Wholly behind the camera: nothing to draw.
      const QVector3D extent = o.size * o.scale;
      const float radius = 0.87f * std::max({std::abs(extent.x()), std::abs(extent.y()), std::abs(extent.z())});
      if (centre.z() + radius < nearplane) break;
      for (std::size_t t = 0; t + 2 < unit.size(); t += 3) {
        ViewVertex v[3] = {{toview(unit[t])}, {toview(unit[t + 1])}, {toview(unit[t + 2])}};
        const QVector3D mid = (v[0].p + v[1].p + v[2].p) / 3;
        QVector3D n = QVector3D::crossProduct(v[1].p - v[0].p, v[2].p - v[0].p);
        if (QVector3D::dotProduct(n, mid - centre) < 0) n = -n;
        if (QVector3D::dotProduct(n, mid) > 0) continue;  // closed solid: back faces hide
        Paint p;
        p.flat = shade(mat, lambertof(n.normalized(), tolightview), scene.light.color);
        r.polygon(v, 3, p);
      }
      break;
    }
    }
  }
  r.flush();
  // Translucent grid lines last, over what lies in front of nothing.
  for (const Object3D* g : grids) {
    const QMatrix4x4 m = g->transform();
    const double f = g->frequency > 0 ? g->frequency : 0.1;
    const int lines = int(std::min(1000.0, std::floor(1 / f + 1e-9)));
    for (int k = 0; k <= lines; ++k) {
      const float s = float(-0.5 + k * f);
      r.line(pr.toview(m.map(QVector3D(s, -0.5f, 0))), pr.toview(m.map(QVector3D(s, 0.5f, 0))), g->gridcolor);
      r.line(pr.toview(m.map(QVector3D(-0.5f, s, 0))), pr.toview(m.map(QVector3D(0.5f, s, 0))), g->gridcolor);
    }
  }
  // Texts last, over the translucent lines, hidden only by surfaces in front of them.
  for (const auto& [o, place] : placetexts3d(scene, img.size())) {
    const Material3D fallback;
    const Material3D& mat = o->material ? *o->material : fallback;
    const QFont font = textfont(place.pixelsize);
    // Only the part of the text on the image is drawn.
    const QRect part = place.box.toAlignedRect().adjusted(-1, -1, 1, 1) & img.rect();
    if (part.isEmpty()) continue;
    const int ox = part.left(), oy = part.top();
    QImage face(part.size(), QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(font);
    p.setPen(mat.kind == Material3D::Kind::Unlit ? mat.color : mat.diffuse);
    p.drawText(QPointF(place.box.left() - ox, place.box.top() - oy + QFontMetricsF(font).ascent()), o->text);
    p.end();
    r.blend(face, ox, oy, place.depth);
  }
  return img;
}

std::vector<std::pair<const Object3D*, TextPlacement3D>> placetexts3d(const Scene3D& scene, QSize size)
{
  const Projection3D pr(scene.camera, size.expandedTo(QSize(1, 1)));
  QPointF target;
  const bool hastarget = pr.project(scene.camera.target, target);
  struct Item {
    const Object3D* o;
    TextPlacement3D place;
    QPointF out;  // unit direction on the image in which the text stands off its anchor
  };
  std::vector<Item> items;
  for (std::size_t k = 0; k < scene.size(); ++k) {
    const Object3D& o = scene[k];
    if (!o.visible || o.kind != Shape3D::Text) continue;
    const QMatrix4x4 m = o.transform();
    const QVector3D anchor = m.map(o.centred ? QVector3D(0, 0, 0) : QVector3D(-0.5f, 0, 0));
    const QVector3D view = pr.toview(anchor);
    if (!(view.z() >= nearplane)) continue;
    const QPointF a = pr.toimage(view);
    const double boxheight = (m.map(QVector3D(0, 0.5f, 0)) - m.map(QVector3D(0, -0.5f, 0))).length();
    // Glyphs fill 0.8 of their box's height.
    const double pixels = 0.8 * pr.focallength() * boxheight / view.z();
    // An anchor far off the image (nearly level with the camera) shows nothing.
    if (!std::isfinite(pixels) || !(std::abs(a.x()) < 1e6 && std::abs(a.y()) < 1e6)) continue;
    TextPlacement3D place;
    place.pixelsize = std::clamp(pixels, smallesttext, largesttext);
    place.depth = view.z();
    const QFontMetricsF fm(textfont(place.pixelsize));
    const double tw = fm.horizontalAdvance(o.text), th = fm.height();
    // The image direction of a short step from the anchor along a world direction.
    auto onimage = [&](const QVector3D& dir) {
      const QVector3D v = pr.toview(anchor + dir.normalized() * 0.05f);
      return dir.lengthSquared() > 1e-12f && v.z() >= nearplane ? pr.toimage(v) - a : QPointF();
    };
    auto length = [](QPointF p) { return std::hypot(p.x(), p.y()); };
    QPointF d;
    if (!o.centred) {
      // The direction the text reads in, unless the image foreshortens it to little.
      const QVector3D along = m.map(QVector3D(0.5f, 0, 0)) - m.map(QVector3D(-0.5f, 0, 0));
      d = onimage(along);
      if (length(d) < 0.5 * 0.05 * pr.focallength() / view.z()) d = QPointF();
    }
    if (!(length(d) > 1e-6)) {
      // Away from the camera's target level with the text (out from the middle of a floor, say),
      // as the image shows that direction; straight away from the target's image failing that.
      const QVector3D level(scene.camera.target.x(), anchor.y(), scene.camera.target.z());
      d = onimage(anchor - level);
      if (!(length(d) > 1e-6) && hastarget) d = a - target;
      if (!o.centred && !(length(d) > 1e-6)) d = QPointF(1, 0);
    }
    const double len = std::hypot(d.x(), d.y());
    d = len > 1e-6 ? d / len : QPointF();
    // The box stands off the anchor on the side d points to, in one of eight directions: it
    // starts, ends or is centred at the anchor across, and hangs from, stands on or is centred
    // on it down the image.
    constexpr double turn = 0.38;  // sin 22.5 degrees
    const double left = d.x() > turn ? 0 : d.x() < -turn ? -tw : -tw / 2;
    const double top = d.y() > turn ? 0 : d.y() < -turn ? -th : -th / 2;
    place.box = QRectF(a.x() + left, a.y() + top, tw, th);
    items.push_back({&o, place, d});
  }
  // Texts that would cover one another (the tick labels of two axes meeting at a corner, a
  // title over a tick label) move further out, each along its own direction: first the leading
  // texts in order, each clear of those before it, then the titles, clear of every text. A text
  // that would leave the image that way (an axis seen end on, its labels stacked along one line)
  // steps aside across its direction instead, and one that still finds no room is drawn at the
  // nearest place on the image.
  const QRectF image(0, 0, size.width(), size.height());
  auto settle = [&](std::size_t i) {
    Item& t = items[i];
    if (t.out.x() == 0 && t.out.y() == 0) return;
    auto clear = [&](const QRectF& box) {
      // A quarter of a line apart, so that two numbers never read as one.
      const double gap = box.height() / 4;
      for (std::size_t j = 0; j < items.size(); ++j) {
        const bool before = items[j].o->centred == t.o->centred ? j < i : !items[j].o->centred;
        if (j != i && before && items[j].place.box.adjusted(-gap, -gap, gap, gap).intersects(box)) return false;
      }
      return true;
    };
    const QRectF from = t.place.box;
    QRectF along = from;
    bool found = false;
    for (int step = 0; step < 200 && !found; ++step) {
      along = from.translated(t.out * (2.0 * step));
      found = clear(along);
    }
    if (found && (image.contains(along) || !image.contains(from))) {
      t.place.box = along;
      return;
    }
    const QPointF across(-t.out.y(), t.out.x());
    for (int step = 1; step < 200; ++step)
      for (const QPointF dir : {across, -across}) {
        const QRectF aside = from.translated(dir * (2.0 * step));
        if (image.contains(aside) && clear(aside)) {
          t.place.box = aside;
          return;
        }
      }
    t.place.box = along;
  };
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!items[i].o->centred) settle(i);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].o->centred) settle(i);
  // A text cut by the border moves inward; one wholly off the image (zoomed past) stays off.
  for (Item& t : items) {
    QRectF& b = t.place.box;
    if (image.contains(b) || !image.intersects(b) || b.width() > image.width() || b.height() > image.height()) continue;
    b.moveLeft(std::clamp(b.left(), 0.0, image.width() - b.width()));
    b.moveTop(std::clamp(b.top(), 0.0, image.height() - b.height()));
  }
  std::vector<std::pair<const Object3D*, TextPlacement3D>> out;
  out.reserve(items.size());
  for (const Item& t : items) out.emplace_back(t.o, t.place);
  return out;
}
