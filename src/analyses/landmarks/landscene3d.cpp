/*
 * Turns landmark configurations into a scene of spheres, rods and arrowheads, and moves them when
 * the target changes. plotpoints creates the objects, tags them by landmark or link, and returns a
 * View with the reference points, box and scale. setsticksize reads the tags back to find which
 * points an object belongs to, so the two must agree on the numbering, and a View is good only for
 * the scene it was built with. componenttarget supplies targets along a principal component.
 */
#include "analyses/landmarks/landscene3d.h"

#include <algorithm>
#include <cmath>

#include "plots/plot3d.h"

namespace landscene3d {

namespace {

const Material3DP& greymaterial()
{
  // Built on the first call and returned by reference after that, as in the other three material
  // functions.
  static const Material3DP m = Material3D::lit(QColor(0x80, 0x80, 0x80), QColor(0, 0, 0));
  return m;
}
const Material3DP& bluematerial()
{
  static const Material3DP m = Material3D::lit(QColor(0, 0, 0xff), QColor(0, 0, 0x7f));
  return m;
}
const Material3DP& redmaterial()
{
  static const Material3DP m = Material3D::lit(QColor(0xff, 0, 0), QColor(0x7f, 0, 0));
  return m;
}
const Material3DP& blackmaterial()
{
  static const Material3DP m = Material3D::lit(QColor(0, 0, 0), QColor(0, 0, 0));
  return m;
}


// Lays a rod (cylinder) or arrowhead (cone) on the segment a..b in data terms; the solids' own
// axis is y, their apex at -y, which the two angles turn towards b. A segment without length has
// no direction and is hidden.
void placerod(Object3D& o, const View& v, const double a[3], const double b[3], bool cylinder, bool show)
{
  const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  const double L = std::sqrt(dx * dx + dy * dy + dz * dz);
  o.position = v.toscene((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
  o.rotation = QVector3D();
  // Only a rod is stretched to the segment; an arrowhead keeps its built size. Both are centred on
  // the midpoint.
  if (cylinder) o.size.setY(float(L / v.boundsphere_radius));
  // The threshold keeps a vanishing L out of the division, and the clamp keeps a quotient rounded
  // past 1 from turning acos into NaN. A segment straight up in z gets a first angle of 0, since
  // -y in the scene is already up; one along +x gets -90 and 90.
  const bool haslength = L > 1e-12 * v.boundsphere_radius;
  if (haslength)
    o.rotation = QVector3D(float(-std::acos(std::clamp(dz / L, -1.0, 1.0)) * 180 / M_PI),
                           float(90 - std::atan2(dy, dx) * 180 / M_PI), 0);
  o.visible = show && haslength;
}

void coords(const TarrayD& v, int p, double out[3])
{
  // Index 0 is unused, so landmark 2 is read from 4, 5 and 6.
  out[0] = v[std::size_t(3 * p - 2)];
  out[1] = v[std::size_t(3 * p - 1)];
  out[2] = v[std::size_t(3 * p)];
}

// The cap at maxlinked keeps the second landmark within the last four digits of a link tag.
bool linkable(const std::vector<int>& link, int n) { return landlink3d::drawable(link, std::min(n, maxlinked)); }

} // namespace

QVector3D View::toscene(double x, double y, double z) const
{
  const double r = boundsphere_radius;
  return QVector3D(float((x - cx) / r), float((cz - z) / r), float((y - cy) / r));
}

double scaledivisor(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax)
{
  const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2, cz = (zmin + zmax) / 2;
  const double hx = 1.1 * (xmax - xmin) / 2, hy = 1.1 * (ymax - ymin) / 2, hz = 1.1 * (zmax - zmin) / 2;
  // With x 0..10, y 0..20 and z 0..4, r starts at 5.5, the widened half range of x. The y half
  // range of 11 exceeds it and sets r to the unwidened 10, and z at 2.2 changes nothing.
  double r = std::abs(-hx);
  if (std::abs(hx) > r) r = std::abs(xmax - cx);
  if (std::abs(-hy) > r) r = std::abs(ymin - cy);
  if (std::abs(hy) > r) r = std::abs(ymax - cy);
  if (std::abs(-hz) > r) r = std::abs(zmin - cz);
  if (std::abs(hz) > r) r = std::abs(zmax - cz);
  // A single landmark, or all at one point (up to rounding): nothing to scale by.
  const double magnitude = std::max({std::abs(xmin), std::abs(xmax), std::abs(ymin), std::abs(ymax), std::abs(zmin),
                                     std::abs(zmax)});
  // Written as a negated comparison so that a NaN also ends up as 1.
  if (!(r > 1e-12 * magnitude) || !std::isfinite(r)) r = 1;
  return r;
}

View plotpoints(Scene3D& scene, int n, const TarrayD& reference, const TarrayD& target, const landlink3d::Links& links,
                const Look& look)
{
  scene.clear();
  View v;
  v.n = std::max(n, 0);
  n = v.n;
  v.vecx.assign(std::size_t(n) + 1, 0);
  v.vecy.assign(std::size_t(n) + 1, 0);
  v.vecz.assign(std::size_t(n) + 1, 0);
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0;
  for (int p = 1; p <= n; ++p) {
    double r[3];
    coords(reference, p, r);
    v.vecx[std::size_t(p)] = r[0];
    v.vecy[std::size_t(p)] = r[1];
    v.vecz[std::size_t(p)] = r[2];
    // The first landmark seeds the limits; starting from 0 would stretch the box to the origin for
    // landmarks lying far from it.
    if (p == 1) {
      xmin = xmax = r[0];
      ymin = ymax = r[1];
      zmin = zmax = r[2];
    }
    xmin = std::min(xmin, r[0]);
    xmax = std::max(xmax, r[0]);
    ymin = std::min(ymin, r[1]);
    ymax = std::max(ymax, r[1]);
    zmin = std::min(zmin, r[2]);
    zmax = std::max(zmax, r[2]);
  }
  v.cx = (xmin + xmax) / 2;
  v.cy = (ymin + ymax) / 2;
  v.cz = (zmin + zmax) / 2;
  v.minx2 = v.cx - 1.1 * (xmax - xmin) / 2;
  v.maxx2 = v.cx + 1.1 * (xmax - xmin) / 2;
  v.miny2 = v.cy - 1.1 * (ymax - ymin) / 2;
  v.maxy2 = v.cy + 1.1 * (ymax - ymin) / 2;
  v.minz2 = v.cz - 1.1 * (zmax - zmin) / 2;
  v.maxz2 = v.cz + 1.1 * (zmax - zmin) / 2;
  v.boundsphere_radius = scaledivisor(xmin, xmax, ymin, ymax, zmin, zmax);
  v.def_size = 0.04;
  const double r = v.boundsphere_radius;
  const float rodwidth = float(v.def_size * 0.3), headsize = float(v.def_size * 1.5);

  for (int p = 1; p <= n; ++p) {
    Object3D& s = scene.add(Shape3D::Sphere, p);
    s.material = look.bluespheres ? bluematerial() : greymaterial();
  }
  // Sizes only the spheres already in the scene, so it follows the loop that adds them.
  setspheresize(scene);
  for (int p = 1; p <= n; ++p) {
    Object3D& rod = scene.add(Shape3D::Cylinder, -p);
    // The zero length is a placeholder that placerod replaces during the setsticksize call below.
    rod.size = QVector3D(rodwidth, 0, rodwidth);
    rod.material = bluematerial();
    Object3D& head = scene.add(Shape3D::Cone, -p);
    head.size = QVector3D(headsize, headsize, headsize);
    head.material = bluematerial();
  }
  for (const auto& link : links) {
    if (!linkable(link, n)) continue;
    const std::size_t k = link.size();
    // Two numbers make a segment, more a closed polygon.
    const std::size_t rods = k == 2 ? 1 : k;
    for (std::size_t i = 0; i < rods; ++i) {
      // The index wraps round, so {1, 2, 3} gives rods 1-2, 2-3 and 3-1, while {1, 2} stops after
      // 1-2.
      const int a = link[i], b = link[(i + 1) % k];
      Object3D& rod = scene.add(Shape3D::Cylinder, linkbase + 10000 * a + b);
      rod.size = QVector3D(rodwidth, 0, rodwidth);
      rod.material = redmaterial();
    }
  }
  // Places everything added so far, so the first build and later moves share one set of placement
  // rules.
  setsticksize(scene, v, target, look);

  // The axis rods meet at the corner (minx2, maxy2, minz2).
  const float thin = float(v.def_size * 0.2);
  auto axis = [&](double x, double y, double z, double length, QVector3D rotation) {
    Object3D& o = scene.add(Shape3D::Cylinder, 0);
    o.position = v.toscene(x, y, z);
    o.size = QVector3D(thin, float(length / r), thin);
    o.rotation = rotation;
    o.material = blackmaterial();
  };
  // An unrotated cylinder lies along scene y, which is data z. The x rod is therefore turned 90
  // degrees about z, the y rod 90 degrees about x, and the z rod not at all.
  axis((v.minx2 + v.maxx2) / 2, v.maxy2, v.minz2, v.maxx2 - v.minx2, {0, 0, 90});
  axis(v.minx2, (v.miny2 + v.maxy2) / 2, v.minz2, v.maxy2 - v.miny2, {90, 0, 0});
  axis(v.minx2, v.maxy2, (v.minz2 + v.maxz2) / 2, v.maxz2 - v.minz2, {});
  scene.camera.target = QVector3D(0, 0, 0);
  return v;
}

void setsticksize(Scene3D& scene, const View& view, const TarrayD& target, const Look& look)
{
  const int n = view.n;
  for (std::size_t k = 0; k < scene.size(); ++k) {
    Object3D& o = scene[k];
    // A negative tag covers both the rod and the arrowhead of a landmark. Switched-off vectors are
    // hidden rather than removed, so they can come back without a new build.
    if (o.tag < 0 && -o.tag <= n && (o.kind == Shape3D::Cylinder || o.kind == Shape3D::Cone)) {
      const int p = -o.tag;
      const double a[3] = {view.vecx[std::size_t(p)], view.vecy[std::size_t(p)], view.vecz[std::size_t(p)]};
      double b[3];
      coords(target, p, b);
      placerod(o, view, a, b, o.kind == Shape3D::Cylinder, look.vectors);
    } else if (o.kind == Shape3D::Cylinder && o.tag > linkbase) {
      // Undoes the tag: 130012 gives a = 3 and b = 12. The remainder works without subtracting
      // linkbase because linkbase is a multiple of 10000.
      const int a = (o.tag - linkbase) / 10000, b = o.tag % 10000;
      if (a < 1 || a > n || b < 1 || b > n) continue;
      double ta[3], tb[3];
      coords(target, a, ta);
      coords(target, b, tb);
      placerod(o, view, ta, tb, true, look.links);
    } else if (o.kind == Shape3D::Sphere && o.tag >= 1 && o.tag <= n) {
      double t[3];
      coords(target, o.tag, t);
      o.position = view.toscene(t[0], t[1], t[2]);
    }
  }
}

TarrayD componenttarget(const TarrayD& mean, const pca::Result& pc, int c, double score, bool eigscale)
{
  const int N = pc.N;
  // c is compared with K before d is indexed. With a mean of 10, a score of 0.1, an eigenvalue of
  // 4 and a vector entry of 0.5, the scaled coordinate is 10 + 0.1 x 2 x 0.5 = 10.1.
  const double f = !eigscale ? 1 : c <= pc.K && pc.d[std::size_t(c)] > 0 ? std::sqrt(pca::eigenvalue(pc, c)) : 0;
  TarrayD t = mean;
  t.resize(std::size_t(N) + 1, 0);
  // A component outside 1..K leaves the mean configuration as the target.
  if (c >= 1 && c <= pc.K)
    for (int j = 1; j <= N; ++j) t[std::size_t(j)] += score * f * pc.V[std::size_t(j)][std::size_t(c)];
  return t;
}

void setspheresize(Scene3D& scene)
{
  for (std::size_t k = 0; k < scene.size(); ++k)
    if (scene[k].kind == Shape3D::Sphere) scene[k].size = QVector3D(0.05f, 0.05f, 0.05f);
}

void setcamera(Scene3D& scene, double azimuth, double elevation, double zoom)
{
  // The box centre maps to the scene origin, so aiming there keeps the landmarks centred at any
  // angle.
  scene.camera.position = plot3dcamera(azimuth, elevation, zoom);
  scene.camera.target = QVector3D(0, 0, 0);
  scene.camera.angleofview = 45;
}

void setlight(Scene3D& scene, double elevation) { scene.light.rotation = plot3dlight(elevation); }

} // namespace landscene3d
