/*
 * Builds a graph's drawable objects and paints them. The adders append an object to the context's
 * list with its data coordinates, colour and style; the drawers take an index into that list. A
 * drawer turns data values into logarithms where the axis asks for it, then into pixels, and
 * paints on the canvas. While an export is open it also writes the same shape as SVG or PDF text
 * from the same pixel values. Canvas colour, dash and thickness are shared from one drawer to the
 * next, so what one leaves behind can show in another.
 */
#include "graphics/grdrawers.h"

#include "graphics/grbasics.h"
#include "graphics/grexport.h"

#include <QBuffer>

#include <cmath>

namespace {

// Tokens joined by single blanks: numbers in the export format, words as they are.
struct Tok {
  // The constructors convert implicitly, so a braced list can mix numbers, operators and ready
  // strings. A literal zero has to be written 0.0, because a plain 0 converts equally well to
  // double and to a null const char* and does not compile.
  QString s;
  Tok(double v) : s(grnum(v)) {}
  Tok(const char* w) : s(QLatin1String(w)) {}
  Tok(const QString& w) : s(w) {}
};

// The blank goes in only once there is text before it, so an empty first token leaves no leading
// blank. An empty token further on still gets its separator, which gives two blanks in a row.
QString join(std::initializer_list<Tok> tokens)
{
  QString out;
  for (const Tok& t : tokens) {
    if (!out.isEmpty()) out += QLatin1Char(' ');
    out += t.s;
  }
  return out;
}

// The same, every token followed by one blank (PDF content lines).
QString pdfjoin(std::initializer_list<Tok> tokens) { return join(tokens) + QLatin1Char(' '); }

// With colours off, lines and markers all turn opaque black, whatever their own colour and alpha.
// Filled areas of rectangles and polygons go through grgray instead.
TAlphaColor drawcolor(grcontextP grc, TAlphaColor c) { return grc->colors ? c : 0xFF000000u; }

// Texts of the exports are made only while one is written (a bitmap redraw of 100,000 objects
// would spend much of its time formatting numbers nobody reads).
bool exporting(grcontextP grc) { return grc->svg || grc->pdf; }

// Tells which canvas colour a marker uses: fillColor for these kinds, strokeColor for the others.
// The list has to agree with the fill calls in paintmarker; a kind missing here would be painted
// in whatever fill colour the previous object left.
bool isfillmarker(otype k)
{
  return k == otype::Dot || k == otype::Linesymbol || k == otype::Bar || k == otype::Filledsq ||
         k == otype::Filledtri || k == otype::Fillinvtri || k == otype::Filldiamond;
}

// Draws marker kind k at pixel (X, Y) with size unit s on the canvas (no exports).
void paintmarker(GrCanvas& cv, otype k, double X, double Y, double s)
{
  // The factors approximate the square roots of 3 and 2. A triangle with base 4s and height 2t =
  // 3.464s has three sides of about 4s, and a star's diagonal arm reaching q both ways is about 2s
  // long, like its upright arms. For s = 3, t is 5.196 and q is 4.242.
  const double t = 1.732 * s, q = 1.414 * s;
  switch (k) {
  case otype::Dot: cv.fillEllipse(QRectF(QPointF(X - 2 * s, Y - 2 * s), QPointF(X + 2 * s, Y + 2 * s))); break;
  case otype::Cross:
    cv.drawLine(X - 2 * s, Y, X + 2 * s, Y);
    cv.drawLine(X, Y - 2 * s, X, Y + 2 * s);
    break;
  case otype::Square: cv.drawRect(QRectF(QPointF(X - 2 * s, Y - 2 * s), QPointF(X + 2 * s, Y + 2 * s))); break;
  case otype::Crossx:
    cv.drawLine(X - 2 * s, Y - 2 * s, X + 2 * s, Y + 2 * s);
    cv.drawLine(X - 2 * s, Y + 2 * s, X + 2 * s, Y - 2 * s);
    break;
  case otype::Triangle:
    cv.drawPolygon(QPolygonF({{X, Y - t}, {X - 2 * s, Y + t}, {X + 2 * s, Y + t}, {X, Y - t}}));
    break;
  case otype::Circle: cv.drawEllipse(QRectF(QPointF(X - 2 * s, Y - 2 * s), QPointF(X + 2 * s, Y + 2 * s))); break;
  case otype::Diamond:
    cv.drawPolygon(QPolygonF({{X, Y - 2 * s}, {X - 2 * s, Y}, {X, Y + 2 * s}, {X + 2 * s, Y}, {X, Y - 2 * s}}));
    break;
  case otype::Linesymbol: cv.fillRect(QRectF(QPointF(X - 2 * s, Y - s), QPointF(X + 2 * s, Y + s))); break;
  case otype::Bar: cv.fillRect(QRectF(QPointF(X - s, Y - 2 * s), QPointF(X + s, Y + 2 * s))); break;
  case otype::Filledsq: cv.fillRect(QRectF(QPointF(X - 2 * s, Y - 2 * s), QPointF(X + 2 * s, Y + 2 * s))); break;
  case otype::Star:
    cv.drawLine(X - q, Y - q, X + q, Y + q);
    cv.drawLine(X - q, Y + q, X + q, Y - q);
    cv.drawLine(X, Y - 2 * s, X, Y + 2 * s);
    cv.drawLine(X - 2 * s, Y, X + 2 * s, Y);
    break;
  case otype::Oval: cv.drawEllipse(QRectF(QPointF(X - 2 * s, Y - s), QPointF(X + 2 * s, Y + s))); break;
  case otype::Filledtri:
    cv.fillPolygon(QPolygonF({{X, Y - t}, {X - 2 * s, Y + t}, {X + 2 * s, Y + t}, {X, Y - t}}));
    break;
  case otype::Invtri:
    cv.drawPolygon(QPolygonF({{X, Y + t}, {X - 2 * s, Y - t}, {X + 2 * s, Y - t}, {X, Y + t}}));
    break;
  case otype::Fillinvtri:
    cv.fillPolygon(QPolygonF({{X, Y + t}, {X - 2 * s, Y - t}, {X + 2 * s, Y - t}, {X, Y + t}}));
    break;
  case otype::Filldiamond:
    cv.fillPolygon(QPolygonF({{X, Y - 2 * s}, {X - 2 * s, Y}, {X, Y + 2 * s}, {X + 2 * s, Y}, {X, Y - 2 * s}}));
    break;
  default: break;
  }
}

// Repeats the geometry of paintmarker as one SVG element, so a change to a shape has to be made in
// both, in markerpdf and in drawmarkersymbol. SVG counts y downwards like the bitmap, so the pixel
// values go in unchanged. Filled triangles and diamonds omit the closing point because a fill
// closes its path by itself. A kind that is no marker gives an empty string.
QString markersvg(otype k, double X, double Y, double s, const QString& col)
{
  const double t = 1.732 * s, q = 1.414 * s;
  switch (k) {
  case otype::Dot:
    return grsvgelement("circle", {{"cx", grnum(X)}, {"cy", grnum(Y)}, {"r", grnum(2 * s)}, {"fill", col}, {"stroke", "none"}});
  case otype::Cross:
    return grsvgelement("path", {{"d", join({"M", X - 2 * s, Y, "L", X + 2 * s, Y, "M", X, Y - 2 * s, "L", X, Y + 2 * s})},
                                 {"stroke-width", "1"}, {"stroke", col}});
  case otype::Square:
    return grsvgelement("rect", {{"width", grnum(4 * s)}, {"height", grnum(4 * s)}, {"x", grnum(X - 2 * s)},
                                 {"y", grnum(Y - 2 * s)}, {"stroke", col}, {"fill", "none"}});
  case otype::Crossx:
    return grsvgelement("path", {{"d", join({"M", X - 2 * s, Y - 2 * s, "L", X + 2 * s, Y + 2 * s, "M", X - 2 * s,
                                             Y + 2 * s, "L", X + 2 * s, Y - 2 * s})},
                                 {"stroke-width", "1"}, {"stroke", col}});
  case otype::Triangle:
    return grsvgelement("path", {{"d", join({"M", X, Y - t, "L", X - 2 * s, Y + t, X + 2 * s, Y + t, X, Y - t})},
                                 {"stroke", col}, {"fill", "none"}});
  case otype::Circle:
    return grsvgelement("circle", {{"cx", grnum(X)}, {"cy", grnum(Y)}, {"r", grnum(2 * s)}, {"stroke", col}, {"fill", "none"}});
  case otype::Diamond:
    return grsvgelement("path", {{"d", join({"M", X, Y - 2 * s, "L", X - 2 * s, Y, X, Y + 2 * s, X + 2 * s, Y, X, Y - 2 * s})},
                                 {"stroke", col}, {"fill", "none"}});
  case otype::Linesymbol:
    return grsvgelement("rect", {{"width", grnum(4 * s)}, {"height", grnum(2 * s)}, {"x", grnum(X - 2 * s)},
                                 {"y", grnum(Y - s)}, {"fill", col}, {"stroke", "none"}});
  case otype::Bar:
    return grsvgelement("rect", {{"width", grnum(2 * s)}, {"height", grnum(4 * s)}, {"x", grnum(X - s)},
                                 {"y", grnum(Y - 2 * s)}, {"fill", col}, {"stroke", "none"}});
  case otype::Filledsq:
    return grsvgelement("rect", {{"width", grnum(4 * s)}, {"height", grnum(4 * s)}, {"x", grnum(X - 2 * s)},
                                 {"y", grnum(Y - 2 * s)}, {"fill", col}, {"stroke", "none"}});
  case otype::Star:
    return grsvgelement("path", {{"d", join({"M", X - q, Y - q, "L", X + q, Y + q, "M", X - q, Y + q, "L", X + q, Y - q,
                                             "M", X, Y - 2 * s, "L", X, Y + 2 * s, "M", X - 2 * s, Y, "L", X + 2 * s, Y})},
                                 {"stroke-width", "1"}, {"stroke", col}});
  case otype::Oval:
    return grsvgelement("ellipse", {{"cx", grnum(X)}, {"cy", grnum(Y)}, {"rx", grnum(2 * s)}, {"ry", grnum(s)},
                                    {"stroke", col}, {"fill", "none"}});
  case otype::Filledtri:
    return grsvgelement("path", {{"d", join({"M", X, Y - t, "L", X - 2 * s, Y + t, X + 2 * s, Y + t})}, {"fill", col}, {"stroke", "none"}});
  case otype::Invtri:
    return grsvgelement("path", {{"d", join({"M", X, Y + t, "L", X - 2 * s, Y - t, X + 2 * s, Y - t, X, Y + t})},
                                 {"stroke", col}, {"fill", "none"}});
  case otype::Fillinvtri:
    return grsvgelement("path", {{"d", join({"M", X, Y + t, "L", X - 2 * s, Y - t, X + 2 * s, Y - t})}, {"fill", col}, {"stroke", "none"}});
  case otype::Filldiamond:
    return grsvgelement("path", {{"d", join({"M", X, Y - 2 * s, "L", X - 2 * s, Y, X, Y + 2 * s, X + 2 * s, Y})},
                                 {"fill", col}, {"stroke", "none"}});
  default: return QString();
  }
}

// P is the height above the bottom edge, since PDF counts y upwards, so vertical offsets have the
// opposite sign to those in paintmarker. On a bitmap 400 pixels high, Y = 100 becomes P = 300, and
// with s = 2 a triangle's tip lies at 300 + 3.464. The operator s closes the path before stroking
// and f closes it before filling, so the first point is not repeated; S strokes separate arms
// without joining them.
QString markerpdf(otype k, double X, double P, double s, const QString& col)
{
  const double t = 1.732 * s, q = 1.414 * s;
  switch (k) {
  case otype::Dot: return grpdfellipse(X, P, 2 * s, 2 * s, false, true, false, QString(), col, 1, false);
  case otype::Cross: return pdfjoin({col, "RG 1 w", X - 2 * s, P, "m", X + 2 * s, P, "l", X, P - 2 * s, "m", X, P + 2 * s, "l S"});
  case otype::Square: return pdfjoin({col, "RG 1 w", X - 2 * s, P - 2 * s, 4 * s, 4 * s, "re S"});
  case otype::Crossx:
    return pdfjoin({col, "RG 1 w", X - 2 * s, P + 2 * s, "m", X + 2 * s, P - 2 * s, "l", X - 2 * s, P - 2 * s, "m",
                    X + 2 * s, P + 2 * s, "l S"});
  case otype::Triangle: return pdfjoin({col, "RG 1 w", X, P + t, "m", X - 2 * s, P - t, "l", X + 2 * s, P - t, "l s"});
  case otype::Circle: return grpdfellipse(X, P, 2 * s, 2 * s, true, false, false, col, QString(), 1, false);
  case otype::Diamond:
    return pdfjoin({col, "RG 1.5 w", X, P + 2 * s, "m", X - 2 * s, P, "l", X, P - 2 * s, "l", X + 2 * s, P, "l s"});
  case otype::Linesymbol: return pdfjoin({col, "rg", X - 2 * s, P - s, 4 * s, 2 * s, "re f"});
  case otype::Bar: return pdfjoin({col, "rg", X - s, P - 2 * s, 2 * s, 4 * s, "re f"});
  case otype::Filledsq: return pdfjoin({col, "rg", X - 2 * s, P - 2 * s, 4 * s, 4 * s, "re f"});
  case otype::Star:
    return pdfjoin({col, "RG 1 w", X - q, P + q, "m", X + q, P - q, "l", X - q, P - q, "m", X + q, P + q, "l", X, P + 2 * s,
                    "m", X, P - 2 * s, "l", X - 2 * s, P, "m", X + 2 * s, P, "l S"});
  case otype::Oval: return grpdfellipse(X, P, 2 * s, s, true, false, false, col, QString(), 1, false);
  case otype::Filledtri: return pdfjoin({col, "rg", X, P + t, "m", X - 2 * s, P - t, "l", X + 2 * s, P - t, "l f"});
  case otype::Invtri: return pdfjoin({col, "RG 1 w", X, P - t, "m", X - 2 * s, P + t, "l", X + 2 * s, P + t, "l s"});
  case otype::Fillinvtri: return pdfjoin({col, "rg", X, P - t, "m", X - 2 * s, P + t, "l", X + 2 * s, P + t, "l f"});
  case otype::Filldiamond:
    return pdfjoin({col, "rg", X, P + 2 * s, "m", X - 2 * s, P, "l", X, P - 2 * s, "l", X + 2 * s, P, "l f"});
  default: return QString();
  }
}

// The anchor of a point object in pixels, or false when it lies outside the viewport.
bool anchorpixel(grcontextP grc, const grobject& o, double& X, double& Y)
{
  double x = o.x1, y = o.y1;
  // The logarithm comes before the viewport test because the limits of a log axis are held as
  // logarithms too: a value of 1000 is compared as 3. X and Y are written only on success, so
  // callers must not use them after false.
  if (grc->logx) x = grlog10(x);
  if (grc->logy) y = grlog10(y);
  if (groutsideview(grc, x, y)) return false;
  grtopixel(grc, x, y);
  X = x;
  Y = y;
  return true;
}

// Stroke thickness of the canvas as the exports write it (single precision).
QString thicknesstext(double t) { return grnumf(static_cast<float>(t)); }

} // namespace

