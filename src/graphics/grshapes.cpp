/*
 * Stores and paints the grid, the legend, arcs, pie sectors, ellipses and colour circles. The
 * gradd functions put a shape into a grobject in graph units, giving the shared fields a different
 * meaning for each shape type; the grdraw functions later fetch it by index, drop it if it lies
 * outside the viewport, convert it to pixels and paint it. When grc->svg or grc->pdf is set, the
 * same geometry is written to those exports as well. Runs of very thin sectors are found by
 * grsectorrun and painted as one wedge by grdrawsectorrun. Painting changes the shared canvas
 * state, so the drawing functions put dash and thickness back to solid and 1.
 */
#include "graphics/grshapes.h"

#include "graphics/grbasics.h"
#include "graphics/grexport.h"
#include "numerics/betaquantile.h"
#include "graphics/grtext.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

QString num(double v) { return grnum(v); }

// Numbers and words joined by single blanks.
QString words(std::initializer_list<QString> parts)
{
  // Parts are joined without checking for blanks inside them, so an operator such as "c " that
  // already ends in a blank lets the next call's result be appended directly.
  QString s;
  for (const QString& p : parts) {
    if (!s.isEmpty()) s += QLatin1Char(' ');
    s += p;
  }
  return s;
}

// The index counts from 0 and is not checked here. The reference is to the stored object itself,
// not to a copy.
const grobject& objectat(grcontextP grc, int index) { return *grc->grobjects[static_cast<std::size_t>(index)]; }

// Replaces the top byte and keeps the colour bytes: 0xFF808080 with alpha 64 becomes 0x40808080.
// The alpha has to lie in 0..255.
TAlphaColor withalpha(TAlphaColor c, unsigned alpha) { return (c & 0x00FFFFFFu) | (alpha << 24); }

// The whole numbers i of one grid direction and the unit 10^e they are multiplied with.
void gridrange(double start, double end, bool vertical, int& first, int& last, double& unit)
{
  // Each end is held as a mantissa and a power of ten. The steps below change both together, so
  // that a and b can be compared and counted in the same unit.
  double a, b;
  int ea, eb;
  grmantissa(start, a, ea);
  grmantissa(end, b, eb);
  // Zero has the exponent of the other end, so that 0 .. 1e-300 is divided as 0 .. 1 is.
  if (start == 0) ea = eb;
  if (end == 0) eb = ea;
  // The end with the smaller exponent is raised to the larger one, its mantissa shrinking by ten
  // each time, so the value it stands for stays the same.
  while (ea < eb) {
    a *= 0.1;
    ++ea;
  }
  while (eb < ea) {
    b *= 0.1;
    ++eb;
  }
  // The unit is made ten times finer until the range spans at least two of them. For 0 to 1, a and
  // b go from 0 and 1 to 0 and 10 while e drops to -1, which gives vertical lines at 0.1, 0.2 up
  // to 1.
  int e = ea;
  // A degenerate range would never widen; the pass refuses such viewports anyway.
  for (int guard = 0; b - a < 2 && guard < 40; ++guard) {
    a *= 10;
    b *= 10;
    --e;
  }
  // std::trunc cuts towards zero, which is the wrong way for negative numbers, so they are moved
  // down by one first. With a = -2.5 the first line is trunc(-2.5 - 1 + 1) = -2, and with b = -2.5
  // the last one is trunc(-3.5) = -3.
  if (a < 0) a -= 1;
  if (b < 0) b -= 1;
  if (!vertical && std::trunc(b) == end) b -= 1;
  // A range too narrow for its magnitude (1 to 1 + 1e-15) has no grid lines to draw.
  if (!(std::fabs(a) < 1e9 && std::fabs(b) < 1e9)) {
    // A first above last makes the loops in grgrid run zero times. The negated test also sends NaN
    // here, which must not reach the casts to int below.
    first = 1;
    last = 0;
    unit = 1;
    return;
  }
  first = static_cast<int>(std::trunc(a + 1));
  last = static_cast<int>(std::trunc(b));
  unit = grtimes10(1, e);
}

} // namespace

