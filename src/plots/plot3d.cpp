/*
 * Builds the scene of a 3D scatter plot and adjusts it afterwards without rebuilding. plot3dpoints
 * turns the selection into point arrays, and plotpoints fills the scene from them and returns the
 * frame that maps data to scene units. The later calls find objects by shape and tag: symbols of
 * point i carry i, or i + ovaltag for ovals, its stick carries -i, connecting lines carry linetag,
 * and the box and texts carry 0. Resizing needs the same points and frame the scene was built
 * with, because the tags index those arrays.
 */
#include "plots/plot3d.h"

#include <algorithm>
#include <cmath>

#include "graphics/grbasics.h"
#include "numerics/numbers.h"

using namespace plot3dtags;

// Returns an empty text on success and the refusal otherwise. Three rows of six columns give up to
// six points, two per row; four columns give one point per row with the fourth value as its size.
QString plot3dpoints(const Tmyarray& arr, Plot3dPoints& pts)
{
  pts = Plot3dPoints();
  const int m = arr.numcolumns;
  if (arr.numrows < 2 || m < 3 || (m % 3 != 0 && m != 4))
    return QStringLiteral("Need at least 2 rows, and either a multiple of 3 or exactly 4 columns");
  pts.hasbubble = m == 4;
  const int perrow = pts.hasbubble ? 1 : m / 3;
  // One more than the number of points, for the filler at index 0 that lets point i sit at index
  // i.
  const std::size_t most = std::size_t(arr.numrows) * std::size_t(perrow) + 1;
  pts.vecx.assign(1, 0);
  pts.vecy.assign(1, 0);
  pts.vecz.assign(1, 0);
  pts.vecbub.assign(1, 0);
  pts.colors.assign(1, 0);
  pts.vecx.reserve(most);
  pts.vecy.reserve(most);
  pts.vecz.reserve(most);
  pts.colors.reserve(most);
  for (int i = 1; i <= arr.numrows; ++i) {
    const TarrayD& row = arr.arr[std::size_t(i)];
    for (int j = 0; j < perrow; ++j) {
      const double x = row[std::size_t(3 * j + 1)], y = row[std::size_t(3 * j + 2)], z = row[std::size_t(3 * j + 3)];
      // A gap drops this triple alone; other triples in the same row still count. Points are
      // therefore numbered by what was kept, not by row.
      if (ismissing(x) || ismissing(y) || ismissing(z)) continue;
      if (pts.hasbubble && ismissing(row[4])) continue;
      pts.vecx.push_back(x);
      pts.vecy.push_back(y);
      pts.vecz.push_back(z);
      if (pts.hasbubble) pts.vecbub.push_back(row[4]);
      // Row colours count from 1 and row symbols from 0, hence the different tests. Rows without
      // an entry are drawn as black dots. The symbols list in pts also counts from 0, unlike the
      // coordinate arrays.
      pts.colors.push_back(std::size_t(i) < arr.rowcolors.size() ? arr.rowcolors[std::size_t(i)] : 0xff000000u);
      pts.symbols << (i - 1 < arr.rowsymbols.size() ? arr.rowsymbols[i - 1] : QStringLiteral("Dot"));
    }
  }
  pts.num = int(pts.vecx.size()) - 1;
  if (pts.num == 0) return QStringLiteral("No complete points in the selection");
  // Guards the tag scheme, which gives point i the tags i and -i.
  if (pts.num >= ovaltag) return QStringLiteral("Too many points (at most 999999)");
  // The axis titles come from the first triple, even when the rows hold several.
  for (int c = 0; c < 3; ++c) pts.colnames << (c < arr.colnames.size() ? arr.colnames[c] : QString());
  return {};
}

// The centre of the data goes to the origin. Data z runs along negative scene y, so higher values
// have smaller scene y, and data y becomes scene z.
QVector3D Plot3dFrame::toscene(double x, double y, double z) const
{
  return QVector3D(float((x - cx) / R), float((cz - z) / R), float((y - cy) / R));
}

// The longest axis spans 2R and asks for 12 marks, shorter ones for proportionally fewer. A span
// of R / 10 would truncate to 0, so at least one is asked for.
int tickmarks(double range, double R) { return std::max(1, int(std::trunc(range * 6 / R))); }