QImage grsymbolbitmap(int n)
{
  // Valid numbers are 1 to 8 and index the picture set directly, without subtracting one. Any
  // other number, or a set that is not there, gives a null image, which callers test with isNull
  // before drawing.
  if (n < 1 || n > 8) return QImage();
  const SymbolPicturesP set = grpictures();
  return set ? (*set)[static_cast<std::size_t>(n)] : QImage();
}

void graddmarker(grcontextP grc, otype kind, double x, double y, int tag, TAlphaColor color)
{
  // Both ends of the object are set to the same point, so code reading x2 and y2 of a marker finds
  // its anchor and not leftovers.
  grobject& o = gradd(grc, kind);
  o.x1 = o.x2 = x;
  o.y1 = o.y2 = y;
  o.tag = tag;
  o.Color = color;
}

// Generates one adder per marker kind, all with the same signature and differing only in the otype
// they pass on. A new kind needs more than a line here: isfillmarker if it is filled, the three
// shape switches, the case list of grmarkerbounds, and namedkinds together with grsymbolname if it
// can be chosen by name.
#define QARN_MARKER_ADDER(fn, kind) \
  void fn(grcontextP grc, double x, double y, int tag, TAlphaColor color) { graddmarker(grc, otype::kind, x, y, tag, color); }
