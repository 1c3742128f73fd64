#include "graphics/grcanvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>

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
  strokePen();
  if ((x1 == x2 || y1 == y2) && snaps()) {
    if (x1 == x2) x1 = x2 = snapx(x1);
    if (y1 == y2) y1 = y2 = snapy(y1);
  }
  p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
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

void GrCanvas::fillPolygon(const QPolygonF& points)
{
  if (!isfinitegeom(points)) return;
  p.setPen(Qt::NoPen);
  p.setBrush(grqcolor(fillColor));
  p.drawPolygon(points);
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
  p.fillRect(r, grqcolor(fillColor));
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
  p.setPen(grqcolor(fillColor));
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