// Draws the vertical lines, then the horizontal ones, inside margins of 60 pixels at the sides and
// 70 at top and bottom. Each line goes to the canvas and, if switched on, to SVG and PDF. A polar
// grid is not drawn here.
void grgrid(grcontextP grc, GrCanvas& canvas)
{
  if (grc->polargrid) return;
  const double W = canvas.width(), H = canvas.height();
  canvas.strokeColor = 0xFF808080u;
  canvas.dash = TStrokeDash::Dash;
  canvas.thickness = 1;
  // The q here and the Q at the end save and restore the PDF graphics state, so the dash pattern,
  // width and grey set for the grid do not carry over to what is written next. The two must stay
  // paired.
  if (grc->pdf) grpdfop(grc, QStringLiteral("q "));
  auto svgline = [&](double x1, double y1, double x2, double y2) {
    grsvgline(grc, grsvgelement("line", {{"x1", num(x1)}, {"y1", num(y1)}, {"x2", num(x2)}, {"y2", num(y2)},
                                         {"stroke-width", "0.75"}, {"stroke", "gray"}, {"stroke-dasharray", "5,5"}})
                       .replace(QStringLiteral("\"/>"), QStringLiteral("\" />")));
  };
  auto pdfline = [&](double x1, double y1, double x2, double y2) {
    grpdfop(grc, QStringLiteral("[5] 0 d 0.75 w 0.5 0.5 0.5 RG ") + words({num(x1), num(y1), "m", num(x2), num(y2), "l S "}));
  };
  int first, last;
  double unit;
  gridrange(grc->xscalestart, grc->xscaleend, true, first, last, unit);
  for (int i = first; i <= last; ++i) {
    const double x = grpixels(i * unit, grc->xscalestart, grc->scalex) + 60;
    canvas.drawLine(x, 70, x, H - 70);
    if (grc->svg) svgline(x, 70, x, H - 70);
    if (grc->pdf) pdfline(x, H - 70, x, 70);
  }
  gridrange(grc->yscalestart, grc->yscaleend, false, first, last, unit);
  for (int i = first; i <= last; ++i) {
    // Pixels are counted upwards from the lower end of the scale. The canvas and SVG have y
    // running down and need H - py - 70, while PDF has y running up and takes py + 70 as it is.
    const double py = grpixels(i * unit, grc->yscalestart, grc->scaley);
    canvas.drawLine(60, H - py - 70, W - 60, H - py - 70);
    if (grc->svg) svgline(60, H - py - 70, W - 60, H - py - 70);
    if (grc->pdf) pdfline(60, py + 70, W - 60, py + 70);
  }
  if (grc->pdf) grpdfop(grc, QStringLiteral("Q "));
  canvas.dash = TStrokeDash::Solid;
}

// Lays the entries out in columns of four, first shrinking the font until the names fit, then
// drawing a colour bar and a name for each. Returns false as soon as going reports a stop, and
// true when all entries are drawn; on both ways out the font and the line thickness are put back.
// An empty going means the work is never interrupted.
bool grlegend(grcontextP grc, GrCanvas& canvas, const std::function<bool()>& going)
{
  const int W = canvas.width(), H = canvas.height();
  const int n = static_cast<int>(grc->legendstringlist.size());
  canvas.thickness = 5;
  canvas.dash = TStrokeDash::Solid;
  // A narrow bitmap must not push the columns leftwards off the picture.
  const double cw = n > 4 ? std::max(0, W - 180) / static_cast<double>(n / 4) : 0;
  // Entries count from 1, and the integer division picks the column. With 8 entries on a bitmap
  // 780 wide, cw is 600 / 2 = 300, so entry 5 opens the second column at x = 360.
  const auto entryx = [cw](int i) { return ((i - 1) / 4) * cw + 60; };
  // Entries that would run past the right edge are drawn smaller, all alike, so that every name
  // stands whole on the bitmap rather than cut.
  const float F = grc->fontsize;
  // The size starts as an exact copy of F, so comparing the two with != later tells reliably
  // whether the canvas font was changed and has to be restored.
  float size = F;
  for (int pass = 0; pass < 8 && size > 1; ++pass) {
    double worst = 0;
    for (int i = 1; i <= n; ++i) {
      if (going && i % 256 == 0 && !going()) {
        if (size != F) canvas.setFont(grc->font, F);
        canvas.thickness = 1;
        return false;
      }
      // The name starts 15 pixels right of the entry, as in the drawing loop below, and 2 pixels
      // stay free at the edge. Both places must use the same offset. A column with no room left is
      // ignored, since no font size could make it fit.
      const double room = W - (entryx(i) + 15) - 2;
      if (room > 0) worst = std::max(worst, canvas.textWidth(grc->legendstringlist[i - 1]) / room);
    }
    if (worst <= 1) break;
    // The size is divided by the worst overrun and cut to a tenth: 12 with a ratio of 1.25 gives
    // 9.6. A ratio of 1.02 gives 11.7, which still rounds to 12, so the next line forces it down
    // to 11 and the pass makes progress. It does not go below 1.
    float next = std::max(1.0f, static_cast<float>(std::floor(size / worst * 10) / 10));
    if (std::lround(next) >= std::lround(size)) next = std::max(1.0f, static_cast<float>(std::lround(size) - 1));
    size = next;
    canvas.setFont(grc->font, size);
  }
  for (int i = 1; i <= n; ++i) {
    if (going && i % 256 == 0 && !going()) {
      if (size != F) canvas.setFont(grc->font, F);
      canvas.thickness = 1;
      return false;
    }
    const double x = entryx(i);
    // The row within the column is the remainder by four, 12 pixels apart, so y takes the values
    // 10, 22, 34 and 46.
    const double y = ((i - 1) % 4) * 12 + 10;
    // Colours are stored from index 1 while the names are stored from 0, hence i here and i - 1
    // for the text. An entry without a colour is drawn in opaque black.
    const TAlphaColor c = static_cast<std::size_t>(i) < grc->legendcolors.size() ? grc->legendcolors[static_cast<std::size_t>(i)] : 0xFF000000u;
    canvas.strokeColor = c;
    canvas.drawLine(x, y + 6, x + 10, y + 6);
    if (grc->svg)
      grsvgline(grc, grsvgelement("line", {{"x1", num(x)}, {"y1", num(y + 6)}, {"x2", num(x + 10)}, {"y2", num(y + 6)},
                                           {"stroke-width", "5"}, {"stroke", grsvgcolor(c)}}));
    if (grc->pdf)
      grpdfop(grc, words({grpdfcolor(c), "RG 5 w", num(x), num(H - y - 6), "m", num(x + 10), num(H - y - 6), "l S "}));
    const QString& text = grc->legendstringlist[i - 1];
    const double tw = canvas.textWidth(text), th = canvas.textHeight(text);
    canvas.fillColor = 0xFF000000u;
    // The box is centred on the height of the colour bar at y + 6, so the name stays level with it
    // when the font has been made smaller.
    canvas.fillText(QRectF(x + 15, y + 6 - th / 2, tw, th), text);
    if (grc->svg)
      grsvgline(grc, QStringLiteral("<text x=\"") + num(x + 15) + QStringLiteral("\" y=\"") + num(y + 10) +
                         QStringLiteral("\" font-size=\"") + grnumf(size) +
                         QStringLiteral("\" text-anchor=\"start\" fill=\"black\" font-family=\"") + grsvgfontfamily(grc) + QStringLiteral("\">") +
                         grxmlescape(text) + QStringLiteral("</text>"));
    if (grc->pdf) grpdftext(grc, text, x + 15, H - y - 10, 0xFF000000u, size);
  }
  if (size != F) canvas.setFont(grc->font, F);
  canvas.thickness = 1;
  return true;
}