QARN_MARKER_ADDER(gradddot, Dot)
QARN_MARKER_ADDER(graddcross, Cross)
QARN_MARKER_ADDER(graddsquare, Square)
QARN_MARKER_ADDER(graddcrossx, Crossx)
QARN_MARKER_ADDER(graddtriangle, Triangle)
QARN_MARKER_ADDER(graddcircle, Circle)
QARN_MARKER_ADDER(gradddiamond, Diamond)
QARN_MARKER_ADDER(graddlinesymbol, Linesymbol)
QARN_MARKER_ADDER(graddbar, Bar)
QARN_MARKER_ADDER(graddfilledsq, Filledsq)
QARN_MARKER_ADDER(graddstar, Star)
QARN_MARKER_ADDER(graddoval, Oval)
QARN_MARKER_ADDER(graddfilledtri, Filledtri)
QARN_MARKER_ADDER(graddinvtri, Invtri)
QARN_MARKER_ADDER(graddfillinvtri, Fillinvtri)
QARN_MARKER_ADDER(graddfilldiamond, Filldiamond)
#undef QARN_MARKER_ADDER

void graddimage(grcontextP grc, double x, double y, int tag, int image, TAlphaColor color)
{
  graddmarker(grc, otype::Image, x, y, tag, color);
  // Relies on gradd having put the new object at the end of the list, so nothing may be added
  // between these two lines. The image number is not checked here; outside 1 to 8 the object stays
  // in the list but grdrawimage finds no picture and draws nothing.
  grc->grobjects.back()->symbol = image;
}

namespace {

// Marker names in the order of grsymbolname, with their kinds.
const otype namedkinds[16] = {otype::Dot,      otype::Cross,  otype::Square,    otype::Crossx,
                              otype::Triangle, otype::Circle, otype::Diamond,   otype::Linesymbol,
                              otype::Bar,      otype::Filledsq, otype::Star,    otype::Oval,
                              otype::Filledtri, otype::Invtri, otype::Fillinvtri, otype::Filldiamond};

// The kind of a marker name, the image number for "Image n"; false for unknown names.
bool kindofname(const QString& symbol, otype& kind, int& image)
{
  // Position i links the name from grsymbolname with the kind in namedkinds, so the two orders and
  // the bound of 16 have to change together. A shift in one of them would give each following name
  // the wrong shape.
  for (int i = 0; i < 16; ++i)
    if (symbol == grsymbolname(i)) {
      kind = namedkinds[i];
      image = 0;
      return true;
    }
  // The match is exact, including case and the single blank: "Image 3" gives the kind Image with
  // number 3, while "image 3" and "Image 9" are unknown.
  for (int n = 1; n <= 8; ++n)
    if (symbol == QStringLiteral("Image %1").arg(n)) {
      kind = otype::Image;
      image = n;
      return true;
    }
  // Neither output has been touched at this point, so a caller that ignores the result would read
  // what its variables held before.
  return false;
}

} // namespace

bool grsymbolkind(const QString& symbol, otype& kind, int& image) { return kindofname(symbol, kind, image); }

void graddsymbol(grcontextP grc, double x, double y, int tag, const QString& symbol, TAlphaColor color)
{
  otype kind;
  int image;
  // kind and image have no value until kindofname succeeds, so this return has to come before they
  // are used. An unknown name adds nothing and raises no error.
  if (!kindofname(symbol, kind, image)) return;
  if (kind == otype::Image) graddimage(grc, x, y, tag, image, color);
  else graddmarker(grc, kind, x, y, tag, color);
}

void graddline(grcontextP grc, double x1, double y1, double x2, double y2, int tag, TAlphaColor color,
               TStrokeDash style, double width)
{
  // One missing coordinate drops the whole line, and the test comes before gradd so that no
  // half-filled object enters the list. The marker is compared exactly, as it is a set value and
  // not the result of a calculation.
  if (x1 == MISSING_VALUE || y1 == MISSING_VALUE || x2 == MISSING_VALUE || y2 == MISSING_VALUE) return;
  grobject& o = gradd(grc, otype::Line);
  o.x1 = x1; o.y1 = y1; o.x2 = x2; o.y2 = y2;
  o.tag = tag; o.Color = color; o.style = style; o.width = width;
}

void graddbubble(grcontextP grc, double x, double y, double radius, TAlphaColor color, TAlphaColor fillcolor,
                 bool colormapped, double value)
{
  grobject& o = gradd(grc, otype::Bubble);
  o.x1 = o.x2 = x;
  o.y1 = o.y2 = y;
  // The unit of the radius depends on colormapped: pixels when it is true, otherwise x axis units
  // that grdrawbubble multiplies by scalex. The value kept in z1 matters only for a colour-mapped
  // bubble, where it picks the colour.
  o.r = radius;
  o.z1 = value;
  o.tag = 1;
  o.Color = color;
  o.fillColor = fillcolor;
  o.colormapped = colormapped;
}

