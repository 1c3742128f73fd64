#include "graphics/grcanvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QString& fontOverride()
{
  static QString family;
  return family;
}

Qt::PenStyle penstyle(TStrokeDash d)
{
  switch (d) {
  case TStrokeDash::Solid: return Qt::SolidLine;
  case TStrokeDash::Dash: return Qt::DashLine;
  case TStrokeDash::Dot: return Qt::DotLine;
  case TStrokeDash::DashDot: return Qt::DashDotLine;
  case TStrokeDash::DashDotDot: return Qt::DashDotDotLine;
  case TStrokeDash::Custom: return Qt::DashLine;
  }
  return Qt::SolidLine;
}

bool isfinitegeom(double v) { return std::isfinite(v); }
bool isfinitegeom(const QRectF& r) { return isfinitegeom(r.x()) && isfinitegeom(r.y()) && isfinitegeom(r.width()) && isfinitegeom(r.height()); }
bool isfinitegeom(const QPolygonF& p)
{
  for (const QPointF& q : p)
    if (!isfinitegeom(q.x()) || !isfinitegeom(q.y())) return false;
  return true;
}

} // namespace

void setGraphFontOverride(const QString& family) { fontOverride() = family; }

QFont grfont(const QString& family, double size)
{
  QString f = fontOverride().isEmpty() ? family : fontOverride();
  if (!QFontDatabase::hasFamily(f)) f = QStringLiteral("DejaVu Sans");
  QFont font(f);
  if (!QFontDatabase::hasFamily(f)) font = QFont();
  font.setPixelSize(std::max(1, qRound(size)));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QColor grqcolor(TAlphaColor c) { return QColor::fromRgba(c); }

GrCanvas::GrCanvas(QImage& image) : p(&image), w(image.width()), h(image.height()), dpr(image.devicePixelRatio())
{
  // The painter has made the image its own; its pixels may be set directly alongside.
  if (p.isActive() && (image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32)) {
    bits = image.bits();
    stride = image.bytesPerLine();
    clip = QRect(0, 0, w, h);
  }
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void GrCanvas::setFont(const QString& family, double size) { p.setFont(grfont(family, size)); }

double GrCanvas::textWidth(const QString& text) const { return QFontMetricsF(p.font()).horizontalAdvance(text); }

double GrCanvas::textHeight(const QString&) const { return QFontMetricsF(p.font()).height(); }

void GrCanvas::strokePen()
{
  QPen pen(grqcolor(strokeColor));
  pen.setWidthF(thickness);
  pen.setStyle(penstyle(dash));
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
}

bool GrCanvas::snaps() const
{
  const QTransform& t = p.worldTransform();
  if (t.type() > QTransform::TxTranslate) return false;
  const double dx = t.dx() * dpr, dy = t.dy() * dpr;
  if (dx != std::round(dx) || dy != std::round(dy)) return false;
  const double width = (thickness > 0 ? thickness : 1) * dpr;   // 0 is Qt's one-pixel pen
  return width == std::round(width) && std::fmod(width, 2.0) == 1.0;
}

double GrCanvas::snapx(double x) const
{
  const double dx = p.worldTransform().dx() * dpr;
  return ((std::floor(x * dpr + dx) + 0.5) - dx) / dpr;
}

double GrCanvas::snapy(double y) const
{
  const double dy = p.worldTransform().dy() * dpr;
  return ((std::floor(y * dpr + dy) + 0.5) - dy) / dpr;
}

void GrCanvas::drawLine(double x1, double y1, double x2, double y2)
{
  if (!(isfinitegeom(x1) && isfinitegeom(y1) && isfinitegeom(x2) && isfinitegeom(y2))) return;
  if ((x1 == x2 || y1 == y2) && snaps()) {
    if (x1 == x2) x1 = x2 = snapx(x1);
    if (y1 == y2) y1 = y2 = snapy(y1);
  }
  if ((x1 == x2) != (y1 == y2) && straightline(x1, y1, x2, y2)) return;
  strokePen();
  p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void GrCanvas::beginClip(const QRectF& r)
{
  p.save();
  p.setClipRect(r, Qt::IntersectClip);
  const QRect whole = r.toRect();
  clipstack.push_back(clip);
  // Only a clip on whole pixels is a plain rectangle to the painter.
  if (QRectF(whole) == r) clip &= whole;
  else clip = QRect();
}

void GrCanvas::endClip()
{
  p.restore();
  if (clipstack.empty()) return;
  clip = clipstack.back();
  clipstack.pop_back();
}

namespace {

// Qt's 8-bit multiply of a premultiplied pixel by a coverage (as its raster engine rounds it).
inline quint32 bytemul(quint32 x, quint32 a)
{
  quint32 t = (x & 0xff00ffu) * a;
  t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
  t &= 0xff00ffu;
  x = ((x >> 8) & 0xff00ffu) * a;
  x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
  x &= 0xff00ff00u;
  return x | t;
}

} // namespace

bool GrCanvas::setsitself() const
{
  return bits != nullptr && !clip.isEmpty() && dpr == 1 && p.worldTransform().isIdentity() &&
         p.compositionMode() == QPainter::CompositionMode_SourceOver && p.hasClipping() == !clipstack.empty();
}

// Horizontal and vertical one-pixel lines in an opaque colour (error bars, grids, axes) are set
// pixel by pixel with the arithmetic of Qt's antialiased cosmetic stroker, which otherwise spends
// a call per pixel on them: the same pixels at a fraction of the cost. Anything else goes to Qt.
bool GrCanvas::straightline(double x1, double y1, double x2, double y2)
{
  if (dash != TStrokeDash::Solid || thickness != 1 || (strokeColor >> 24) != 0xFFu || !setsitself()) return false;
  const bool vertical = x1 == x2;
  double a1 = vertical ? y1 : x1, a2 = vertical ? y2 : x2; // along the line
  const double c = vertical ? x1 : y1;                       // across it
  // Qt treats a line shorter than its fixed-point resolution as a point.
  if (std::fabs(a2 - a1) < 1) return false;
  // The stroker first cuts the line to a pixel beyond the device, then works in 1/64 pixel.
  const double amin = -1, amax = (vertical ? h : w) + 1, cmin = -1, cmax = (vertical ? w : h) + 1;
  if (c < cmin || c > cmax) return true;
  if (a1 > a2) std::swap(a1, a2);
  if (a2 <= amin || a1 >= amax) return true;
  a1 = std::max(a1, amin);
  a2 = std::min(a2, amax);
  const int A1 = static_cast<int>(a1 * 64.), A2 = static_cast<int>(a2 * 64.), C = static_cast<int>(c * 64.);
  if (A1 == A2) return true;
  const int across = ((C - 32) << 10);
  const quint32 split = static_cast<quint8>(across >> 8);
  const int row = across >> 16;
  int k = A1 >> 6;
  const int ks = A2 >> 6;
  int alphastart, alphaend;
  if (k == ks) {
    alphastart = A2 - A1;
    alphaend = 0;
  } else {
    alphastart = 64 - (A1 & 63);
    alphaend = A2 & 63;
  }
  const quint32 colour = strokeColor; // opaque, so premultiplied as it is
  auto put = [&](int along, int acrossat, quint32 coverage) {
    if (coverage == 0) return;
    const int x = vertical ? acrossat : along, y = vertical ? along : acrossat;
    if (x < clip.left() || x > clip.right() || y < clip.top() || y > clip.bottom()) return;
    quint32& d = reinterpret_cast<quint32*>(bits + static_cast<qsizetype>(y) * stride)[x];
    const quint32 s = bytemul(colour, coverage);
    d = s + bytemul(d, 255 - (s >> 24));
  };
  put(k, row, (255 - split) * alphastart >> 6);
  put(k, row + 1, split * alphastart >> 6);
  ++k;
  if (split == 0) {
    // On a pixel centre the inner pixels take the colour as it is: set the run in one go.
    const int lo = std::max(k, vertical ? clip.top() : clip.left());
    const int hi = std::min(ks - 1, vertical ? clip.bottom() : clip.right());
    const bool inside = vertical ? (row >= clip.left() && row <= clip.right()) : (row >= clip.top() && row <= clip.bottom());
    if (inside && lo <= hi) {
      if (vertical) {
        for (int y = lo; y <= hi; ++y) reinterpret_cast<quint32*>(bits + static_cast<qsizetype>(y) * stride)[row] = colour;
      } else {
        quint32* line = reinterpret_cast<quint32*>(bits + static_cast<qsizetype>(row) * stride);
        std::fill(line + lo, line + hi + 1, colour);
      }
    }
    k = std::max(k, ks);
  }
  for (; k < ks; ++k) {
    put(k, row, 255 - split);
    put(k, row + 1, split);
  }
  if (alphaend) {
    put(ks, row, (255 - split) * alphaend >> 6);
    put(ks, row + 1, split * alphaend >> 6);
  }
  return true;
}

void GrCanvas::drawPolyline(const QPolygonF& points)
{
  if (!isfinitegeom(points)) return;
  strokePen();
  p.drawPolyline(points);
}

void GrCanvas::drawPolygon(const QPolygonF& points)
{
  if (!isfinitegeom(points)) return;
  strokePen();
  p.drawPolygon(points);
}

namespace {

// Strips of a polygon filled one at a time, so that Qt's antialiasing rasteriser keeps short cell
// lists per pixel row: on a polygon of many points across the whole plot (a stacked area of
// 20,000 rows) its cost grows with points times width, here with points alone.
//
// Each strip is filled with the painter clipped to it and only the points that can reach it: a run
// of points lying wholly on one side (left/right of a column strip, above/below a row strip) is
// replaced by the segment between its ends. Inside the strip the rasteriser then adds up the same
// cells as for the whole polygon (what lies left of a pixel adds only its vertical extent, which a
// run and its chord share; what lies right or in other rows adds nothing), so the pixels are the
// very ones of one fill.
constexpr int stripwidth = 4;
constexpr int stripminpoints = 512;
// Strips pay when every segment reaches few of them; past this many kept points per point of the
// polygon (long segments crossing the plot) the polygon is filled whole.
constexpr double stripmaxgrowth = 4;

struct StripPlan {
  bool columns = true;
  int first = 0, count = 0;
  double work = 0;
};

// The strips a segment from a to b (one coordinate) reaches, with a pixel of margin for the
// rasteriser's rounding to 1/64 pixel.
inline void stripspan(double a, double b, int first, int& lo, int& hi)
{
  if (a > b) std::swap(a, b);
  lo = static_cast<int>(std::floor((a - 1 - first) / stripwidth));
  hi = static_cast<int>(std::floor((b + 1 - first) / stripwidth));
}

StripPlan planstrips(const QPolygonF& pts, bool columns, int extent)
{
  StripPlan plan;
  plan.columns = columns;
  double lo = pts[0].x(), hi = lo;
  for (const QPointF& q : pts) {
    const double v = columns ? q.x() : q.y();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  plan.first = std::max(0, static_cast<int>(std::floor(lo)) - 1);
  const int last = std::min(extent, static_cast<int>(std::ceil(hi)) + 1);
  plan.count = (last - plan.first + stripwidth - 1) / stripwidth;
  const qsizetype n = pts.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QPointF& a = pts[i];
    const QPointF& b = pts[(i + 1) % n];
    int s0, s1;
    stripspan(columns ? a.x() : a.y(), columns ? b.x() : b.y(), plan.first, s0, s1);
    plan.work += std::min(s1, plan.count - 1) - std::max(s0, 0) + 1;
  }
  return plan;
}

} // namespace

void GrCanvas::fillPolygon(const QPolygonF& points)
{
  if (!isfinitegeom(points)) return;
  p.setPen(Qt::NoPen);
  p.setBrush(grqcolor(fillColor));
  if (points.size() < stripminpoints || !fillinstrips(points)) p.drawPolygon(points);
}

bool GrCanvas::fillinstrips(const QPolygonF& pts)
{
  // Far-out points make Qt clip the outline itself; leave those to it.
  for (const QPointF& q : pts)
    if (std::fabs(q.x()) > 30000 || std::fabs(q.y()) > 30000) return false;
  const StripPlan bycolumn = planstrips(pts, true, w), byrow = planstrips(pts, false, h);
  const StripPlan& plan = bycolumn.work <= byrow.work ? bycolumn : byrow;
  const qsizetype n = pts.size();
  if (plan.count < 2 || plan.work > stripmaxgrowth * static_cast<double>(n)) return false;
  // The kept points of every strip in polygon order: both ends of each segment that reaches it.
  std::vector<std::vector<int>> kept(static_cast<std::size_t>(plan.count));
  for (qsizetype i = 0; i < n; ++i) {
    const qsizetype j = (i + 1) % n;
    const QPointF& a = pts[i];
    const QPointF& b = pts[j];
    int s0, s1;
    stripspan(plan.columns ? a.x() : a.y(), plan.columns ? b.x() : b.y(), plan.first, s0, s1);
    for (int s = std::max(s0, 0); s <= std::min(s1, plan.count - 1); ++s) {
      std::vector<int>& k = kept[static_cast<std::size_t>(s)];
      if (k.empty() || k.back() != static_cast<int>(i)) k.push_back(static_cast<int>(i));
      k.push_back(static_cast<int>(j));
    }
  }
  QPolygonF part;
  for (int s = 0; s < plan.count; ++s) {
    const std::vector<int>& k = kept[static_cast<std::size_t>(s)];
    if (k.empty()) continue;
    const int a = plan.first + s * stripwidth;
    const QRect strip = plan.columns ? QRect(a, 0, stripwidth, h) : QRect(0, a, w, stripwidth);
    p.save();
    p.setClipRect(strip, Qt::IntersectClip);
    // Qt draws a four-cornered outline as a rectangle by other rules; such a strip takes the whole.
    if (k.size() <= 5) {
      p.drawPolygon(pts);
    } else {
      part.clear();
      part.reserve(static_cast<qsizetype>(k.size()));
      for (int i : k) part.append(pts[i]);
      p.drawPolygon(part);
    }
    p.restore();
  }
  return true;
}

void GrCanvas::drawRect(const QRectF& r)
{
  if (!isfinitegeom(r)) return;
  strokePen();
  if (snaps()) {
    const QRectF n = r.normalized();
    p.drawRect(QRectF(QPointF(snapx(n.left()), snapy(n.top())), QPointF(snapx(n.right()), snapy(n.bottom()))));
    return;
  }
  p.drawRect(r);
}

void GrCanvas::fillRect(const QRectF& r)
{
  if (!isfinitegeom(r)) return;
  // Qt's raster engine hands a fill of 96 rows or more to its thread pool, and waking the pool for
  // each of thousands of bars (fifty histograms) costs far more than the filling: a tall
  // rectangle is filled in bands of whole device rows instead, each pixel once, as before.
  constexpr double bandrows = 16;
  const QTransform t = p.transform();
  const QRectF d = t.mapRect(r).normalized();
  if (t.type() > QTransform::TxScale || d.height() < 1.5 * bandrows || std::fabs(d.top()) > 1e6 || std::fabs(d.bottom()) > 1e6) {
    p.fillRect(r, grqcolor(fillColor));
    return;
  }
  p.save();
  p.resetTransform();
  for (double y = d.top(); y < d.bottom();) {
    const double next = std::min(d.bottom(), std::floor(y) + bandrows);
    p.fillRect(QRectF(d.left(), y, d.width(), next - y), grqcolor(fillColor));
    y = next;
  }
  p.restore();
}

void GrCanvas::drawEllipse(const QRectF& r)
{
  if (!isfinitegeom(r)) return;
  strokePen();
  p.drawEllipse(r);
}

void GrCanvas::fillEllipse(const QRectF& r)
{
  if (!isfinitegeom(r)) return;
  p.setPen(Qt::NoPen);
  p.setBrush(grqcolor(fillColor));
  p.drawEllipse(r);
}

void GrCanvas::fillText(const QRectF& box, const QString& text, bool centred)
{
  if (!(isfinitegeom(box) && isfinitegeom(p.transform().dx()) && isfinitegeom(p.transform().dy()))) return;
  // Text far off the bitmap shows nothing, and its glyph positions would overflow the painter's
  // fixed-point arithmetic.
  const QRectF at = p.transform().mapRect(box);
  constexpr double far = 1e6;
  if (!(std::fabs(at.left()) < far && std::fabs(at.right()) < far && std::fabs(at.top()) < far && std::fabs(at.bottom()) < far))
    return;
  p.setPen(grqcolor(fillColor));
  if (texts) texts->push_back({text, at});
  p.drawText(box, (centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop)) | Qt::TextDontClip, text);
}

void GrCanvas::drawBitmap(const QImage& image, const QRectF& dest)
{
  if (!isfinitegeom(dest)) return;
  if (image.isNull() || dest.isEmpty()) return;
  // The source rectangle ends one pixel short of the far edges, so graphs keep their known look.
  const double w = image.width() > 1 ? image.width() - 1 : image.width();
  const double h = image.height() > 1 ? image.height() - 1 : image.height();
  p.drawImage(dest, image, QRectF(0, 0, w, h));
}

void GrCanvas::strokePath(const QPainterPath& path)
{
  if (!isfinitegeom(path.boundingRect())) return;
  strokePen();
  p.drawPath(path);
}

void GrCanvas::fillPath(const QPainterPath& path)
{
  if (!isfinitegeom(path.boundingRect())) return;
  p.fillPath(path, grqcolor(fillColor));
}