// Arcs and sectors.

void graddsector(grcontextP grc, double a1, double a2, double value, double offx, double offy, int tag,
                 TAlphaColor color, TStrokeDash style, bool sqrtradius, bool label)
{
  // With sqrtradius the area of the sector grows with the value instead of its radius: a value of
  // 4 gets radius 2, four times the area of a value of 1. The value must then not be negative.
  const double f = sqrtradius ? std::sqrt(value) : value;
  grobject& o = gradd(grc, otype::Sector);
  // The box is kept centred on the origin and the shift of an exploded sector goes separately into
  // x1r and y1r. grsectorrun relies on this, comparing the boxes for equality and the shifts with
  // a tolerance.
  o.x1 = o.y1 = -f;
  o.x2 = o.y2 = f;
  o.r = f;
  o.a1 = a1;
  o.a2 = a2;
  o.x1r = offx;
  o.y1r = offy;
  o.tag = tag;
  o.Color = color;
  o.style = style;
  // Whole numbers beyond the 64-bit range are written in exponent form.
  o.text = std::fabs(value) < 9e18 ? QString::number(static_cast<long long>(std::trunc(value)))
           : std::isfinite(value)  ? QString::number(std::trunc(value), 'g', 15)
                                   : QString();
  if (label && f > 0) {
    // Dividing the sum of two angles in degrees by 360 and multiplying by pi gives their mean in
    // radians: 0 and 90 lead to pi / 4. The label sits there at 80 percent of the radius.
    const double m = (a1 + a2) * M_PI / 360;
    graddtextcenter(grc, 0.8 * f * std::cos(m), 0.8 * f * std::sin(m), 2, 0xFF000000u, o.text, true);
  }
}

// Gives the four control points of one cubic Bezier curve for an arc of the ellipse in the box x,
// y, w, h, with angles in degrees. The inner points lie on the tangents at the two ends. One curve
// follows the arc closely for small sweeps only, so pdfarcpath splits longer ones.
void grarcbezier(double x, double y, double w, double h, double start, double sweep, double& p0x, double& p0y,
                 double& p1x, double& p1y, double& p2x, double& p2y, double& p3x, double& p3y)
{
  const double d = M_PI / 180;
  const double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
  const double s = start * d, e = (start + sweep) * d, sw = sweep * d;
  p0x = cx + rx * std::cos(s);
  p0y = cy - ry * std::sin(s);
  p3x = cx + rx * std::cos(e);
  p3y = cy - ry * std::sin(e);
  const double t = std::tan(sw / 2);
  // This is the length of the tangent handles in terms of the ellipse's derivative. For small
  // sweeps the root is close to 2 and k is about sw / 3; for 90 degrees it is (sqrt(7) - 1) / 3,
  // about 0.549.
  const double k = std::sin(sw) * (std::sqrt(4 + 3 * t * t) - 1) / 3;
  p1x = p0x + k * (-rx * std::sin(s));
  p1y = p0y + k * (-ry * std::cos(s));
  p2x = p3x - k * (-rx * std::sin(e));
  p2y = p3y - k * (-ry * std::cos(e));
}