void graddhoribar(grcontextP grc, double x1, double x2, double y, int tag, TAlphaColor color, TStrokeDash style)
{
  // The bar's single y goes into both y1 and y2. The outside test looks at both ends, while the
  // drawing takes the height from y1 alone.
  grobject& o = gradd(grc, otype::Horibarline);
  o.x1 = x1; o.x2 = x2; o.y1 = o.y2 = y;
  o.tag = tag; o.Color = color; o.style = style;
}

void graddvertbar(grcontextP grc, double y1, double y2, double x, int tag, TAlphaColor color, TStrokeDash style)
{
  grobject& o = gradd(grc, otype::Vertbarline);
  o.x1 = o.x2 = x; o.y1 = y1; o.y2 = y2;
  o.tag = tag; o.Color = color; o.style = style;
}

void graddrect(grcontextP grc, double x1, double y1, double x2, double y2, int tag, TAlphaColor color, bool transparent)
{
  grobject& o = gradd(grc, otype::Rec);
  o.x1 = x1; o.y1 = y1; o.x2 = x2; o.y2 = y2;
  o.tag = tag; o.Color = color; o.transparent = transparent;
}

void graddarc(grcontextP grc, double a1, double a2, double r, int tag, TAlphaColor color, TStrokeDash style)
{
  grobject& o = gradd(grc, otype::Arc);
  // Angles are in radians around the data origin, and the end points are derived from them once.
  // With r = 2, a1 = 0 and a2 = pi/2 the arc runs from (2, 0) to (0, 2). Code that later changes r
  // or an angle has to recompute these four values as well.
  o.x1 = r * std::cos(a1); o.y1 = r * std::sin(a1);
  o.x2 = r * std::cos(a2); o.y2 = r * std::sin(a2);
  o.r = r; o.a1 = a1; o.a2 = a2;
  o.tag = tag; o.Color = color; o.style = style;
}

namespace {

// Copies both coordinate lists into the object, so the caller may reuse its vectors. Lists of
// different lengths are accepted; the drawers then use only as many points as the shorter one has.
grobject& graddpoints(grcontextP grc, otype t, const std::vector<double>& x, const std::vector<double>& y, int tag,
                      TAlphaColor color)
{
  grobject& o = gradd(grc, t);
  o.pointlistx = x;
  o.pointlisty = y;
  o.tag = tag;
  o.Color = color;
  return o;
}

} // namespace

// The returned reference is how a caller sets what has no parameter here, such as transparent,
// nostroke, force_nofill or colormapped with its fillValue; grdrawpolygon reads them all. A
// fillcolor of 0 means that the polygon has no fill of its own.
grobject& graddpolygonpoints(grcontextP grc, const std::vector<double>& x, const std::vector<double>& y, int tag,
                             TAlphaColor color, TAlphaColor fillcolor)
{
  grobject& o = graddpoints(grc, otype::Polygon, x, y, tag, color);
  o.fillColor = fillcolor;
  return o;
}

grobject& graddpolylinepoints(grcontextP grc, const std::vector<double>& x, const std::vector<double>& y, int tag,
                              TAlphaColor color, TStrokeDash style)
{
  grobject& o = graddpoints(grc, otype::Polyline, x, y, tag, color);
  o.style = style;
  return o;
}

void grdrawmarker(grcontextP grc, int index, GrCanvas& canvas)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  const double s = grc->symbolsize;
  // Size 0 hides markers altogether, on the bitmap and in the exports.
  if (s == 0) return;
  // The pointsymbols switch replaces each marker's shape by a dot for this drawing only; the
  // stored kind stays, so turning the switch off brings the shapes back.
  const otype k = grc->pointsymbols ? otype::Dot : o.otyp;
  double X, Y;
  if (!anchorpixel(grc, o, X, Y)) return;
  const TAlphaColor c = drawcolor(grc, o.Color);
  // Only the colour is set here. Outline kinds are stroked with the dash and thickness the canvas
  // already holds, which is why grdrawline and drawerrorbar put those back when they finish.
  if (isfillmarker(k)) canvas.fillColor = c;
  else canvas.strokeColor = c;
  paintmarker(canvas, k, X, Y, s);
  if (grc->svg) grsvgline(grc, markersvg(k, X, Y, s, grsvgcolor(c)));
  if (grc->pdf) grpdfop(grc, markerpdf(k, X, grc->bitmap.height() - Y, s, grpdfcolor(c)));
}

// Gives the pixel rectangle a symbol, image or bubble covers without drawing it. False means that
// there is nothing to cover: another kind of object, a size of 0, no picture, an anchor outside
// the viewport or an edge that is not finite. In each of these cases but the last, bounds is left
// as it was.
bool grmarkerbounds(grcontextP grc, int index, const GrCanvas& canvas, QRectF& bounds)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  double half = 0;
  double halfy = 0;
  switch (o.otyp) {
  case otype::Dot: case otype::Cross: case otype::Square: case otype::Crossx: case otype::Triangle:
  case otype::Circle: case otype::Diamond: case otype::Linesymbol: case otype::Bar: case otype::Filledsq:
  case otype::Star: case otype::Oval: case otype::Filledtri: case otype::Invtri: case otype::Fillinvtri:
  case otype::Filldiamond:
    // No marker shape reaches further than twice the symbol size from its anchor along either
    // axis; half a stroke and one spare pixel are added. With size 3 and thickness 1 that is 6 +
    // 0.75 + 1 = 7.75 pixels each way. The size is taken without its sign so that the rectangle
    // cannot turn inside out.
    if (grc->symbolsize == 0) return false;
    // The outline kinds stroke with what the canvas holds; the PDF diamond with 1.5.
    half = halfy = 2 * std::fabs(grc->symbolsize) + std::max(canvas.thickness, 1.5) / 2 + 1;
    break;
  case otype::Image: {
    const QImage b = grsymbolbitmap(o.symbol);
    if (b.isNull()) return false;
    // Size 3 shows an image at its own pixel size, as in grdrawimage. An image 24 pixels wide at
    // size 6 has f = 2 and reaches 24 pixels to each side, plus one spare.
    const double f = std::fabs(grc->symbolsize) / 3;
    half = f * b.width() / 2 + 1;
    halfy = f * b.height() / 2 + 1;
    break;
  }
  case otype::Bubble: {
    // The same choice of unit as in grdrawbubble: a radius of 0.5 at 40 pixels per unit is 20
    // pixels. With pen width 2 the reach is 20 + 2 + 1 = 23, which covers the extra pixel that
    // grdrawbubble adds around its ellipse.
    const double R = o.colormapped ? o.r : o.r * grc->scalex;
    half = halfy = std::fabs(R) + 2 + grc->penwidth / 2.0;
    break;
  }
  default: return false;
  }
  double X, Y;
  if (!anchorpixel(grc, o, X, Y)) return false;
  bounds = QRectF(QPointF(X - half, Y - halfy), QPointF(X + half, Y + halfy));
  // Very large radii or sizes can overflow to infinity or NaN. A rectangle with such an edge
  // cannot be compared with others, so it counts as no bounds.
  return std::isfinite(bounds.left()) && std::isfinite(bounds.right()) && std::isfinite(bounds.top()) &&
         std::isfinite(bounds.bottom());
}

