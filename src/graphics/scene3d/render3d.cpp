#include "graphics/scene3d/render3d.h"

#include <QFont>
#include <QPainter>
#include <algorithm>
#include <cmath>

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
  bool alphatest = false;           // text: texels with alpha draw `flat`, the rest nothing
};

inline int clampbyte(float x) { return x <= 0 ? 0 : x >= 255 ? 255 : int(x); }

class Rasterizer {
public:
  Rasterizer(QImage& image, const Projection3D& proj)
      : img(image), pr(proj), w(image.width()), h(image.height()), invz(std::size_t(w) * std::size_t(h), 0.f)
  {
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
    for (int i = 1; i + 1 < m; ++i) triangle(s[0], s[i], s[i + 1], paint);
  }

  // A line in camera space blended over what lies behind it.
  void line(QVector3D a, QVector3D b, QColor color)
  {
    if (a.z() < nearplane && b.z() < nearplane) return;
    if (a.z() < nearplane) a = b + (a - b) * ((nearplane - b.z()) / (a.z() - b.z()));
    if (b.z() < nearplane) b = a + (b - a) * ((nearplane - a.z()) / (b.z() - a.z()));
    const QPointF p = pr.toimage(a), q = pr.toimage(b);
    const double steps = std::ceil(std::max(std::abs(q.x() - p.x()), std::abs(q.y() - p.y())));
    if (!std::isfinite(steps) || steps > 1e5) return;
    const float ia = 1.f / a.z(), ib = 1.f / b.z();
    const float alpha = float(color.alphaF());
    for (int k = 0; k <= int(steps); ++k) {
      const double s = steps > 0 ? k / steps : 0;
      const int x = int(std::floor(p.x() + (q.x() - p.x()) * s)), y = int(std::floor(p.y() + (q.y() - p.y()) * s));
      if (x < 0 || y < 0 || x >= w || y >= h) continue;
      const float iz = float(ia + (ib - ia) * s);
      const std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(x);
      if (iz < invz[at] * 0.9999f) continue;
      QRgb* px = reinterpret_cast<QRgb*>(img.scanLine(y)) + x;
      *px = qRgb(clampbyte(qRed(*px) * (1 - alpha) + color.red() * alpha),
                 clampbyte(qGreen(*px) * (1 - alpha) + color.green() * alpha),
                 clampbyte(qBlue(*px) * (1 - alpha) + color.blue() * alpha));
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

  void triangle(const Screen& a, const Screen& b, const Screen& c, const Paint& paint)
  {
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (!(std::abs(area) > 1e-9f)) return;
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(w - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(h - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    const float inv = 1.f / area;
    const Span span(a, b, c, area, w, h);
    for (int y = y0; y <= y1; ++y) {
      const float py = y + 0.5f;
      QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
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
          const int tx = std::clamp(int(u * tw), 0, tw - 1), ty = std::clamp(int(v * th), 0, th - 1);
          const QRgb t = reinterpret_cast<const QRgb*>(paint.texture->constScanLine(ty))[tx];
          if (paint.alphatest) {
            if (qAlpha(t) < 128) continue;
          } else {
            const float k = paint.ambient + paint.factor;
            out = qRgb(clampbyte(qRed(t) * k), clampbyte(qGreen(t) * k), clampbyte(qBlue(t) * k));
          }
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
};

QRgb shade(const Material3D& m, float lambert, const QColor& light)
{
  if (m.kind == Material3D::Kind::Unlit) return m.color.rgb();
  auto channel = [&](int amb, int dif, int l) { return clampbyte(amb * ambientlight + dif * lambert * l / 255.f); };
  return qRgb(channel(m.ambient.red(), m.diffuse.red(), light.red()),
              channel(m.ambient.green(), m.diffuse.green(), light.green()),
              channel(m.ambient.blue(), m.diffuse.blue(), light.blue()));
}

// The face of a text box, drawn as an image 4 pixels per unit of the box.
QImage textimage(const Object3D& o)
{
  const int iw = std::clamp(int(std::lround(o.size.x() * 4)), 4, 2048);
  const int ih = std::clamp(int(std::lround(o.size.y() * 4)), 4, 512);
  QImage img(iw, ih, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  QFont f;
  f.setPixelSize(std::max(1, int(ih * 0.8)));
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 0, iw, ih), Qt::AlignVCenter | (o.centred ? Qt::AlignHCenter : Qt::AlignLeft), o.text);
  p.end();
  return img;
}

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
  focal = size.height() / 2.0 / std::tan(half);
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
    case Shape3D::Text: {
      // Only the front face shows.
      const QVector3D c = m.map(QVector3D(0, 0, 0));
      const QVector3D front = eulerRotation(o.rotation).map(QVector3D(0, 0, -1));
      if (QVector3D::dotProduct(front, eye - c) <= 0) break;
      const QImage face = textimage(o);
      Paint p;
      p.flat = mat.kind == Material3D::Kind::Unlit ? mat.color.rgb() : mat.diffuse.rgb();
      p.texture = &face;
      p.alphatest = true;
      const QVector3D corner[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
      const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      ViewVertex v[4];
      for (int i = 0; i < 4; ++i) v[i] = {pr.toview(m.map(corner[i])), uv[i][0], uv[i][1]};
      r.polygon(v, 4, p);
      break;
    }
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
      QImage tex;
      if (textured) tex = mat.texture->convertToFormat(QImage::Format_ARGB32);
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
          p.texture = &tex;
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
  // Translucent grid lines last, over what lies in front of nothing.
  for (const Object3D* g : grids) {
    const QMatrix4x4 m = g->transform();
    const double f = g->frequency > 0 ? g->frequency : 0.1;
    const int lines = std::min(1000, int(std::floor(1 / f + 1e-9)));
    for (int k = 0; k <= lines; ++k) {
      const float s = float(-0.5 + k * f);
      r.line(pr.toview(m.map(QVector3D(s, -0.5f, 0))), pr.toview(m.map(QVector3D(s, 0.5f, 0))), g->gridcolor);
      r.line(pr.toview(m.map(QVector3D(-0.5f, s, 0))), pr.toview(m.map(QVector3D(0.5f, s, 0))), g->gridcolor);
    }
  }
  return img;
}