namespace {

// The Bezier segments of a PDF arc: the first point and the curve operators.
QString pdfarcpath(double x, double y, double w, double h, double start, double sweep, QString& first)
{
  // Bezier pieces of at most 8 degrees; a sweep out of all measure gets one.
  const double pieces = std::fabs(sweep) / 8;
  // A sweep of 90 degrees gives 90 / 8 = 11.25, cut to 11 pieces of about 8.18 degrees. The limit
  // is tested before the cast, so a huge or NaN sweep never reaches the conversion to int.
  const int n = pieces < 1e6 ? std::max(1, static_cast<int>(pieces)) : 1;
  const double step = sweep / n;
  QString curves;
  double s = start;
  for (int k = 0; k < n; ++k) {
    double p0x, p0y, p1x, p1y, p2x, p2y, p3x, p3y;
    grarcbezier(x, y, w, h, s, step, p0x, p0y, p1x, p1y, p2x, p2y, p3x, p3y);
    // The starting point is handed back separately because the callers need different operators
    // after it: grpdfarc moves to it, while grpdfpie draws a line to it from the centre.
    if (k == 0) first = words({num(p0x), num(p0y)});
    curves += words({num(p1x), num(p1y), num(p2x), num(p2y), num(p3x), num(p3y), "c "});
    s += step;
  }
  return curves;
}

} // namespace

void grpdfarc(grcontextP grc, GrCanvas& canvas, double x, double y, double w, double h, double start, double sweep)
{
  QString first;
  const QString curves = pdfarcpath(x, y, w, h, start, sweep, first);
  grpdfop(grc, words({num(grc->penwidth), "w", grpdfcolor(canvas.strokeColor), "RG", first, "m", curves}) + QStringLiteral("S "));
}

void grpdfpie(grcontextP grc, GrCanvas& canvas, double ax, double ay, double x, double y, double w, double h,
              double start, double sweep)
{
  QString first;
  const QString curves = pdfarcpath(x, y, w, h, start, sweep, first);
  // The path runs from the centre to the start of the arc and along the curves; the operator b
  // then closes it, fills it and strokes it in black.
  grpdfop(grc, words({num(grc->penwidth), "w", grpdfcolor(canvas.fillColor), "rg 0 0 0 RG", num(ax), num(ay), "m", first,
                      "l", curves}) + QStringLiteral("b "));
}

void grdrawarc(grcontextP grc, int index, GrCanvas& canvas)
{
  // An arc keeps its angles in radians and is centred on the graph's origin, unlike a sector,
  // whose angles are in degrees.
  const grobject& o = objectat(grc, index);
  if (grbothoutside(grc, o.x1, o.y1, o.x2, o.y2)) return;
  canvas.strokeColor = o.Color;
  canvas.dash = o.style;
  canvas.thickness = grc->penwidth;
  double ox = 0, oy = 0;
  grtopixel(grc, ox, oy);
  // The radius is scaled with the x scale for both directions, so the arc stays part of a circle
  // in pixels even where the axes have different scales.
  const double R = o.r * grc->scalex;
  const double sweep = std::fabs(o.a2 - o.a1) * 180 / M_PI;
  QPainterPath path;
  const QRectF box(ox - R, oy - R, 2 * R, 2 * R);
  path.arcMoveTo(box, o.a1 * 180 / M_PI);
  path.arcTo(box, o.a1 * 180 / M_PI, sweep);
  canvas.strokePath(path);
  if (grc->svg) {
    // The end points are worked out by hand because an SVG arc is given by its ends. The flag
    // after the radii and rotation selects the longer way round from 180 degrees on, and the 0
    // after it makes the arc run counter-clockwise on the screen.
    const double sx = ox + R * std::cos(o.a1), sy = oy - R * std::sin(o.a1);
    const double ex = ox + R * std::cos(o.a2), ey = oy - R * std::sin(o.a2);
    grsvgline(grc, QStringLiteral("<path d=\"M ") + words({num(sx), num(sy), "A", num(R), num(R), "0",
                                                           sweep >= 180 ? "1" : "0", "0", num(ex), num(ey)}) +
                       QStringLiteral("\" fill=\"none\" stroke=\"") + grsvgcolor(canvas.strokeColor) +
                       QStringLiteral("\" stroke-width=\"") + num(grc->penwidth) + QStringLiteral("\"/>"));
  }
  // grarcbezier subtracts the sine, so in PDF's upward y its angles run clockwise. The arc is
  // therefore started at -a2 and swept forward to -a1: for 0 to 90 degrees it begins at the top
  // and ends at the right.
  if (grc->pdf) grpdfarc(grc, canvas, ox - R, canvas.height() - oy - R, 2 * R, 2 * R, -o.a2 * 180 / M_PI, sweep);
  canvas.dash = TStrokeDash::Solid;
  canvas.thickness = 1;
}