void grdrawimage(grcontextP grc, int index, GrCanvas& canvas)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  double X, Y;
  if (!anchorpixel(grc, o, X, Y)) return;
  const QImage b = grsymbolbitmap(o.symbol);
  if (b.isNull()) return;
  const double f = grc->symbolsize / 3;
  const double w = b.width(), h = b.height();
  const QRectF dest(QPointF(X - f * w / 2, Y - f * h / 2), QPointF(X + f * w / 2, Y + f * h / 2));
  canvas.drawBitmap(b, dest);
  // A symbol size of 0 gives a rectangle without area, and the exports then get no image element
  // at all.
  if (dest.isEmpty()) return;
  // Exported documents carry the image as well, so that they show what the bitmap shows.
  if (grc->svg) {
    // The picture is encoded as PNG in memory and embedded as base64 in the element, so the SVG
    // needs no image file beside it.
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    b.save(&buf, "PNG");
    grsvgline(grc, grsvgelement("image", {{"x", grnum(dest.left())}, {"y", grnum(dest.top())},
                                          {"width", grnum(dest.width())}, {"height", grnum(dest.height())},
                                          {"xlink:href", QStringLiteral("data:image/png;base64,") +
                                                             QString::fromLatin1(png.toBase64())}}));
  }
  if (grc->pdf) {
    // An inline image on a white ground (PDF has no alpha here), hex-coded so the content stays text.
    const QImage rgb = b.convertToFormat(QImage::Format_ARGB32);
    QString hex;
    // Each pixel takes six hex digits, two per channel, plus one character for the end mark, so
    // the string need not grow inside the loop.
    hex.reserve(rgb.width() * rgb.height() * 6 + 1);
    for (int yy = 0; yy < rgb.height(); ++yy)
      for (int xx = 0; xx < rgb.width(); ++xx) {
        const QRgb p = rgb.pixel(xx, yy);
        const int a = qAlpha(p);
        // Blends a channel over white in integers; the 127 rounds to the nearest value instead of
        // down. Black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127, a fully transparent
        // pixel gives 255, and an opaque one keeps its value.
        auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
        hex += QStringLiteral("%1%2%3")
                   .arg(mix(qRed(p)), 2, 16, QLatin1Char('0'))
                   .arg(mix(qGreen(p)), 2, 16, QLatin1Char('0'))
                   .arg(mix(qBlue(p)), 2, 16, QLatin1Char('0'))
                   .toUpper();
      }
    // PDF paints an image into the unit square, and the cm matrix stretches that square to the
    // target size and moves its lower left corner into place. With a height of 400 and a bottom
    // edge at pixel 120 the corner lies at 280. The > ends the hex data, EI ends the image, and Q
    // drops the matrix again so that later objects are not scaled.
    const double H = grc->bitmap.height();
    grpdfop(grc, pdfjoin({"q", dest.width(), 0.0, 0.0, dest.height(), dest.left(), H - dest.bottom(), "cm BI /W",
                          static_cast<double>(rgb.width()), "/H", static_cast<double>(rgb.height()),
                          "/CS /RGB /BPC 8 /F /AHx ID", hex + QStringLiteral("> EI Q")}));
  }
}

void grdrawline(grcontextP grc, int index, GrCanvas& canvas)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  double x1 = o.x1, y1 = o.y1, x2 = o.x2, y2 = o.y2;
  if (grc->logx) { x1 = grlog10(x1); x2 = grlog10(x2); }
  if (grc->logy) { y1 = grlog10(y1); y2 = grlog10(y2); }
  // The order matters: the test and the clipping compare with axis limits, so they need axis
  // units, logarithms included, and the change to pixels comes last. A line with no part in view
  // returns before the canvas is touched.
  if (grlineoutside(grc, x1, y1, x2, y2)) return;
  grclipline(x1, y1, x2, y2, grc->xscalestart, grc->xscaleend, grc->yscalestart, grc->yscaleend);
  grtopixel(grc, x1, y1);
  grtopixel(grc, x2, y2);
  const TAlphaColor c = drawcolor(grc, o.Color);
  canvas.strokeColor = c;
  canvas.dash = o.style;
  // A width of -1 stands for the context's pen width; any other value is used as it is. The
  // exports take their width from canvas.thickness afterwards, so this choice is made only once.
  canvas.thickness = static_cast<float>(o.width == -1 ? grc->penwidth : o.width);
  canvas.drawLine(x1, y1, x2, y2);
  const QString T = exporting(grc) ? thicknesstext(canvas.thickness) : QString();
  const bool dashed = o.style != TStrokeDash::Solid;
  if (grc->svg) {
    QString line = grsvgelement("line", {{"x1", grnum(x1)}, {"y1", grnum(y1)}, {"x2", grnum(x2)}, {"y2", grnum(y2)},
                                         {"stroke-width", T}, {"stroke", grsvgcolor(c)}});
    line.chop(2); // the element is closed on a line of its own
    grsvgline(grc, line);
    // The attribute has to come between the shortened element and the closing mark written next.
    // The exports know one dash pattern, five on and five off, for each style that is not solid.
    if (dashed) grsvgline(grc, QStringLiteral(" stroke-dasharray=\"5,5\""));
    grsvgline(grc, QStringLiteral("/>"));
  }
  if (grc->pdf) {
    const double H = grc->bitmap.height();
    // The dash ends with the line, as on the bitmap: the markers, circles and bars drawn after it
    // must not come out dashed.
    grpdfop(grc, (dashed ? QStringLiteral("[5] 0 d ") : QStringLiteral("[] 0 d ")) +
                     pdfjoin({T, "w", grpdfcolor(c), "RG", x1, H - y1, "m", x2, H - y2, "l S"}) +
                     (dashed ? QStringLiteral("[] 0 d ") : QString()));
  }
  // Markers set neither dash nor thickness, so without this reset the outline symbols drawn after
  // a dashed or thick line would take over its look.
  canvas.dash = TStrokeDash::Solid;
  canvas.thickness = 1;
}