// Bubble sizes run from 0.02 s for the smallest value to 0.12 s for the largest, so the smallest
// point stays visible; equal values all get 0.07 s. The index i must lie in 1 to pts.num when
// there are bubbles.
double plot3dbasesize(const Plot3dPoints& pts, const Plot3dFrame& f, int i, double s)
{
  if (!pts.hasbubble) return Plot3dFrame::def_size * s;
  const double span = f.maxw - f.minw;
  // Equal bubble values: all at the middle size.
  const double t = span > 1e-12 * std::max(std::abs(f.maxw), std::abs(f.minw)) ? (pts.vecbub[std::size_t(i)] - f.minw) / span : 0.5;
  return (t + 0.2) * 0.1 * s;
}

void setspheresize(Scene3D& scene, const Plot3dPoints& pts, const Plot3dFrame& f, double s)
{
  for (std::size_t k = 0; k < scene.size(); ++k) {
    Object3D& o = scene[k];
    // Ovals must be caught first: their tags also pass the test for tags of at least 1, and used
    // unshifted they would index past the points.
    if (o.kind == Shape3D::Sphere && o.tag > ovaltag - 1) {
      const double b = plot3dbasesize(pts, f, o.tag - ovaltag, s);
      o.size = QVector3D(float(0.7 * b), float(1.2 * b), float(0.7 * b));
    } else if ((o.kind == Shape3D::Sphere || o.kind == Shape3D::Cube || o.kind == Shape3D::Cone) && o.tag >= 1) {
      const float b = float(plot3dbasesize(pts, f, o.tag, s));
      // A symbol made of several cylinders shares one tag, so all its parts are resized together.
      o.size = QVector3D(b, b, b);
    } else if (o.kind == Shape3D::Cylinder && o.tag >= 1 && o.tag < ovaltag) {
      const double b = plot3dbasesize(pts, f, o.tag, s);
      o.size = QVector3D(float(0.5 * b), float(1.1 * b), float(0.5 * b));
    }
  }
}

// Changes the thickness and leaves the y size alone, since that is the stick's height from the
// floor to its point. Bars are as thick as the point's base size and follow s; plain sticks keep a
// fixed width.
void setsticksize(Scene3D& scene, const Plot3dPoints& pts, const Plot3dFrame& f, double s, bool bars)
{
  for (std::size_t k = 0; k < scene.size(); ++k) {
    Object3D& o = scene[k];
    if (o.kind != Shape3D::Cylinder || o.tag >= 0) continue;
    const float w = float(bars ? plot3dbasesize(pts, f, -o.tag, s) : Plot3dFrame::def_size * 0.2);
    o.size.setX(w);
    o.size.setZ(w);
  }
}

namespace {

// Tells the symbols of points from sticks, box edges and texts. Spheres take any positive tag
// because ovals lie above ovaltag, whereas cylinders are bounded by it.
bool issolid(const Object3D& o)
{
  switch (o.kind) {
  case Shape3D::Sphere:
  case Shape3D::Cube:
  case Shape3D::Cone: return o.tag >= 1;
  case Shape3D::Cylinder: return o.tag >= 1 && o.tag < ovaltag;
  default: return false;
  }
}

// Degenerate axes (all points at one value) get the half-width of the others, or of the data's
// magnitude when every axis is degenerate, so that the scale never divides by zero.
void widen(double& lo, double& hi, double c, double half)
{
  if (hi - lo <= 0) {
    lo = c - half;
    hi = c + half;
  }
}

}  // namespace

// Type 0 shows symbols alone, type 2 sticks alone, and any other type both. Visibility is all that
// changes, so switching keeps sizes and positions.
void setplot3dtype(Scene3D& scene, int type)
{
  for (std::size_t k = 0; k < scene.size(); ++k) {
    Object3D& o = scene[k];
    if (o.kind == Shape3D::Cylinder && o.tag < 0) o.visible = type != 0;
    else if (issolid(o)) o.visible = type != 2;
  }
}

void setplot3dlines(Scene3D& scene, bool on)
{
  for (Object3D* o : scene.find(Shape3D::Cylinder, linetag)) o->visible = on;
}