namespace {

// A sector's ellipse in pixels: centre and radii.
struct SectorBox {
  double cx, cy, rx, ry;
};

// Adds the sector's shift, converts two opposite corners to pixels and takes half their distances
// as radii, so unequal axis scales give an ellipse. On false the sector is outside the viewport
// and b is left unset.
bool sectorbox(grcontextP grc, const grobject& o, SectorBox& b)
{
  double c1x = o.x1 + o.x1r, c1y = o.y1 + o.y1r, c2x = o.x2 + o.x1r, c2y = o.y2 + o.y1r;
  if (grbothoutside(grc, c1x, c1y, c2x, c2y)) return false;
  grtopixel(grc, c1x, c1y);
  grtopixel(grc, c2x, c2y);
  b = {(c1x + c2x) / 2, (c1y + c2y) / 2, std::fabs(c2x - c1x) / 2, std::fabs(c2y - c1y) / 2};
  return true;
}

// The wedge from a1 through sweep degrees, filled with the fill colour and outlined.
void paintwedge(grcontextP grc, GrCanvas& canvas, const SectorBox& b, double a1, double sweep)
{
  canvas.strokeColor = 0xFF000000u;
  canvas.dash = TStrokeDash::Solid;
  canvas.thickness = grc->penwidth;
  QPainterPath path;
  path.moveTo(b.cx, b.cy);
  // arcTo first joins the current point to the start of the arc by a straight line, so beginning
  // at the centre yields one straight edge and closing the path the other.
  path.arcTo(QRectF(b.cx - b.rx, b.cy - b.ry, 2 * b.rx, 2 * b.ry), a1, sweep);
  path.closeSubpath();
  canvas.fillPath(path);
  canvas.strokePath(path);
}

void exportsector(grcontextP grc, const grobject& o, const SectorBox& b, TAlphaColor fill, GrCanvas& canvas)
{
  const double cx = b.cx, cy = b.cy, rx = b.rx, ry = b.ry;
  const double sweep = std::fabs(o.a2 - o.a1);
  if (grc->svg) {
    const double d = M_PI / 180;
    const double sx = cx + rx * std::cos(o.a1 * d), sy = cy - ry * std::sin(o.a1 * d);
    const double ex = cx + rx * std::cos(o.a2 * d), ey = cy - ry * std::sin(o.a2 * d);
    // One SVG element is written through three calls: the path up to the rotation, the flag for
    // the long way round, and the rest. Nothing else may be written in between.
    grsvgline(grc, QStringLiteral("<path d=\"M ") + words({num(cx), num(cy), "L", num(sx), num(sy), "A", num(rx), num(ry), "0 "}));
    grsvgline(grc, o.a2 - o.a1 >= 180 ? QStringLiteral("1") : QStringLiteral("0"));
    grsvgline(grc, QStringLiteral(" 0 ") + words({num(ex), num(ey), "z"}) + QStringLiteral("\" fill=\"") +
                       grsvgcolor(fill) + QStringLiteral("\" stroke=\"black\" stroke-width=\"") +
                       num(grc->penwidth) + QStringLiteral("\"/>"));
  }
  if (grc->pdf) {
    const double R = o.r * grc->scalex, H = canvas.height();
    // grpdfpie takes its fill from the canvas, so the colour has to be set there first. It stays
    // changed afterwards, and the callers reset it to black.
    canvas.fillColor = fill;
    grpdfpie(grc, canvas, cx, H - cy, cx - R, H - cy - R, 2 * R, 2 * R, -o.a2, sweep);
  }
}

// Sectors narrower than this at the rim (in pixels) lie under their own outlines: a run of them
// paints as black as their outlines do.
constexpr double thinsector = 0.25;
// Neighbouring sectors meet where one's end angle is the other's start (up to rounding, degrees).
constexpr double sectorjoin = 360e-9;

bool thin(const grobject& o, const SectorBox& b)
{
  // Compares the arc length at the larger radius with the limit. With 10000 equal sectors and a
  // radius of 300 pixels, 0.036 degrees come to about 0.19 pixels, which counts as thin.
  return std::fabs(o.a2 - o.a1) * M_PI / 180 * std::max(b.rx, b.ry) <= thinsector;
}

} // namespace

void grdrawsector(grcontextP grc, int index, GrCanvas& canvas)
{
  const grobject& o = objectat(grc, index);
  SectorBox b;
  if (!sectorbox(grc, o, b)) return;
  canvas.fillColor = grc->colors ? o.Color : 0xFFD3D3D3u;
  paintwedge(grc, canvas, b, o.a1, std::fabs(o.a2 - o.a1));
  exportsector(grc, o, b, canvas.fillColor, canvas);
  canvas.fillColor = 0xFF000000u;
  canvas.thickness = 1;
}

// Returns the last index of the run of thin, adjoining sectors that starts at first, or first
// itself when there is none. Only a result greater than first may be passed to grdrawsectorrun,
// which reads the object after first.
int grsectorrun(grcontextP grc, int first)
{
  const int count = static_cast<int>(grc->grobjects.size());
  const grobject& f = objectat(grc, first);
  SectorBox b;
  if (f.otyp != otype::Sector || !sectorbox(grc, f, b) || !thin(f, b)) return first;
  int last = first;
  int direction = 0; // +1: each sector follows the one before counter-clockwise, -1 clockwise
  for (int i = first + 1; i < count; ++i) {
    const grobject& o = objectat(grc, i);
    const grobject& prev = objectat(grc, i - 1);
    // Exploded sectors each move out along their own middle: neighbours a fraction of a pixel apart.
    SectorBox ob;
    if (o.otyp != otype::Sector || o.tag != f.tag || o.x1 != f.x1 || o.y1 != f.y1 || o.x2 != f.x2 || o.y2 != f.y2 ||
        !sectorbox(grc, o, ob) || !thin(o, ob) ||
        std::fabs(o.x1r - prev.x1r) * grc->scalex > thinsector || std::fabs(o.y1r - prev.y1r) * grc->scaley > thinsector)
      break;
    // After a sector from 10 to 20, one from 20 to 30 gives 1 and one from 0 to 10 gives -1. A run
    // must keep one direction, because its sweep is later summed into a single wedge.
    const int d = std::fabs(o.a1 - prev.a2) <= sectorjoin ? 1 : std::fabs(o.a2 - prev.a1) <= sectorjoin ? -1 : 0;
    if (d == 0 || (direction != 0 && d != direction)) break;
    direction = d;
    last = i;
  }
  return last;
}