namespace {

// Draws an error bar as a line with a cap at each end, on the canvas and in both exports. The caps
// reach 3 pixels to either side whatever the zoom or pen width.
void drawerrorbar(grcontextP grc, int index, GrCanvas& canvas, bool horizontal)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  double x1 = o.x1, y1 = o.y1, x2 = o.x2, y2 = o.y2;
  if (grc->logx) { x1 = grlog10(x1); x2 = grlog10(x2); }
  if (grc->logy) { y1 = grlog10(y1); y2 = grlog10(y2); }
  // Unlike grdrawline, the ends are not cut to the viewport afterwards. A cut end would get its
  // cap at the border and look as if the bar stopped there.
  if (grlineoutside(grc, x1, y1, x2, y2)) return;
  grtopixel(grc, x1, y1);
  grtopixel(grc, x2, y2);
  const TAlphaColor c = drawcolor(grc, o.Color);
  canvas.strokeColor = c;
  canvas.dash = o.style;
  canvas.thickness = grc->penwidth;
  const QString PW = exporting(grc) ? grnum(grc->penwidth) : QString();
  const double H = grc->bitmap.height();
  if (horizontal) {
    canvas.drawLine(x1, y1, x2, y1);
    canvas.drawLine(x1, y1 - 3, x1, y1 + 3);
    canvas.drawLine(x2, y1 - 3, x2, y1 + 3);
    if (grc->svg)
      grsvgline(grc, grsvgelement("path", {{"d", join({"M", x1, y1, "L", x2, y1, "M", x1, y1 - 3, "L", x1, y1 + 3, "M",
                                                       x2, y1 - 3, "L", x2, y1 + 3})},
                                           {"stroke", grsvgcolor(c)}, {"fill", "none"}, {"stroke-width", PW}}));
    if (grc->pdf) {
      const double P = H - y1;
      grpdfop(grc, pdfjoin({grpdfcolor(c), "RG", PW, "w", x1, P, "m", x2, P, "l", x1, P + 3, "m", x1, P - 3, "l", x2,
                            P + 3, "m", x2, P - 3, "l S"}));
    }
  } else {
    canvas.drawLine(x1, y1, x1, y2);
    canvas.drawLine(x1 - 3, y1, x1 + 3, y1);
    canvas.drawLine(x1 - 3, y2, x1 + 3, y2);
    if (grc->svg)
      grsvgline(grc, grsvgelement("path", {{"d", join({"M", x1, y1, "L", x1, y2, "M", x1 - 3, y1, "L", x1 + 3, y1, "M",
                                                       x1 - 3, y2, "L", x1 + 3, y2})},
                                           {"stroke", grsvgcolor(c)}, {"fill", "none"}, {"stroke-width", PW}}));
    if (grc->pdf) {
      // Both ends are flipped to PDF's upward y. A horizontal bar needs this only once, as its two
      // ends share one height.
      const double P1 = H - y1, P2 = H - y2;
      grpdfop(grc, pdfjoin({grpdfcolor(c), "RG", PW, "w", x1, P1, "m", x1, P2, "l", x1 - 3, P1, "m", x1 + 3, P1, "l",
                            x1 - 3, P2, "m", x1 + 3, P2, "l S"}));
    }
  }
  canvas.dash = TStrokeDash::Solid;
  canvas.thickness = 1;
}

// Replaces the alpha byte and keeps the colour: 0xFF3366CC with alpha 64 becomes 0x403366CC. The
// alpha has to lie within 0 to 255, as its higher bits would be shifted out and lost.
TAlphaColor withalpha(TAlphaColor c, unsigned alpha) { return (c & 0x00FFFFFFu) | (alpha << 24); }

} // namespace

void grdrawhoribarline(grcontextP grc, int index, GrCanvas& canvas) { drawerrorbar(grc, index, canvas, true); }

void grdrawvertbarline(grcontextP grc, int index, GrCanvas& canvas) { drawerrorbar(grc, index, canvas, false); }

void grdrawbubble(grcontextP grc, int index, GrCanvas& canvas)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  double X, Y;
  if (!anchorpixel(grc, o, X, Y)) return;
  double R = o.r;
  // Only an uncoloured-by-value bubble scales with the x axis. A colour-mapped one keeps its pixel
  // radius when the view is zoomed.
  if (!o.colormapped) R *= grc->scalex;
  const TAlphaColor stroke = !grc->colors ? 0xFF000000u : o.colormapped ? grcolormap(grc, o.z1) : o.Color;
  QString op = QStringLiteral("1");
  bool fill = false;
  TAlphaColor fillc = 0;
  // For a colour-mapped bubble a fillColor other than 0 is just the switch for filling; the colour
  // itself comes from z1 through the map. Without a fill colour, filledpoly gives a see-through
  // fill in the stroke's colour, where alpha 64 of 255 matches the 0.25 written to the exports.
  if (o.fillColor != 0) {
    fillc = o.colormapped ? grcolormap(grc, o.z1) : o.fillColor;
    fill = true;
  } else if (grc->filledpoly) {
    fillc = withalpha(grc->colors ? stroke : grgray(stroke), 64);
    op = QStringLiteral("0.25");
    fill = true;
  }
  const QRectF box(QPointF(X - R - 1, Y - R - 1), QPointF(X + R + 1, Y + R + 1));
  if (fill) {
    canvas.fillColor = fillc;
    canvas.fillEllipse(box);
  }
  canvas.strokeColor = stroke;
  canvas.dash = o.style;
  canvas.thickness = grc->penwidth;
  canvas.drawEllipse(box);
  canvas.fillColor = 0xFF000000u;
  const QString PW = exporting(grc) ? grnum(grc->penwidth) : QString();
  if (grc->svg)
    grsvgraw(grc, grsvgelement("circle", {{"cx", grnum(X)}, {"cy", grnum(Y)}, {"r", grnum(R)}, {"stroke", grsvgcolor(stroke)},
                                          {"fill", fill ? grsvgcolor(fillc) : QStringLiteral("none")},
                                          {"stroke-width", PW}, {"fill-opacity", op}}));
  if (grc->pdf)
    grpdfop(grc, grpdfellipse(X, grc->bitmap.height() - Y, R, R, true, fill, false, grpdfcolor(stroke),
                              grpdfcolor(fillc), grc->penwidth, op == QStringLiteral("0.25")));
}