// Clears the scene and rebuilds it around the points. Sticks and connecting lines are created
// hidden, so that setplot3dtype and setplot3dlines can show them later without another build.
Plot3dFrame plotpoints(Scene3D& scene, const Plot3dPoints& pts, double s)
{
  scene.clear();
  Plot3dFrame f;
  const double def_size = Plot3dFrame::def_size;
  double minx = 2147483647, maxx = -2147483647, miny = minx, maxy = maxx, minz = minx, maxz = maxx;
  for (int i = 1; i <= pts.num; ++i) {
    const std::size_t k = std::size_t(i);
    minx = std::min(minx, pts.vecx[k]);
    maxx = std::max(maxx, pts.vecx[k]);
    miny = std::min(miny, pts.vecy[k]);
    maxy = std::max(maxy, pts.vecy[k]);
    minz = std::min(minz, pts.vecz[k]);
    maxz = std::max(maxz, pts.vecz[k]);
  }
  if (pts.num == 0) minx = maxx = miny = maxy = minz = maxz = 0;
  f.cx = (minx + maxx) / 2;
  f.cy = (miny + maxy) / 2;
  f.cz = (minz + maxz) / 2;
  // The box is 10 percent longer than the data, shared between both ends: values from 0 to 10 give
  // -0.5 to 10.5.
  f.minx2 = f.cx - (maxx - minx) * 1.1 / 2;
  f.maxx2 = f.cx + (maxx - minx) * 1.1 / 2;
  f.miny2 = f.cy - (maxy - miny) * 1.1 / 2;
  f.maxy2 = f.cy + (maxy - miny) * 1.1 / 2;
  f.minz2 = f.cz - (maxz - minz) * 1.1 / 2;
  f.maxz2 = f.cz + (maxz - minz) * 1.1 / 2;
  // R is the largest half-width, and all three axes are divided by it. The longest axis thus runs
  // from -1 to 1 in the scene and the data keep their proportions.
  f.R = std::max({std::abs(f.minx2 - f.cx), std::abs(f.maxx2 - f.cx), std::abs(f.miny2 - f.cy), std::abs(f.maxy2 - f.cy),
                  std::abs(f.minz2 - f.cz), std::abs(f.maxz2 - f.cz)});
  const double magnitude = std::max({std::abs(f.cx), std::abs(f.cy), std::abs(f.cz)});
  // A spread lost in rounding counts as none. Points all at (3, 4, 5) give R = 0.5 and an x range
  // of 2.5 to 3.5; points all at the origin give R = 1.
  if (!(f.R > 1e-12 * magnitude) || f.R == 0) f.R = magnitude > 0 ? 0.1 * magnitude : 1;
  // This has to follow the choice of R, which serves as the half-width of any axis without extent.
  widen(f.minx2, f.maxx2, f.cx, f.R);
  widen(f.miny2, f.maxy2, f.cy, f.R);
  widen(f.minz2, f.maxz2, f.cz, f.R);
  if (pts.hasbubble) {
    f.minw = 2147483647;
    f.maxw = -2147483647;
    for (int i = 1; i <= pts.num; ++i) {
      f.minw = std::min(f.minw, pts.vecbub[std::size_t(i)]);
      f.maxw = std::max(f.maxw, pts.vecbub[std::size_t(i)]);
    }
  }
  const double R = f.R;
  const float floor = float(f.floor());

  for (int i = 1; i <= pts.num; ++i) {
    const std::size_t k = std::size_t(i);
    const double x = pts.vecx[k], y = pts.vecy[k], z = pts.vecz[k];
    const QColor col = QColor::fromRgba(pts.colors[k]);
    // The ambient colour is half the point's own, so the shaded side keeps its hue.
    const QColor ambient(col.red() / 2, col.green() / 2, col.blue() / 2, 0);
    const Material3DP material = Material3D::lit(col, ambient);
    const QVector3D at = f.toscene(x, y, z);
    auto solid = [&](Shape3D kind, int tag, QVector3D rotation) {
      Object3D& o = scene.add(kind, tag);
      o.position = at;
      o.rotation = rotation;
      o.material = material;
    };
    // An unknown or absent symbol name adds no solid, but the point still gets its stick and line.
    const QString sym = pts.symbols.value(i - 1);
    if (sym == "Dot" || sym == "O") solid(Shape3D::Sphere, i, {});
    else if (sym == "Oval") solid(Shape3D::Sphere, i + ovaltag, {});
    else if (sym == "Square" || sym == "Fill square") solid(Shape3D::Cube, i, {});
    else if (sym == "Diamond" || sym == "Fill diamond") solid(Shape3D::Cube, i, {45, 0, 0});
    else if (sym == "Triangle" || sym == "Fill triang") solid(Shape3D::Cone, i, {});
    else if (sym == "Inv. triang" || sym == "Fill inv. tri") solid(Shape3D::Cone, i, {180, 0, 0});
    else if (sym == "Bar") solid(Shape3D::Cylinder, i, {});
    else if (sym == "Dash") solid(Shape3D::Cylinder, i, {90, 0, 0});
    else if (sym == "Plus") {
      // Crossed cylinders at one position form the symbol; both carry tag i, so hiding or resizing
      // the point reaches each of them.
      solid(Shape3D::Cylinder, i, {});
      solid(Shape3D::Cylinder, i, {0, 0, 90});
    } else if (sym == "X") {
      solid(Shape3D::Cylinder, i, {0, 0, -45});
      solid(Shape3D::Cylinder, i, {0, 0, 45});
    } else if (sym == "Star") {
      solid(Shape3D::Cylinder, i, {});
      solid(Shape3D::Cylinder, i, {0, 0, 90});
      solid(Shape3D::Cylinder, i, {0, 0, -45});
      solid(Shape3D::Cylinder, i, {0, 0, 45});
    }

    Object3D& stick = scene.add(Shape3D::Cylinder, -i);
    // The stick stands on the box floor and is placed by its middle. With cz = 5, R = 5.5, minz2 =
    // -0.5 and z = 10 its height is 10.5 / 5.5 = 1.91 and its middle 0.045, so it reaches from the
    // floor at 1 to the point at -0.91.
    stick.size.setY(float((z - f.minz2) / R));
    stick.position = QVector3D(at.x(), float(((f.cz - z) + (f.cz - f.minz2)) / 2 / R), at.z());
    stick.material = material;
    stick.visible = false;

    // Each point is joined to the one before it in list order, so rows with several triples are
    // joined within the row first. The line takes the later point's colour.
    if (i > 1) {
      const double dx = x - pts.vecx[k - 1], dy = y - pts.vecy[k - 1], dz = z - pts.vecz[k - 1];
      const double L = std::sqrt(dx * dx + dy * dy + dz * dz);
      Object3D& line = scene.add(Shape3D::Cylinder, linetag);
      line.size = QVector3D(float(def_size * 0.2), float(L / R), float(def_size * 0.2));
      line.position = f.toscene(x - dx / 2, y - dy / 2, z - dz / 2);
      // Coinciding points have no direction, and dividing by L would fail. The clamp keeps a
      // quotient that rounds past 1 from making acos return NaN.
      if (L > 0)
        line.rotation = QVector3D(float(-std::acos(std::clamp(dz / L, -1.0, 1.0)) * 180 / M_PI),
                                  float(90 - std::atan2(dy, dx) * 180 / M_PI), 0);
      line.material = material;
      line.visible = false;
    }
  }
  // Sizes are set once all symbols and sticks exist, through the same functions that serve later
  // changes.
  setspheresize(scene, pts, f, s);
  setsticksize(scene, pts, f, s, false);

  // The open box.
  const Material3DP black = Material3D::lit(Qt::black, QColor(0, 0, 0, 0));
  const float thin = float(def_size * 0.2);
  auto cylinder = [&](QVector3D at, float length, QVector3D rotation) {
    Object3D& o = scene.add(Shape3D::Cylinder, 0);
    o.position = at;
    o.size = QVector3D(thin, length, thin);
    o.rotation = rotation;
    o.material = black;
  };
  const float lx = float((f.maxx2 - f.minx2) / R), ly = float((f.maxy2 - f.miny2) / R), lz = float((f.maxz2 - f.minz2) / R);
  const float front = float((f.miny2 - f.cy) / R), back = float((f.maxy2 - f.cy) / R);
  const float left = float((f.minx2 - f.cx) / R), right = float((f.maxx2 - f.cx) / R);
  // Cylinders extend along y unrotated: a turn of 90 about z lays them along x, one about x along
  // scene z. Four edges on the floor and four uprights make the box.
  cylinder({0, floor, front}, lx, {0, 0, 90});
  cylinder({0, floor, back}, lx, {0, 0, 90});
  cylinder({left, floor, 0}, ly, {90, 0, 0});
  cylinder({right, floor, 0}, ly, {90, 0, 0});
  for (float cxr : {left, right})
    for (float czr : {front, back}) cylinder({cxr, float((f.cz - (f.minz2 + f.maxz2) / 2) / R), czr}, lz, {});

  // Axes: ticks, labels and titles.
  const Material3DP textMaterial = Material3D::unlit(Qt::black);
  const float ds = float(def_size);
  auto text = [&](const QString& t, QVector3D at, QVector3D rotation, bool centred) {
    Object3D& o = scene.add(Shape3D::Text, 0);
    o.text = t;
    o.position = at;
    o.rotation = rotation;
    o.size = QVector3D(100, 10, 0);
    o.scale = QVector3D(ds * 0.23f, ds * 0.23f, ds * 0.23f);
    o.material = textMaterial;
    o.centred = centred;
  };
  auto mark = [&](QVector3D at, QVector3D rotation) {
    Object3D& o = scene.add(Shape3D::Cylinder, 0);
    o.position = at;
    o.size = QVector3D(thin, ds, thin);
    o.rotation = rotation;
    o.material = black;
  };
  for (int axis = 0; axis < 3; ++axis) {
    const double lo = axis == 0 ? f.minx2 : axis == 1 ? f.miny2 : f.minz2;
    const double hi = axis == 0 ? f.maxx2 : axis == 1 ? f.maxy2 : f.maxz2;
    double first = 0, step = 0, last = 0;
    int fail = 0, decimals = 0;
    bool exponent = false;
    grticks(lo, hi, tickmarks(hi - lo, R), first, step, last, fail, decimals, exponent);
    // No ticks could be made: the axis shows its title only.
    if (!fail) {
      // A zero step would divide by zero in the next line.
      if (step == 0) step = 1;
      // The small addend saves the last tick from rounding: 0.3 / 0.1 comes out just below 3 and
      // would otherwise lose the tick at 0.3.
      const int count = int(std::floor((last - first) / step + 1e-9)) + 1;
      // Five digits, or as many more as a narrow range far from zero needs to tell its ticks apart.
      const int digits = std::max(5, grtickdigits(grtickrange(first, step, last, lo, hi), step));
      for (int n = 0; n < std::min(count, 1000); ++n) {
        // Multiplying from the first tick avoids the error that repeated adding would build up.
        const double v = grtickvalue(first + n * step, step);
        const QString label = QString::fromStdString(formatresult(v, digits));
        // Ticks exactly on the ends of the box are left out.
        if (axis == 0 && v > lo && v < hi) {
          const float X = float((v - f.cx) / R);
          text(label, {X, floor, front - 13 * ds}, {0, 90, 90}, false);
          mark({X, floor, front - 0.5f * ds}, {90, 0, 0});
        } else if (axis == 1 && v > lo && v < hi) {
          const float Z = float((v - f.cy) / R);
          text(label, {right + 13 * ds, floor, Z}, {-90, 0, 0}, false);
          // The lowest z labels are held back until a full step above the floor, where the y
          // labels stand at the same distance to the right. With lo = -0.5 and a step of 2, the
          // label at 0 is dropped and 2 is the first.
          mark({right + 0.5f * ds, floor, Z}, {0, 0, 90});
        } else if (axis == 2 && v >= lo + step && v < hi) {
          const float Y = float((f.cz - v) / R);
          text(label, {right + 13 * ds, Y, back}, {}, false);
          mark({right + 0.5f * ds, Y, back}, {0, 0, 90});
        }
      }
    }
    const QString title = pts.colnames.value(axis);
    if (axis == 0) text(title, {0, floor, front - 10 * ds}, {-90, 0, 0}, true);
    else if (axis == 1) text(title, {right + 9 * ds, floor, 0}, {0, 90, 90}, true);
    else text(title, {right + 9 * ds, 0, back}, {0, 0, 90}, true);
  }
  // The origin is the middle of the box, because toscene subtracts the centre.
  scene.camera.target = QVector3D(0, 0, 0);
  return f;
}

// Places the camera on a sphere of radius 11 - zoom around the origin. Angles of 0 look from the
// low x side, at (-11, 0, 0) without zoom. Raising the elevation makes y negative, which is upward
// here: 30 degrees at zoom 1 gives y = -5.
QVector3D plot3dcamera(double azimuth, double elevation, double zoom)
{
  const double d = 11 - zoom, e = elevation * M_PI / 180, p = azimuth * M_PI / 180;
  return QVector3D(float(-d * std::cos(e) * std::cos(p)), float(-d * std::sin(e)), float(d * std::cos(e) * std::sin(p)));
}

// Gives rotation angles in degrees, not a position: an elevation of 30 becomes a turn of 120 about
// x.
QVector3D plot3dlight(double elevation) { return QVector3D(float(elevation + 90), 180, 0); }