void grdrawsectorrun(grcontextP grc, int first, int last, GrCanvas& canvas)
{
  SectorBox b;
  if (!sectorbox(grc, objectat(grc, first), b)) return;
  const grobject& f = objectat(grc, first);
  const grobject& l = objectat(grc, last);
  double sweep = 0;
  // The sweeps are simply added, which is right because grsectorrun admits only sectors that join
  // without a gap. Rounding can take the sum slightly past a full circle, hence the limit of 360
  // below.
  for (int i = first; i <= last; ++i) sweep += std::fabs(objectat(grc, i).a2 - objectat(grc, i).a1);
  // Counter-clockwise runs start at the first sector, clockwise ones (the pie chart's) at the last.
  const bool counterclockwise = std::fabs(objectat(grc, first + 1).a1 - f.a2) <= sectorjoin;
  const double start = counterclockwise ? f.a1 : l.a1;
  canvas.fillColor = 0xFF000000u;
  bool moved = false;
  for (int i = first + 1; i <= last && !moved; ++i)
    moved = objectat(grc, i).x1r != f.x1r || objectat(grc, i).y1r != f.y1r;
  if (!moved) {
    paintwedge(grc, canvas, b, start, std::min(sweep, 360.0));
  } else {
    // Each sector from its own centre: along the rims, then back through the centres.
    QPolygonF outline;
    // Two rim points and one centre for each sector, plus the point that closes the outline.
    outline.reserve(3 * (last - first + 1) + 1);
    const double d = M_PI / 180;
    for (int i = first; i <= last; ++i) {
      const grobject& o = objectat(grc, i);
      SectorBox ob;
      // The result can be ignored here and in the loop below, since grsectorrun took only sectors
      // for which sectorbox succeeded. That holds as long as the viewport is unchanged between the
      // two calls.
      sectorbox(grc, o, ob);
      // In a clockwise run the two ends of each sector are swapped, so that the rim points follow
      // one another without jumping back. Straight lines between them are enough at arc lengths
      // this small.
      const double from = counterclockwise ? o.a1 : o.a2, to = counterclockwise ? o.a2 : o.a1;
      outline.append(QPointF(ob.cx + ob.rx * std::cos(from * d), ob.cy - ob.ry * std::sin(from * d)));
      outline.append(QPointF(ob.cx + ob.rx * std::cos(to * d), ob.cy - ob.ry * std::sin(to * d)));
    }
    for (int i = last; i >= first; --i) {
      SectorBox ob;
      sectorbox(grc, objectat(grc, i), ob);
      outline.append(QPointF(ob.cx, ob.cy));
    }
    outline.append(outline[0]);
    canvas.fillPolygon(outline);
    canvas.strokeColor = 0xFF000000u;
    canvas.dash = TStrokeDash::Solid;
    canvas.thickness = grc->penwidth;
    canvas.drawPolygon(outline);
  }
  // Sectors are merged on the canvas only. The exports still get each one as a separate shape with
  // its own colour.
  if (grc->svg || grc->pdf)
    for (int i = first; i <= last; ++i) {
      const grobject& o = objectat(grc, i);
      SectorBox ob;
      if (sectorbox(grc, o, ob)) exportsector(grc, o, ob, grc->colors ? o.Color : 0xFFD3D3D3u, canvas);
    }
  canvas.fillColor = 0xFF000000u;
  canvas.thickness = 1;
}

// Ellipses and colour circles.

void graddellipse(grcontextP grc, double x, double y, double ax1, double ax2, double angle, int tag,
                  TAlphaColor color, TStrokeDash style, int n, bool transparent, bool nofill)
{
  grobject& o = gradd(grc, otype::Ellipse);
  o.x1 = x;
  o.y1 = y;
  o.x2 = ax1;
  o.y2 = ax2;
  // With n above 0 the two axis values are not lengths: grellipseaxes multiplies them by a factor
  // that depends on n and takes the root. They are kept in x1r and y1r for that, and n itself is
  // stored in a1.
  if (n > 0) {
    o.x1r = ax1;
    o.y1r = ax2;
  }
  o.r = angle;
  o.a1 = n;
  o.tag = tag;
  o.Color = color;
  o.style = style;
  o.transparent = transparent;
  o.force_nofill = nofill;
}