void grdrawrec(grcontextP grc, int index, GrCanvas& canvas)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  double x1 = o.x1, y1 = o.y1, x2 = o.x2, y2 = o.y2;
  if (grc->logx) { x1 = grlog10(x1); x2 = grlog10(x2); }
  if (grc->logy) { y1 = grlog10(y1); y2 = grlog10(y2); }
  if (grlineoutside(grc, x1, y1, x2, y2)) return;
  // Each corner is limited on one side only, so x1 and y1 have to be the lower values. A rectangle
  // from -5 to 12 in a view of 0 to 10 is drawn from 0 to 10, with its border along the edge of
  // the view.
  if (x1 < grc->xscalestart) x1 = grc->xscalestart;
  if (x2 > grc->xscaleend) x2 = grc->xscaleend;
  if (y1 < grc->yscalestart) y1 = grc->yscalestart;
  if (y2 > grc->yscaleend) y2 = grc->yscaleend;
  grtopixel(grc, x1, y1);
  grtopixel(grc, x2, y2);
  // Pixels count downwards, so the lower data value normally has the larger pixel y. After the
  // swap y1 is the upper edge, and the height y2 - y1 written to the exports is not negative.
  if (y1 > y2) std::swap(y1, y2);
  // The alpha for the bitmap and the opacity text for the SVG describe the same thing and have to
  // change together: 128 of 255 is about 0.5.
  const unsigned alpha = o.transparent ? 128 : 255;
  const QString op = o.transparent ? QStringLiteral("0.5") : QStringLiteral("1");
  const TAlphaColor fillc = withalpha(grc->colors ? o.Color : grgray(o.Color), alpha);
  canvas.strokeColor = 0xFF000000u;
  canvas.dash = TStrokeDash::Solid;
  canvas.thickness = grc->penwidth;
  // Colour 0 means an empty frame, unless filledpoly asks for areas to be filled. The frame itself
  // is black in either case.
  const bool fill = o.Color != 0 || grc->filledpoly;
  const QRectF box(QPointF(x1, y1), QPointF(x2, y2));
  if (fill) {
    canvas.fillColor = fillc;
    canvas.fillRect(box);
  }
  canvas.drawRect(box);
  const QString PW = exporting(grc) ? grnum(grc->penwidth) : QString();
  if (grc->svg)
    grsvgline(grc, grsvgelement("rect", {{"width", grnum(x2 - x1)}, {"height", grnum(y2 - y1)}, {"x", grnum(x1)},
                                         {"y", grnum(y1)}, {"fill", fill ? grsvgcolor(fillc) : QStringLiteral("none")},
                                         {"stroke", "black"}, {"stroke-width", PW}, {"fill-opacity", op}}));
  if (grc->pdf) {
    const double H = grc->bitmap.height();
    QString s = QStringLiteral("q 0 0 0 RG ");
    if (fill) s += grpdfcolor(fillc) + QStringLiteral(" rg ");
    if (op != QStringLiteral("1")) s += QStringLiteral("/GS1 gs ");
    // The re operator starts from the lower left corner, which is the flipped lower edge y2. The
    // operator b fills and strokes, s only strokes, and the closing Q restores the colours and
    // opacity set since q.
    s += pdfjoin({PW, "w", x1, H - y2, x2 - x1, y2 - y1, "re", fill ? "b" : "s", "Q"});
    grpdfop(grc, s);
  }
  canvas.thickness = 1;
}

namespace {

QPolygonF pixelpoints(grcontextP grc, const grobject& o, std::size_t n)
{
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(n));
  // n must not exceed the length of either list; the callers pass the shorter one. Points outside
  // the viewport are kept, as leaving them out would join their neighbours and change the shape.
  for (std::size_t i = 0; i < n; ++i) {
    double x = o.pointlistx[i], y = o.pointlisty[i];
    if (grc->logx) x = grlog10(x);
    if (grc->logy) y = grlog10(y);
    grtopixel(grc, x, y);
    // Coordinates are rounded to single precision here, before the canvas gets them, so the bitmap
    // and both exports start from the same numbers.
    poly.append(QPointF(static_cast<float>(x), static_cast<float>(y)));
  }
  return poly;
}

QString fpt(double v) { return grnumf(static_cast<float>(v)); }

} // namespace

void grdrawpolyline(grcontextP grc, int index, GrCanvas& canvas)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  const std::size_t n = std::min(o.pointlistx.size(), o.pointlisty.size());
  if (n == 0) return;
  const TAlphaColor c = drawcolor(grc, o.Color);
  canvas.strokeColor = c;
  canvas.dash = o.style;
  canvas.thickness = grc->penwidth;
  const QPolygonF poly = pixelpoints(grc, o, n);
  canvas.drawPolyline(poly);
  const QString PW = exporting(grc) ? grnum(grc->penwidth) : QString();
  const qsizetype last = static_cast<qsizetype>(n) - 1;
  // Long paths are written in runs of at most 30001 points, each starting at the previous end.
  std::vector<std::pair<qsizetype, qsizetype>> runs; // (start point, last point)
  runs.push_back({0, std::min<qsizetype>(last, 30000)});
  // A path of 70000 points, last index 69999, gives the runs 0 to 30000, 30000 to 60001 and 60001
  // to 69999. Starting at k - 1 repeats the previous end point; without it the segment between two
  // runs would be missing.
  for (qsizetype k = 30001; k <= last;) {
    const qsizetype e = std::min<qsizetype>(k + 30000, last);
    runs.push_back({k - 1, e});
    k = e + 1;
  }
  if (grc->svg) {
    for (const auto& [a, e] : runs) {
      QString d = QStringLiteral("<path d=\"M ") + fpt(poly[a].x()) + QLatin1Char(' ') + fpt(poly[a].y()) + QStringLiteral(" L");
      for (qsizetype i = a + 1; i <= e; ++i) d += QLatin1Char(' ') + fpt(poly[i].x()) + QLatin1Char(' ') + fpt(poly[i].y());
      d += QStringLiteral("\" stroke=\"") + grsvgcolor(c) + QStringLiteral("\" fill=\"none\" stroke-width=\"") + PW +
           QStringLiteral("\"/>");
      grsvgline(grc, d);
    }
  }
  if (grc->pdf) {
    const double H = grc->bitmap.height();
    bool firstrun = true;
    for (const auto& [a, e] : runs) {
      const QString start = fpt(poly[a].x()) + QLatin1Char(' ') + grnum(H - static_cast<double>(static_cast<float>(poly[a].y()))) + QStringLiteral(" m");
      // Stroke colour and pen width are written only with the first run. They belong to the PDF
      // graphics state and stay in force after S, which ends just the path.
      if (firstrun) grpdfop(grc, grpdfcolor(c) + QStringLiteral(" RG ") + PW + QStringLiteral(" w ") + start);
      else grpdfop(grc, start);
      firstrun = false;
      for (qsizetype i = a + 1; i <= e; ++i)
        grpdfop(grc, fpt(poly[i].x()) + QLatin1Char(' ') + grnum(H - static_cast<double>(static_cast<float>(poly[i].y()))) + QStringLiteral(" l"));
      // S finishes the path of this run, which is why the next one begins with its own m operator.
      grpdfop(grc, QStringLiteral("S"));
    }
  }
}