void graddcolcircle(grcontextP grc, double x, double y, double r, double value, int tag, bool transparent)
{
  grobject& o = gradd(grc, otype::Colcircle);
  o.x1 = x;
  o.y1 = y;
  o.r = r;
  // The value is stored rather than a colour; grdrawcolcircle looks the colour up when it paints.
  o.fillValue = value;
  o.tag = tag;
  o.transparent = transparent;
}

// Finds the half axes in graph units. Without a count they are the stored lengths; with one they
// are computed at the current ellipselevel, so a change of level takes effect at the next drawing.
// Returns false, with both axes 0, when there are too few points.
bool grellipseaxes(grcontextP grc, const grobject& o, double& a, double& b)
{
  const double n = o.a1;
  if (n <= 0) {
    a = o.x2;
    b = o.y2;
    return true;
  }
  a = b = 0;
  // Fewer than three points make no confidence ellipse (the factor would divide by zero).
  if (n < 3) return false;
  const double q = fquantile(2, std::trunc(n - 2), 1 - grc->ellipselevel / 100);
  // For n = 12 the factor is 11 * 2 / 10 = 2.2 times the F quantile with 2 and 10 degrees of
  // freedom.
  const double c = (n - 1) * 2 / (n - 2) * q;
  a = std::sqrt(c * o.x1r);
  b = std::sqrt(c * o.y1r);
  return true;
}

// Turns the points in place about (cx, cy) by an angle in radians, counter-clockwise where y
// points up: (1, 0) turned about the origin by pi / 2 becomes (0, 1). If the lists differ in
// length, the surplus values stay as they are.
void grrotatepoints(std::vector<double>& xs, std::vector<double>& ys, double cx, double cy, double angle)
{
  const double co = std::cos(angle), si = std::sin(angle);
  for (std::size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    const double x = xs[i] - cx, y = ys[i] - cy;
    xs[i] = x * co - y * si + cx;
    ys[i] = x * si + y * co + cy;
  }
}

void grellipsepath(grcontextP grc, GrCanvas& canvas, double left, double right, double top, double bottom,
                   double angle, bool transparent, bool nofill)
{
  if (angle < 0) angle += 2 * M_PI;
  const double cx = (left + right) / 2, cy = (top + bottom) / 2;
  // The usual handle length for a quarter circle is 0.5522847 times the radius. It is halved here
  // because it multiplies the full width and height.
  const double kx = (right - left) * 0.27614237, ky = (bottom - top) * 0.27614237;
  std::vector<double> xs = {left, left, cx - kx, cx, cx + kx, right, right, right, cx + kx, cx, cx - kx, left, left};
  std::vector<double> ys = {cy, cy - ky, top, top, top, cy - ky, cy, cy + ky, bottom, bottom, bottom, cy + ky, cy};
  // The turn is made in graph units, before the conversion to pixels. Done afterwards, it would
  // give a different shape wherever the two axes have different scales.
  grrotatepoints(xs, ys, cx, cy, angle);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    xs[i] = grpixels(xs[i], grc->xscalestart, grc->scalex) + 60;
    ys[i] = grc->height - grpixels(ys[i], grc->yscalestart, grc->scaley) + 70;
  }
  QPainterPath path;
  path.moveTo(xs[0], ys[0]);
  // The 13 points are one start and three for each quarter, so k takes 1, 4, 7 and 10, and the
  // last point falls on the first.
  for (int k = 1; k < 13; k += 3)
    path.cubicTo(xs[static_cast<std::size_t>(k)], ys[static_cast<std::size_t>(k)], xs[static_cast<std::size_t>(k + 1)],
                 ys[static_cast<std::size_t>(k + 1)], xs[static_cast<std::size_t>(k + 2)], ys[static_cast<std::size_t>(k + 2)]);
  if (grc->filledpoly && !nofill) {
    const TAlphaColor base = grc->colors ? canvas.strokeColor : grgray(canvas.strokeColor);
    // Alpha 64 out of 255 is about the 0.25 written as fill-opacity in the SVG. The colour is left
    // on the canvas, where the callers read it back for their exports.
    canvas.fillColor = withalpha(base, transparent ? 64 : 255);
    canvas.fillPath(path);
  }
  canvas.strokePath(path);
}

namespace {

// Both shapes are skipped when their box lies wholly beyond one edge of the viewport.
bool boxoutside(grcontextP grc, double left, double right, double top, double bottom)
{
  return (left < grc->xscalestart && right < grc->xscalestart) || (left > grc->xscaleend && right > grc->xscaleend) ||
         (top > grc->yscaleend && bottom > grc->yscaleend) || (top < grc->yscalestart && bottom < grc->yscalestart);
}

// The SVG ellipse up to its fill: defined in graph units about the origin and placed by a
// transform that maps graph to pixel coordinates as grtopixel does. The caller closes the element.
void svgellipsestart(grcontextP grc, double a, double b, double cx, double cy, double d, TAlphaColor stroke,
                     bool transparent, const QString& filltext)
{
  // SVG applies the transforms from right to left: turn, move to the centre, scale, move to the
  // margins. The negative y scale turns the axis upwards. Since strokes are scaled too, the pen
  // width is divided by scalex beforehand.
  grsvgline(grc, QStringLiteral("<ellipse cx=\"0\" cy=\"0\" rx=\"") + num(a) + QStringLiteral("\" ry=\"") + num(b) +
                 QStringLiteral("\" transform=\"translate(60,") + num(grc->height + 70) + QStringLiteral("),scale(") +
                 num(grc->scalex) + QLatin1Char(',') + num(-grc->scaley) + QStringLiteral("),translate(") +
                 num(cx - grc->xscalestart) + QLatin1Char(',') + num(cy - grc->yscalestart) + QStringLiteral("),rotate(") + num(d) +
                 QStringLiteral(",0,0)\" stroke-width=\"") + num(grc->penwidth / grc->scalex) + QStringLiteral("\" stroke=\"") +
                 grsvgcolor(stroke) + QStringLiteral("\" "));
  if (transparent) grsvgline(grc, QStringLiteral("fill-opacity=\"0.25\" "));
  grsvgline(grc, QStringLiteral("fill=\"") + filltext + QLatin1Char('"'));
}

} // namespace

void grdrawellipse(grcontextP grc, int index, GrCanvas& canvas)
{
  const grobject& o = objectat(grc, index);
  double a, b;
  if (!grellipseaxes(grc, o, a, b)) return;
  const double cx = o.x1, cy = o.y1;
  const double left = cx - a, right = cx + a, bottom = cy - b, top = cy + b;
  if (boxoutside(grc, left, right, top, bottom)) return;
  canvas.dash = o.style;
  canvas.thickness = grc->penwidth;
  canvas.strokeColor = grc->colors ? o.Color : 0xFF000000u;
  // The stored angle is in radians. It is needed in degrees for the exports, brought towards
  // -180..180 by at most one turn, and multiplied back into radians for grellipsepath.
  double d = o.r * 180 / M_PI;
  if (d < -180) d += 360;
  if (d > 180) d -= 360;
  grellipsepath(grc, canvas, left, right, top, bottom, d * 0.017453292519943295, o.transparent, o.force_nofill);
  canvas.thickness = 1;
  canvas.dash = TStrokeDash::Solid;
  const bool filled = grc->filledpoly && !o.force_nofill;
  // The fill colour is valid only after grellipsepath has run, and it is set there under the same
  // condition as filled. The two conditions must be kept alike.
  const QString filltext = filled ? grsvgcolor(canvas.fillColor) : QStringLiteral("none");
  if (grc->svg) {
    svgellipsestart(grc, a, b, cx, cy, d, canvas.strokeColor, o.transparent, filltext);
    // The dash lengths are scaled along with the ellipse, so 5 pixels are written as 5 / scalex.
    if (o.style != TStrokeDash::Solid)
      grsvgline(grc, QStringLiteral(" stroke-dasharray=\"") + num(5 / grc->scalex) + QLatin1Char(',') + num(5 / grc->scalex) +
                         QLatin1Char('"'));
    grsvgline(grc, QStringLiteral("/>"));
  }
  if (grc->pdf)
    grpdfop(grc, grpdfrotellipse(grc, a, b, d, left, right, top, bottom, true, filled, false, grpdfcolor(canvas.strokeColor),
                                 filled ? grpdfcolor(canvas.fillColor) : QString(), grc->penwidth, o.transparent));
}

void grdrawcolcircle(grcontextP grc, int index, GrCanvas& canvas)
{
  const grobject& o = objectat(grc, index);
  const double r = o.r, cx = o.x1, cy = o.y1;
  const double left = cx - r, right = cx + r, bottom = cy - r, top = cy + r;
  if (boxoutside(grc, left, right, top, bottom)) return;
  canvas.dash = TStrokeDash::Solid;
  canvas.thickness = grc->penwidth;
  // This colour serves for both outline and fill, because grellipsepath derives the fill from the
  // stroke colour.
  canvas.strokeColor = grc->colors ? grcolormap(grc, o.fillValue) : 0xFF000000u;
  grellipsepath(grc, canvas, left, right, top, bottom, 0, o.transparent, false);
  canvas.thickness = 1;
  const QString filltext = grc->filledpoly ? grsvgcolor(canvas.fillColor) : QStringLiteral("none");
  if (grc->svg) {
    svgellipsestart(grc, r, r, cx, cy, 0, canvas.strokeColor, o.transparent, filltext);
    grsvgline(grc, QStringLiteral("/>"));
  }
  if (grc->pdf) {
    const double X = grpixels(cx, grc->xscalestart, grc->scalex) + 60, Y = grpixels(cy, grc->yscalestart, grc->scaley) + 70;
    // At angle 0 this matrix is a plain shift to (X, Y), so the ellipse below is given about the
    // origin. Its radius is scaled separately for each axis, as on the canvas.
    const QString matrix = words({num(std::cos(0.0)), num(std::sin(0.0)), num(-std::sin(0.0)), num(std::cos(0.0)), num(X),
                                  num(Y), "cm"});
    grpdfop(grc, grpdfellipse(0, 0, r * grc->scalex, r * grc->scaley, true, grc->filledpoly, false,
                              grpdfcolor(canvas.strokeColor), grpdfcolor(canvas.fillColor), grc->penwidth, o.transparent,
                              matrix));
  }
}