void grdrawpolygon(grcontextP grc, int index, GrCanvas& canvas)
{
  const grobject& o = *grc->grobjects[static_cast<std::size_t>(index)];
  const std::size_t n = std::min(o.pointlistx.size(), o.pointlisty.size());
  if (n == 0) return;
  QPolygonF poly = pixelpoints(grc, o, n);
  // Repeating the first point closes the outline for the canvas and the SVG. From here on poly
  // holds n + 1 points, so loops have to choose between n and poly.size().
  poly.append(poly[0]);
  const TAlphaColor c = drawcolor(grc, o.Color);
  QString op = QStringLiteral("1");
  bool fill = false;
  TAlphaColor fillc = 0;
  // force_nofill wins over both the polygon's own fill colour and the graph's filledpoly setting.
  if ((grc->filledpoly || o.fillColor != 0) && !o.force_nofill) {
    TAlphaColor base;
    unsigned alpha;
    if (o.fillColor != 0) {
      alpha = o.transparent ? 64 : 255;
      if (o.transparent) op = QStringLiteral("0.25");
      // A colour-mapped polygon takes its colour from fillValue, where a bubble uses z1. As with
      // bubbles, fillColor must still differ from 0 for this branch to be reached.
      base = o.colormapped ? grcolormap(grc, o.fillValue) : o.fillColor;
    } else {
      alpha = 64;
      op = QStringLiteral("0.25");
      base = c;
    }
    // Runs after the colour is chosen, so mapped, own and borrowed colours all turn grey the same
    // way when colours are off.
    if (!grc->colors) base = grgray(base);
    fillc = withalpha(base, alpha);
    fill = true;
    canvas.fillColor = fillc;
    canvas.fillPolygon(poly);
  }
  canvas.strokeColor = c;
  canvas.dash = o.style;
  canvas.thickness = grc->penwidth;
  // Comes after the fill so that the outline lies on top of it. In the other order the fill would
  // cover the inner half of the stroke.
  if (!o.nostroke) canvas.drawPolygon(poly);
  const QString PW = exporting(grc) ? grnum(grc->penwidth) : QString();
  const QString filltext = !exporting(grc) ? QString() : fill ? grsvgcolor(fillc) : QStringLiteral("none");
  if (grc->svg) {
    QString d = QStringLiteral("<path d=\"M ") + fpt(poly[0].x()) + QLatin1Char(' ') + fpt(poly[0].y()) + QStringLiteral(" L");
    for (qsizetype i = 1; i < poly.size(); ++i) d += QLatin1Char(' ') + fpt(poly[i].x()) + QLatin1Char(' ') + fpt(poly[i].y());
    d += QStringLiteral("\" stroke=\"") + (o.nostroke ? QStringLiteral("none") : grsvgcolor(c)) + QStringLiteral("\" fill=\"") +
         filltext + QStringLiteral("\" stroke-width=\"") + PW + QStringLiteral("\" fill-opacity=\"") + op + QStringLiteral("\"/>");
    grsvgline(grc, d);
  }
  if (grc->pdf) {
    const double H = grc->bitmap.height();
    QString s = QStringLiteral("q ") + PW + QStringLiteral(" w ") + grpdfcolor(c) + QStringLiteral(" RG ");
    if (fill) s += grpdfcolor(fillc) + QStringLiteral(" rg ");
    if (op != QStringLiteral("1")) s += QStringLiteral("/GS1 gs ");
    auto py = [&](qsizetype i) { return grnum(H - static_cast<double>(static_cast<float>(poly[i].y()))); };
    s += fpt(poly[0].x()) + QLatin1Char(' ') + py(0) + QStringLiteral(" m ");
    // Stops at n and so leaves out the repeated first point, because the b and s operators close
    // the path themselves.
    for (qsizetype i = 1; i < static_cast<qsizetype>(n); ++i) s += fpt(poly[i].x()) + QLatin1Char(' ') + py(i) + QStringLiteral(" l ");
    s += fill ? (o.nostroke ? QStringLiteral("f ") : QStringLiteral("b ")) : QStringLiteral("s ");
    s += QStringLiteral("Q ");
    grpdfop(grc, s);
  }
}

void drawmarkersymbol(QPainter& painter, const QString& symbol, QPointF centre, double size, TAlphaColor color)
{
  otype kind;
  int image;
  // An unknown name draws nothing, and the return comes before the painter's state is saved, so no
  // restore is owed.
  if (!kindofname(symbol, kind, image)) return;
  if (kind == otype::Image) {
    const QImage b = grsymbolbitmap(image);
    if (b.isNull()) return;
    // Uses the same scale as grdrawimage: size 3 shows the image at its own pixel size, centred on
    // the given point.
    const double f = size / 3;
    painter.drawImage(QRectF(centre.x() - f * b.width() / 2, centre.y() - f * b.height() / 2, f * b.width(), f * b.height()), b);
    return;
  }
  // Draw on a scratch canvas bound to the painter's own device state.
  painter.save();
  const QPen pen(grqcolor(color), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  const bool filled = isfillmarker(kind);
  // Filled kinds get no pen, since a one-pixel outline would make them half a pixel larger on each
  // side. Outline kinds get no brush, so what lies under them stays visible.
  painter.setPen(filled ? QPen(Qt::NoPen) : pen);
  painter.setBrush(filled ? QBrush(grqcolor(color)) : QBrush(Qt::NoBrush));
  painter.setRenderHint(QPainter::Antialiasing, true);
  const double X = centre.x(), Y = centre.y(), s = size, t = 1.732 * s, q = 1.414 * s;
  const QRectF sq(QPointF(X - 2 * s, Y - 2 * s), QPointF(X + 2 * s, Y + 2 * s));
  // An outline kind and its filled twin share a case, because pen and brush already make the
  // difference between them. The sizes follow paintmarker, so a sample drawn here has the shape of
  // the marker in the graph.
  switch (kind) {
  case otype::Dot: case otype::Circle: painter.drawEllipse(sq); break;
  case otype::Oval: painter.drawEllipse(QRectF(QPointF(X - 2 * s, Y - s), QPointF(X + 2 * s, Y + s))); break;
  case otype::Square: case otype::Filledsq: painter.drawRect(sq); break;
  case otype::Linesymbol: painter.drawRect(QRectF(QPointF(X - 2 * s, Y - s), QPointF(X + 2 * s, Y + s))); break;
  case otype::Bar: painter.drawRect(QRectF(QPointF(X - s, Y - 2 * s), QPointF(X + s, Y + 2 * s))); break;
  case otype::Cross:
    painter.drawLine(QPointF(X - 2 * s, Y), QPointF(X + 2 * s, Y));
    painter.drawLine(QPointF(X, Y - 2 * s), QPointF(X, Y + 2 * s));
    break;
  case otype::Crossx:
    painter.drawLine(QPointF(X - 2 * s, Y - 2 * s), QPointF(X + 2 * s, Y + 2 * s));
    painter.drawLine(QPointF(X - 2 * s, Y + 2 * s), QPointF(X + 2 * s, Y - 2 * s));
    break;
  case otype::Star:
    painter.drawLine(QPointF(X - q, Y - q), QPointF(X + q, Y + q));
    painter.drawLine(QPointF(X - q, Y + q), QPointF(X + q, Y - q));
    painter.drawLine(QPointF(X, Y - 2 * s), QPointF(X, Y + 2 * s));
    painter.drawLine(QPointF(X - 2 * s, Y), QPointF(X + 2 * s, Y));
    break;
  case otype::Triangle: case otype::Filledtri:
    // Three points are enough, as QPainter closes a polygon itself; the same holds for the
    // diamond's four.
    painter.drawPolygon(QPolygonF({{X, Y - t}, {X - 2 * s, Y + t}, {X + 2 * s, Y + t}}));
    break;
  case otype::Invtri: case otype::Fillinvtri:
    painter.drawPolygon(QPolygonF({{X, Y + t}, {X - 2 * s, Y - t}, {X + 2 * s, Y - t}}));
    break;
  case otype::Diamond: case otype::Filldiamond:
    painter.drawPolygon(QPolygonF({{X, Y - 2 * s}, {X - 2 * s, Y}, {X, Y + 2 * s}, {X + 2 * s, Y}}));
    break;
  default: break;
  }
  // Gives the caller its own pen, brush and render hints back. A new early return inside the
  // switch would skip this and leave the painter changed.
  painter.restore();
}
